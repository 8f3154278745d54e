#include "platform/directory_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/testkit/child_process.h"
#include "platform/files.h"
#include "platform/run_time_error.h"
#include "tests/testkit/temp_dir.h"

namespace platform {
namespace {

// Readers share a drawing; a writer has it alone. The locks of two runs
// meet even within one process, as each run opens the directory itself.
TEST(DirectoryLock, ReadersShareAndAWriterIsAlone) {
  testkit::TempDir dir;
  struct Case {
    LockKind held;
    LockKind wanted;
    bool granted;
  };
  const Case cases[] = {{LockKind::kShared, LockKind::kShared, true},
                        {LockKind::kShared, LockKind::kExclusive, false},
                        {LockKind::kExclusive, LockKind::kShared, false},
                        {LockKind::kExclusive, LockKind::kExclusive, false}};
  for (const Case& c : cases) {
    DirectoryLock first;
    ASSERT_TRUE(first.Acquire(dir.path() + "\\", c.held));
    DirectoryLock second;
    EXPECT_EQ(second.Acquire(dir.path(), c.wanted), c.granted);
    EXPECT_EQ(second.Held(), c.granted);
    first.Release();
    EXPECT_TRUE(second.Acquire(dir.path(), c.wanted));
  }
  // Another process meets the lock too, and it goes with its holder.
  DirectoryLock held;
  ASSERT_TRUE(held.Acquire(dir.path(), LockKind::kExclusive));
  EXPECT_EQ(testkit::RunInChild([&] {
              DirectoryLock other;
              return other.Acquire(dir.path(), LockKind::kShared) ? 1 : 0;
            }),
            0);
  DirectoryLock moved = std::move(held);
  EXPECT_FALSE(held.Held());
  EXPECT_TRUE(moved.Held());
  moved.Release();
  EXPECT_TRUE(held.Acquire(dir.path(), LockKind::kExclusive));
}

TEST(DirectoryLock, AMissingDirectoryIsAPathError) {
  testkit::TempDir dir;
  DirectoryLock lock;
  EXPECT_EQ(testkit::CodeOf([&] { lock.Acquire(dir / "NONE", LockKind::kShared); }), kPathNotFound);
  testkit::WriteBytes(dir / "FILE", "x");
  EXPECT_EQ(testkit::CodeOf([&] { lock.Acquire(dir / "FILE", LockKind::kShared); }), kPathNotFound);
}

TEST(DirectoryLock, TemporaryNamesAreTheReplacementsOwn) {
  const struct Case {
    const char* name;
    bool temporary;
  } cases[] = {{".~TOP.BPV.a1B2c3", true}, {".~CELLS.DBD.000000", true}, {".~TOP.BPV.a1B2c", false},
               {".~TOP.BPV.a1B2c!", false}, {".~.abcdef", false},         {"TOP.BPV.a1B2c3", false},
               {".~notes", false}};
  for (const Case& c : cases) EXPECT_EQ(IsReplacementTemporaryName(c.name), c.temporary) << c.name;
}

std::string Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : " ") + n;
  return s;
}

// A commit record as a run leaves it: fields ending in NUL, "end" last.
std::string Record(const std::vector<std::vector<std::string>>& changes, bool whole = true) {
  std::string r("DRAV commit 1\0", 14);
  for (const auto& change : changes) {
    for (const std::string& field : change) r += field + '\0';
  }
  if (whole) r += std::string("end\0", 4);
  return r;
}

// A killed commit is finished by the next holder of the folder from where
// it stopped; one whose record was cut short is undone. Either way no
// temporary and no record remain.
TEST(DirectoryLock, TheNextHolderFinishesAKilledCommit) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> changes;
    bool whole;
    std::vector<std::pair<std::string, std::string>> files;     // before
    std::vector<std::pair<std::string, std::string>> expected;  // after
  };
  const Case cases[] = {
      {"no rename made yet",
       {{"R", ".~A.BPV.aaaaaa", "A.BPV"}, {"D", "A.CEL"}, {"R", ".~CELLS.DBD.bbbbbb", "CELLS.DBD"}},
       true,
       {{"A.BPV", "old a"}, {"A.CEL", "old refs"}, {"CELLS.DBD", "old"}, {".~A.BPV.aaaaaa", "new a"},
        {".~CELLS.DBD.bbbbbb", "new"}},
       {{"A.BPV", "new a"}, {"CELLS.DBD", "new"}}},
      {"the first rename made",
       {{"R", ".~A.BPV.aaaaaa", "A.BPV"}, {"R", ".~CELLS.DBD.bbbbbb", "CELLS.DBD"}},
       true,
       {{"A.BPV", "new a"}, {"CELLS.DBD", "old"}, {".~CELLS.DBD.bbbbbb", "new"}},
       {{"A.BPV", "new a"}, {"CELLS.DBD", "new"}}},
      // A file deleted and then written again keeps the new one.
      {"a deletion before a rename made",
       {{"D", "A.CEL"}, {"R", ".~A.CEL.aaaaaa", "A.CEL"}, {"R", ".~B.BPV.bbbbbb", "B.BPV"}},
       true,
       {{"A.CEL", "new refs"}, {"B.BPV", "old b"}, {".~B.BPV.bbbbbb", "new b"}},
       {{"A.CEL", "new refs"}, {"B.BPV", "new b"}}},
      {"a record cut short",
       {{"R", ".~A.BPV.aaaaaa", "A.BPV"}, {"R", ".~B.BPV.bbbbbb", "B.BPV"}},
       false,
       {{"A.BPV", "old a"}, {"B.BPV", "old b"}, {".~A.BPV.aaaaaa", "new a"}, {".~B.BPV.bbbbbb", "new b"}},
       {{"A.BPV", "old a"}, {"B.BPV", "old b"}}},
      // A record naming what is not a temporary of the folder is not followed.
      {"a record naming other files",
       {{"R", "A.BPV", "B.BPV"}, {"R", ".~A.BPV.aaaaaa", "../A.BPV"}},
       true,
       {{"A.BPV", "old a"}, {"B.BPV", "old b"}, {".~A.BPV.aaaaaa", "new a"}},
       {{"A.BPV", "old a"}, {"B.BPV", "old b"}}},
  };
  for (const LockKind kind : {LockKind::kExclusive, LockKind::kShared}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (kind == LockKind::kShared ? ", by a reader" : ""));
      testkit::TempDir dir;
      for (const auto& [name, bytes] : c.files) testkit::WriteBytes(dir / name, bytes);
      testkit::WriteBytes(dir / std::string(kCommitRecordName), Record(c.changes, c.whole));
      DirectoryLock lock;
      ASSERT_TRUE(lock.Acquire(dir.path(), kind));
      std::string expected;
      for (const auto& [name, bytes] : c.expected) {
        expected += (expected.empty() ? "" : " ") + name;
        EXPECT_EQ(testkit::ReadBytes(dir / name), bytes) << name;
      }
      EXPECT_EQ(Listing(dir.path()), expected);
    }
  }
}

// A reader that finds a killed commit while another run holds the folder
// does not read it half made: it is refused, and the commit waits for the
// next run that has the folder alone.
TEST(DirectoryLock, AReaderBesideAnotherIsRefusedAKilledCommit) {
  testkit::TempDir dir;
  testkit::WriteBytes(dir / "A.BPV", "old a");
  testkit::WriteBytes(dir / ".~A.BPV.aaaaaa", "new a");
  testkit::WriteBytes(dir / "B.BPV", "old b");
  testkit::WriteBytes(dir / ".~B.BPV.bbbbbb", "new b");
  DirectoryLock other;
  ASSERT_TRUE(other.Acquire(dir.path(), LockKind::kShared));
  testkit::WriteBytes(dir / std::string(kCommitRecordName),
                      Record({{"R", ".~A.BPV.aaaaaa", "A.BPV"}, {"R", ".~B.BPV.bbbbbb", "B.BPV"}}));
  DirectoryLock reader;
  EXPECT_FALSE(reader.Acquire(dir.path(), LockKind::kShared));
  EXPECT_EQ(testkit::ReadBytes(dir / "A.BPV"), "old a");
  other.Release();
  ASSERT_TRUE(reader.Acquire(dir.path(), LockKind::kShared));
  EXPECT_EQ(testkit::ReadBytes(dir / "A.BPV"), "new a");
  EXPECT_EQ(testkit::ReadBytes(dir / "B.BPV"), "new b");
  // It holds the folder shared again: another reader joins it, a writer does not.
  DirectoryLock second;
  EXPECT_TRUE(second.Acquire(dir.path(), LockKind::kShared));
  DirectoryLock writer;
  EXPECT_FALSE(writer.Acquire(dir.path(), LockKind::kExclusive));
}

// Only temporaries that no live run holds are removed: one a writer has
// open stays, and the writer still puts it in place.
TEST(DirectoryLock, ATemporaryALiveRunHoldsStays) {
  testkit::TempDir dir;
  testkit::WriteBytes(dir / ".~OLD.BPV.a1b2c3", "a killed run's");
  {
    AtomicFileWriter writer(dir / "TOP.CSF");
    writer.Write("stream");
    DirectoryLock lock;
    ASSERT_TRUE(lock.Acquire(dir.path(), LockKind::kExclusive));
    EXPECT_FALSE(testkit::Exists(dir / ".~OLD.BPV.a1b2c3"));
    EXPECT_EQ(Listing(dir.path()).rfind(".~TOP.CSF.", 0), 0u) << Listing(dir.path());
    writer.Commit();
  }
  EXPECT_EQ(Listing(dir.path()), "TOP.CSF");
  EXPECT_EQ(testkit::ReadBytes(dir / "TOP.CSF"), "stream");
}

// One file's name is one run's at a time, whatever the letter case; the
// lock leaves nothing behind, and one a killed run left does not hold.
TEST(FileNameLock, OneRunWritesAFileAtATime) {
  testkit::TempDir dir;
  FileNameLock first;
  ASSERT_TRUE(first.Acquire(dir / "top.pgl"));
  FileNameLock second;
  EXPECT_FALSE(second.Acquire(dir / "TOP.PGL"));
  EXPECT_EQ(testkit::RunInChild([&] {
              FileNameLock other;
              return other.Acquire(dir / "TOP.PGL") ? 1 : 0;
            }),
            0);
  FileNameLock another;
  EXPECT_TRUE(another.Acquire(dir / "OTHER.PGL"));
  another.Release();
  first.Release();
  EXPECT_EQ(Listing(dir.path()), "");
  EXPECT_TRUE(second.Acquire(dir / "TOP.PGL"));
  second.Release();
  testkit::WriteBytes(dir / ".~TOP.PGL.LOCKED", "");
  EXPECT_TRUE(second.Acquire(dir / "TOP.PGL"));
  second.Release();
  testkit::WriteBytes(dir / ".~TOP.PGL.LOCKED", "");
  DirectoryLock cleaner;
  ASSERT_TRUE(cleaner.Acquire(dir.path(), LockKind::kExclusive));
  EXPECT_EQ(Listing(dir.path()), "");
}

}  // namespace
}  // namespace platform
