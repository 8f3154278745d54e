#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/testkit/child_process.h"
#include "platform/file_commit.h"
#include "platform/files.h"
#include "platform/run_time_error.h"
#include "platform/text_case.h"
#include "tests/testkit/temp_dir.h"

namespace platform {
namespace {

using testkit::CodeOf;

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

class DosPath : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path() + "/Chip/sub");
    Touch(dir / "Chip/cells.dbd");
    Touch(dir / "Chip/sub/INV.BPV");
    Touch(dir / "Chip/sub/inv.bpv");  // an exact match must win over this one
    Touch(dir / "plain.txt");
  }
  std::string At(const std::string& tail) const { return dir.path() + tail; }
  testkit::TempDir dir;
};

TEST_F(DosPath, ResolvesEachComponentIgnoringCaseWithTheExactNameWinning) {
  struct Case { const char* dos; const char* host; };
  const Case cases[] = {
      {"\\CHIP\\CELLS.DBD", "/Chip/cells.dbd"},
      {"/chip/Cells.Dbd", "/Chip/cells.dbd"},
      {"\\CHIP/SUB\\INV.BPV", "/Chip/sub/INV.BPV"},
      {"\\chip\\sub\\inv.bpv", "/Chip/sub/inv.bpv"},
      {"\\chip\\sub\\Inv.Bpv", "/Chip/sub/INV.BPV"},  // no exact match: first in name order
      {"\\CHIP\\\\CELLS.DBD", "/Chip/cells.dbd"},     // doubled separator
      {"\\chip\\", "/Chip"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveExisting(At(c.dos)), At(c.host)) << c.dos;
  }
  // What the resolving stat showed is handed on only when it is the stat of
  // the very file resolved: the path as given, found as it stands.
  for (const auto& [dos, asGiven] : {std::pair{"/Chip/sub/INV.BPV", true}, {"/Chip/sub/inv.bpv", true},
                                     {"/Chip/sub/Inv.bpv", false}, {"\\CHIP\\CELLS.DBD", false}}) {
    struct stat found {};
    bool seen = false;
    const std::string host = ResolveExisting(At(dos), found, seen);
    EXPECT_EQ(host, ResolveExisting(At(dos))) << dos;
    EXPECT_EQ(seen, asGiven) << dos;
    struct stat st {};
    ASSERT_EQ(::stat(host.c_str(), &st), 0) << dos;
    if (seen) {
      EXPECT_EQ(found.st_ino, st.st_ino) << dos;
    }
  }
  EXPECT_TRUE(FileExists(At("\\CHIP\\CELLS.DBD")));
  EXPECT_FALSE(FileExists(At("\\CHIP")));  // a directory is no file
  EXPECT_TRUE(DirectoryExists(At("\\CHIP\\SUB\\")));
  EXPECT_TRUE(DirectoryExists(""));
  EXPECT_FALSE(DirectoryExists(At("\\NONE\\")));
}

TEST_F(DosPath, RelativeNamesResolveFromTheCurrentDirectory) {
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(ResolveExisting("CHIP\\CELLS.DBD"), "Chip/cells.dbd");
  EXPECT_EQ(ResolveExisting("PLAIN.TXT"), "plain.txt");
  EXPECT_EQ(ResolveForCreate("NEW.PXF"), "NEW.PXF");
  std::filesystem::current_path(old);
}

TEST_F(DosPath, FailuresCarryTheirRunTimeCodes) {
  struct Case { std::string dos; int code; };
  const Case cases[] = {
      {At("\\CHIP\\NONE.DBD"), kFileNotFound},
      {At("\\NONE\\CELLS.DBD"), kPathNotFound},
      {At("\\CHIP\\NONE\\CELLS.DBD"), kPathNotFound},
      {At("\\PLAIN.TXT\\CELLS.DBD"), kPathNotFound},  // a file on the way
      {"", kBadFileName},
      {"A:CELLS.DBD", kPathNotFound},
      {"c:\\chip\\cells.dbd", kPathNotFound},
      {std::string("CELLS\0.DBD", 10), kBadFileName},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodeOf([&] { ResolveExisting(c.dos); }), c.code) << c.dos;
    EXPECT_FALSE(FileExists(c.dos)) << c.dos;
  }
  EXPECT_EQ(CodeOf([&] { ResolveForCreate(At("\\NONE\\NEW.DBD")); }), kPathNotFound);
  EXPECT_EQ(CodeOf([&] { ResolveForCreate(At("\\CHIP\\")); }), kBadFileName);
  EXPECT_EQ(CodeOf([&] { ResolveForCreate("B:NEW.DBD"); }), kPathNotFound);
}

TEST_F(DosPath, ANewFileReplacesAnExistingOneThatDiffersOnlyInCase) {
  EXPECT_EQ(ResolveForCreate(At("\\CHIP\\CELLS.DBD")), At("/Chip/cells.dbd"));
  EXPECT_EQ(ResolveForCreate(At("\\CHIP\\NEW.CEL")), At("/Chip/NEW.CEL"));
  EXPECT_EQ(ResolveForCreate(At("\\chip\\sub\\new.cel")), At("/Chip/sub/new.cel"));
}

TEST_F(DosPath, LookupsFollowFilesCreatedAndRemovedDuringTheRun) {
  const std::string chip = dir / "Chip";
  EXPECT_FALSE(FileExists(chip + "/NEW1.BPV"));  // the directory is read once here
  for (int i = 1; i <= 50; ++i) ReplaceFile(chip + "/new" + std::to_string(i) + ".bpv", "x");
  for (int i = 1; i <= 50; ++i) {
    ASSERT_EQ(ResolveForCreate(chip + "\\NEW" + std::to_string(i) + ".BPV"),
              chip + "/new" + std::to_string(i) + ".bpv");
  }
  DeleteFile(chip + "\\NEW7.BPV");
  EXPECT_FALSE(FileExists(chip + "\\NEW7.BPV"));
  EXPECT_EQ(ResolveForCreate(chip + "\\NEW7.BPV"), chip + "/NEW7.BPV");
  // A file another program puts there is found too.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Touch(chip + "/Other.Ref");
  EXPECT_EQ(ResolveExisting(chip + "\\OTHER.REF"), chip + "/Other.Ref");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::filesystem::remove(chip + "/Other.Ref");
  EXPECT_FALSE(FileExists(chip + "\\OTHER.REF"));
}

// A commit's renames and deletions drop the folder's index rather than keep
// it: lookups in another letter case still find what it put in place, and
// no longer what it deleted.
TEST_F(DosPath, LookupsFollowTheFilesACommitPutsInPlace) {
  const std::string chip = dir / "Chip";
  Touch(chip + "/gone.bpv");
  EXPECT_TRUE(FileExists(chip + "/GONE.BPV"));  // the folder is read here
  FileCommit commit;
  for (int i = 1; i <= 20; ++i) commit.Stage(chip + "/c" + std::to_string(i) + ".bpv", "x");
  commit.StageDelete(chip + "/GONE.BPV");
  commit.Commit();
  for (int i = 1; i <= 20; ++i) {
    ASSERT_EQ(ResolveForCreate(chip + "\\C" + std::to_string(i) + ".BPV"), chip + "/c" + std::to_string(i) + ".bpv");
  }
  EXPECT_FALSE(FileExists(chip + "\\GONE.BPV"));
}

// Threads creating files side by side in one folder, each looking up in
// upper case the files another one made in lower case: every lookup finds
// the file, and none waits for ever on another's change.
TEST_F(DosPath, LookupsFollowFilesCreatedSideBySideOnThreads) {
  const std::string chip = dir / "Chip";
  EXPECT_FALSE(FileExists(chip + "/T0_0.BPV"));  // the folder is read once here
  constexpr int kThreads = 4;
  constexpr int kFiles = 40;
  const auto name = [](int t, int i) { return "t" + std::to_string(t) + "_" + std::to_string(i) + ".bpv"; };
  std::atomic<int> made[kThreads] = {};
  std::atomic<int> missed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kFiles; ++i) {
        ReplaceFile(chip + "/" + name(t, i), "x");
        made[t] = i + 1;
        const int other = (t + 1) % kThreads;
        const int done = made[other].load();
        if (done == 0) continue;
        const std::string theirs = name(other, done - 1);
        if (ResolveForCreate(chip + "\\" + UpperCase(theirs)) != chip + "/" + theirs) ++missed;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(missed.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kFiles; ++i) {
      ASSERT_EQ(ResolveExisting(chip + "\\" + UpperCase(name(t, i))), chip + "/" + name(t, i));
    }
  }
}

// The rule spelled out over the folders' listings: component by component
// the exact name when the folder holds one, else the least name in byte
// order that matches in any letter case; a directory on the way that is
// missing or no directory is 76, a missing last name 53 (or, to create,
// the name as given). Returns the host path, or the code.
std::string ByListing(const std::string& root, const std::vector<std::string>& names, bool forCreate) {
  std::string host = root;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    std::string found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(host, ec)) {
      const std::string n = e.path().filename().string();
      if (n == names[i]) {
        found = n;
        break;
      }
      if (UpperCase(n) == UpperCase(names[i]) && (found.empty() || n < found)) found = n;
    }
    if (ec) return "code 76";
    if (found.empty()) {
      if (!last) return "code 76";
      if (!forCreate) return "code 53";
      found = names[i];
    }
    host += "/" + found;
    if (!last && !std::filesystem::is_directory(host)) return "code 76";
  }
  return host;
}

// Lookups give what a walk of the listings gives, over names in every
// letter case, present and missing, on every level, before and after the
// run and another program add files that differ from others only in case.
TEST_F(DosPath, ResolutionIsThatOfAWalkOfTheListings) {
  const std::string root = dir / "t";
  for (const char* d : {"Lib", "LIB", "Mixed/Deep"}) std::filesystem::create_directories(root + "/" + d);
  for (const char* f : {"lib.txt", "file", "Lib/a.pxf", "Lib/A.PXF", "Lib/b.Pxf", "LIB/c.pxf", "LIB/d.pxf", "LIB/D.PXF",
                        "Mixed/Deep/X.bpv"}) {
    Touch(root + "/" + f);
  }
  const std::vector<std::vector<std::string>> queries = {
      {"Lib", "a.pxf"},   {"Lib", "A.PXF"},      {"Lib", "A.pxf"},         {"lib", "A.PXF"},  {"LIB", "a.pxf"},
      {"Lib", "B.PXF"},   {"LIB", "C.PXF"},      {"lIb", "c.PXF"},         {"LIB.TXT"},       {"lib.txt"},
      {"FILE"},           {"file", "x"},         {"lib.txt", "a.pxf"},     {"NONE", "a.pxf"}, {"Lib", "new.pxf"},
      {"mixed", "deep", "x.BPV"}, {"MIXED", "DEEP", "NEW.BPV"}, {"Mixed", "Deep", "X.bpv"}, {"mixed", "none", "x"},
      {"Lib", "NEW.PXF"}, {"LIB", "NEW.PXF"},    {"lib", "new.pxf"},       {"lib", "d.pxf"},  {"lib", "D.pxf"},
  };
  auto resolve = [&](const std::vector<std::string>& names, bool forCreate) {
    std::string dos = root;
    for (const std::string& n : names) dos += "\\" + n;
    try {
      return forCreate ? ResolveForCreate(dos) : ResolveExisting(dos);
    } catch (const RunTimeError& e) {
      return "code " + std::to_string(e.code);
    }
  };
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    for (int round = 0; round < 2; ++round) {
      for (const auto& q : queries) {
        for (const bool forCreate : {false, true}) {
          std::string shown;
          for (const std::string& n : q) shown += "\\" + n;
          EXPECT_EQ(resolve(q, forCreate), ByListing(root, q, forCreate)) << shown << (forCreate ? " to create" : "");
        }
      }
    }
  };
  check("as made");
  ReplaceFile(root + "/Lib/NEW.PXF", "x");  // the run's own
  check("after the run made Lib/NEW.PXF");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Touch(root + "/LIB/New.Pxf");  // another program's
  Touch(root + "/Lib/a.PXF");
  check("after another program made LIB/New.Pxf and Lib/a.PXF");
}

TEST_F(DosPath, ADirectoryThatCannotBeSearchedIsAPermissionFault) {
  ::chmod(dir.path().c_str(), 0755);
  ::chmod((dir / "Chip").c_str(), 0);
  const int code = testkit::RunInChild(
      [&] { return CodeOf([&] { ResolveExisting(At("\\Chip\\cells.dbd")); }); }, {.asNobody = true});
  ::chmod((dir / "Chip").c_str(), 0755);
  EXPECT_EQ(code, kPermissionDenied);
}

}  // namespace
}  // namespace platform
