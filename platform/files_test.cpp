#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "tests/testkit/child_process.h"
#include "platform/errno_codes.h"
#include "platform/files_internal.h"
#include "platform/run_time_error.h"
#include "tests/testkit/temp_dir.h"

namespace platform {
namespace {

using testkit::CodeOf;

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

TEST(ErrnoCodes, EachHostFailureHasItsRunTimeCode) {
  struct Case { int err; bool directoryMissing; int code; };
  const Case cases[] = {
      {ENOENT, false, 53}, {ENOENT, true, 76}, {ENOTDIR, false, 76}, {ENOSPC, false, 61},
      {EFBIG, false, 61},  {EDQUOT, false, 61}, {EACCES, false, 70}, {EPERM, false, 70},
      {EROFS, false, 70},  {EIO, false, 57},    {EMFILE, false, 67}, {ENFILE, false, 67},
      {ENAMETOOLONG, false, 64}, {EINVAL, false, 64}, {EISDIR, false, 75}, {EXDEV, false, 74},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunTimeCodeFromErrno(c.err, c.directoryMissing), c.code) << std::strerror(c.err);
  }
}

// The tail alone when it suffices, the whole file when it does not or when
// the file is no longer than the tail; a missing file as ReadWholeFile.
TEST(Files, ATailIsReadFirstAndTheWholeFileOnlyWhenItDoesNotSuffice) {
  testkit::TempDir dir;
  std::string bytes;
  for (int k = 0; k < 3000; ++k) bytes += static_cast<char>('A' + k % 26);
  Put(dir / "LONG.PXF", bytes);
  Put(dir / "SHORT.PXF", "ABC");
  std::vector<char> buffer;
  int asked = 0;
  FileText read = ReadFileTailFirst(dir / "long.pxf", 100, buffer, [&](std::string_view tail) {
    ++asked;
    EXPECT_EQ(tail, bytes.substr(2900));
    return true;
  });
  EXPECT_FALSE(read.whole);
  EXPECT_EQ(read.text, bytes.substr(2900));
  read = ReadFileTailFirst(dir / "LONG.PXF", 100, buffer, [&](std::string_view) { return ++asked, false; });
  EXPECT_TRUE(read.whole);
  EXPECT_EQ(read.text, bytes);
  read = ReadFileTailFirst(dir / "SHORT.PXF", 100, buffer, [&](std::string_view) { return ++asked, true; });
  EXPECT_TRUE(read.whole);
  EXPECT_EQ(read.text, "ABC");
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(CodeOf([&] { ReadFileTailFirst(dir / "NONE.PXF", 100, buffer, [](std::string_view) { return true; }); }),
            53);
}

TEST(Files, ReadsLengthsAndDeletesThroughDosNames) {
  testkit::TempDir dir;
  std::string big(300000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  Put(dir / "top.bpv", big);
  EXPECT_EQ(ReadWholeFile(dir.path() + "\\TOP.BPV"), big);
  EXPECT_EQ(FileLength(dir.path() + "\\TOP.BPV"), 300000);
  Put(dir / "EMPTY.CEL", "");
  EXPECT_EQ(ReadWholeFile(dir.path() + "/empty.cel"), "");
  DeleteFile(dir.path() + "\\TOP.BPV");
  EXPECT_FALSE(std::filesystem::exists(dir / "top.bpv"));
  DeleteFileIfPresent(dir.path() + "\\TOP.BPV");
  DeleteFileIfPresent(dir.path() + "\\NODIR\\TOP.BPV");
  EXPECT_EQ(CodeOf([&] { DeleteFile(dir.path() + "\\TOP.BPV"); }), kFileNotFound);
}

// Only regular files are read: a FIFO with no writer, a device that never
// ends or a directory is refused at once (the FIFO would block for ever),
// through a link as well; a regular file behind a link is read.
TEST(Files, OnlyRegularFilesAreReadAndWithoutWaiting) {
  testkit::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "PIPE.PXF").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "SUB");
  Put(dir / "REAL.PXF", "real");
  std::filesystem::create_symlink("/dev/zero", dir / "ZERO.PXF");
  std::filesystem::create_symlink("PIPE.PXF", dir / "TOPIPE.PXF");
  std::filesystem::create_symlink("REAL.PXF", dir / "LINK.PXF");
  for (const char* name : {"pipe.pxf", "ZERO.PXF", "TOPIPE.PXF", "SUB", "/dev/null"}) {
    const std::string path = name[0] == '/' ? std::string(name) : dir / name;
    EXPECT_EQ(CodeOf([&] { ReadWholeFile(path); }), kPathFileAccessError) << name;
    EXPECT_EQ(CodeOf([&] { ReadWholeFileUpTo(path, 1000); }), kPathFileAccessError) << name;
  }
  EXPECT_EQ(ReadWholeFile(dir / "LINK.PXF"), "real");
}

// A file longer than the limit is refused by its length and never read.
TEST(Files, AFileLongerThanTheLimitIsRefusedUnread) {
  testkit::TempDir dir;
  Put(dir / "TOP.BPV", std::string(1000, 'x'));
  EXPECT_EQ(ReadWholeFileUpTo(dir / "TOP.BPV", 1000), std::string(1000, 'x'));
  EXPECT_EQ(ReadWholeFileUpTo(dir / "TOP.BPV", 999), std::nullopt);
  // A sparse file of 8 GiB: refused by its length, with no memory spent on it.
  const std::string huge = dir / "HUGE.BPV";
  Put(huge, "");
  std::filesystem::resize_file(huge, std::uintmax_t{8} << 30);
  EXPECT_EQ(ReadWholeFileUpTo(huge, 1 << 20), std::nullopt);
}

// A file that may be absent: its bytes, kMissing, or kTooLarge; a missing
// directory is still a path error.
TEST(Files, AFileThatMayBeAbsentIsReadMissingOrTooLarge) {
  testkit::TempDir dir;
  Put(dir / "top.bpv", "abc");
  std::string bytes = "old";
  EXPECT_EQ(ReadFileIfPresent(dir / "TOP.BPV", bytes), FileRead::kRead);
  EXPECT_EQ(bytes, "abc");
  EXPECT_EQ(ReadFileIfPresent(dir / "TOP.BPV", bytes, 3), FileRead::kRead);
  bytes = "old";
  EXPECT_EQ(ReadFileIfPresent(dir / "TOP.BPV", bytes, 2), FileRead::kTooLarge);
  EXPECT_EQ(ReadFileIfPresent(dir / "NONE.BPV", bytes), FileRead::kMissing);
  EXPECT_EQ(ReadFileIfPresent(dir / "NONE.BPV", bytes, 10), FileRead::kMissing);
  EXPECT_EQ(bytes, "old");
  EXPECT_EQ(CodeOf([&] { ReadFileIfPresent(dir / "NODIR/TOP.BPV", bytes); }), kPathNotFound);
}

// Through a kept buffer the answers are those of ReadFileIfPresent, whatever
// the buffer held before (longer files, a buffer already larger than the limit).
TEST(Files, AFileMayBeReadThroughABufferKeptFromFileToFile) {
  testkit::TempDir dir;
  Put(dir / "big.bpv", std::string(200000, 'b'));
  Put(dir / "top.bpv", "abc");
  Put(dir / "empty.bpv", "");
  std::vector<char> buffer;
  std::string_view bytes;
  struct Case {
    const char* file;
    std::int64_t maxBytes;
    FileRead read;
    std::size_t length;
  } cases[] = {
      {"BIG.BPV", -1, FileRead::kRead, 200000}, {"TOP.BPV", -1, FileRead::kRead, 3},
      {"TOP.BPV", 3, FileRead::kRead, 3},       {"TOP.BPV", 2, FileRead::kTooLarge, 0},
      {"BIG.BPV", 199999, FileRead::kTooLarge, 0}, {"BIG.BPV", 200000, FileRead::kRead, 200000},
      {"EMPTY.BPV", 10, FileRead::kRead, 0},    {"NONE.BPV", 10, FileRead::kMissing, 0},
      {"TOP.BPV", 0, FileRead::kTooLarge, 0},
  };
  for (const Case& c : cases) {
    std::string whole;
    EXPECT_EQ(ReadFileIfPresent(dir / c.file, whole, c.maxBytes), c.read) << c.file << " " << c.maxBytes;
    EXPECT_EQ(ReadFileIfPresentInto(dir / c.file, buffer, bytes, c.maxBytes), c.read) << c.file << " " << c.maxBytes;
    EXPECT_EQ(bytes.size(), c.length) << c.file << " " << c.maxBytes;
    if (c.read == FileRead::kRead) {
      EXPECT_EQ(std::string(bytes), whole) << c.file;
    }
  }
  EXPECT_GE(buffer.size(), 200000u);
  EXPECT_EQ(CodeOf([&] { ReadFileIfPresentInto(dir / "NODIR/TOP.BPV", buffer, bytes); }), kPathNotFound);
}

TEST(Files, RealFailuresReachTheirRunTimeCodes) {
  testkit::TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  Put(dir / "file", "x");
  EXPECT_EQ(CodeOf([&] { ReadWholeFile(dir / "NONE.DBD"); }), kFileNotFound);
  EXPECT_EQ(CodeOf([&] { ReadWholeFile(dir / "NONE/CELLS.DBD"); }), kPathNotFound);
  EXPECT_EQ(CodeOf([&] { FileLength(dir / "NONE.DBD"); }), kFileNotFound);
  EXPECT_EQ(CodeOf([&] { ReadWholeFile(dir / "SUB"); }), kPathFileAccessError);
  EXPECT_EQ(CodeOf([&] { AtomicFileWriter w(dir / "NONE/NEW.DBD"); }), kPathNotFound);
  EXPECT_EQ(CodeOf([&] { AtomicFileWriter w(dir / "file/NEW.DBD"); }), kPathNotFound);
  EXPECT_EQ(CodeOf([&] { AtomicFileWriter w("A:NEW.DBD"); }), kPathNotFound);
  EXPECT_EQ(CodeOf([&] { ReplaceFile(dir / std::string(300, 'N'), "x"); }), kBadFileName);
  // Too many open files.
  const int code = testkit::RunInChild([&] { return CodeOf([&] { ReadWholeFile(dir / "file"); }); },
                                       {.openFilesLimit = 3});
  EXPECT_EQ(code, kTooManyFiles);
}

TEST(AtomicFileWriter, ReplacesTheFileMatchingInCaseAndKeepsItsMode) {
  testkit::TempDir dir;
  Put(dir / "cells.dbd", "old contents");
  ::chmod((dir / "cells.dbd").c_str(), 0640);
  {
    AtomicFileWriter writer(dir.path() + "\\CELLS.DBD");
    EXPECT_EQ(writer.HostPath(), dir / "cells.dbd");
    writer.Write("new ");
    writer.Write(std::string(200000, 'z'));
    EXPECT_EQ(testkit::ReadBytes(dir / "cells.dbd"), "old contents");  // nothing shows before the commit
    writer.Commit();
    EXPECT_EQ(writer.BytesWritten(), 200004);
  }
  EXPECT_EQ(testkit::ReadBytes(dir / "cells.dbd"), "new " + std::string(200000, 'z'));
  EXPECT_EQ(Listing(dir.path()), "cells.dbd");
  struct stat st {};
  ::stat((dir / "cells.dbd").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ReplaceFile(dir / "NEW.PXF", "a\r\n");
  EXPECT_EQ(testkit::ReadBytes(dir / "NEW.PXF"), "a\r\n");
  EXPECT_EQ(Listing(dir.path()), "NEW.PXF cells.dbd");
}

TEST(AtomicFileWriter, AnUncommittedWriteLeavesTheOldFileAndNoTemporary) {
  testkit::TempDir dir;
  Put(dir / "TOP.BPV", "good");
  {
    AtomicFileWriter writer(dir / "TOP.BPV");
    writer.Write(std::string(100000, 'x'));
  }
  {
    AtomicFileWriter writer(dir / "TOP.BPV");
    writer.Write("y");
    writer.Abandon();
    EXPECT_EQ(CodeOf([&] { writer.Write("z"); }), kBadFileNumber);
  }
  EXPECT_EQ(testkit::ReadBytes(dir / "TOP.BPV"), "good");
  EXPECT_EQ(Listing(dir.path()), "TOP.BPV");
}

TEST(AtomicFileWriter, ALargeOldVersionIsLetGoOfElsewhereHoldingNothingOfTheRuns) {
  // The old version is freed by a process of its own; by the time Commit
  // returns that process holds no other file of ours, so a lock given up
  // now is free at once for the next run.
  testkit::TempDir dir;
  ReplaceFile(dir / "BIG.CSF", std::string(20 << 20, 'o'));  // on the disk: its freeing takes a while
  Put(dir / "LOCK", "");
  const int lock = ::open((dir / "LOCK").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  const std::string bytes(17 << 20, 'n');
  {
    AtomicFileWriter writer(dir / "BIG.CSF");
    writer.Write(bytes);
    writer.Commit();
  }
  ::close(lock);
  const int again = ::open((dir / "LOCK").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(again, 0);
  EXPECT_EQ(::flock(again, LOCK_EX | LOCK_NB), 0) << "a copy of the lock is still held";
  ::close(again);
  EXPECT_TRUE(testkit::ReadBytes(dir / "BIG.CSF") == bytes);
  EXPECT_EQ(Listing(dir.path()), "BIG.CSF LOCK");
}

TEST(AtomicFileWriter, AFullDiskLeavesTheOldFileWhole) {
  testkit::TempDir dir;
  const std::string old(5000, 'o');
  Put(dir / "TOP.BPV", old);
  struct Case { std::size_t size; bool commitOnly; };
  // Failing in a block flush while writing, and in the final flush of the commit.
  for (const Case c : {Case{1 << 20, false}, Case{20000, true}}) {
    const int code = testkit::RunInChild(
        [&] {
          AtomicFileWriter writer(dir / "top.bpv");
          const int during = CodeOf([&] { writer.Write(std::string(c.size, 'n')); });
          if (during != 0) return c.commitOnly ? 1 : during;
          return CodeOf([&] { writer.Commit(); });
        },
        {.fileSizeLimit = 10000});
    EXPECT_EQ(code, kDiskFull) << c.size;
    EXPECT_EQ(testkit::ReadBytes(dir / "TOP.BPV"), old);
    EXPECT_EQ(Listing(dir.path()), "TOP.BPV");
  }
}

TEST(AtomicFileWriter, AReadOnlyFileOrDirectoryIsAPermissionFault) {
  testkit::TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  std::filesystem::create_directory(dir / "ro");
  Put(dir / "ro/OLD.DBD", "old");
  Put(dir / "LOCKED.DBD", "locked");
  ::chmod((dir / "LOCKED.DBD").c_str(), 0444);
  ::chmod((dir / "ro").c_str(), 0555);
  const auto attempt = [&](const std::string& name) {
    return testkit::RunInChild([&] { return CodeOf([&] { ReplaceFile(name, "new"); }); }, {.asNobody = true});
  };
  EXPECT_EQ(attempt(dir / "ro/NEW.DBD"), kPermissionDenied);
  EXPECT_EQ(attempt(dir / "ro/OLD.DBD"), kPermissionDenied);
  EXPECT_EQ(attempt(dir / "LOCKED.DBD"), kPermissionDenied);
  ::chmod((dir / "ro").c_str(), 0755);
  EXPECT_EQ(testkit::ReadBytes(dir / "ro/OLD.DBD"), "old");
  EXPECT_EQ(testkit::ReadBytes(dir / "LOCKED.DBD"), "locked");
  EXPECT_EQ(Listing(dir / "ro"), "OLD.DBD");
}

// A file to be replaced that is a link (even one that leads to a writable
// file), a FIFO, a directory, or a file without a write bit is refused, and
// stays exactly as it was; so does whatever a link names.
TEST(AtomicFileWriter, OnlyAPlainWritableFileIsReplaced) {
  testkit::TempDir dir;
  std::filesystem::create_directory(dir / "outside");
  Put(dir / "outside/notes.txt", "notes");
  std::filesystem::create_symlink("outside/notes.txt", dir / "LINK.BPV");
  std::filesystem::create_symlink("outside/none.txt", dir / "DANGLING.BPV");
  ASSERT_EQ(::mkfifo((dir / "FIFO.BPV").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "DIR.BPV");
  Put(dir / "LOCKED.BPV", "locked");
  ::chmod((dir / "LOCKED.BPV").c_str(), 0444);
  const struct Case {
    const char* name;
    int code;
  } cases[] = {{"link.bpv", kPathFileAccessError},
               {"DANGLING.BPV", kPathFileAccessError},
               {"FIFO.BPV", kPathFileAccessError},
               {"DIR.BPV", kPathFileAccessError},
               {"LOCKED.BPV", kPermissionDenied}};
  const std::string before = Listing(dir.path());
  for (const Case& c : cases) {
    EXPECT_EQ(CodeOf([&] { ReplaceFile(dir / c.name, "new"); }), c.code) << c.name;
    FileCommit commit;
    EXPECT_EQ(CodeOf([&] { commit.Stage(dir / c.name, "new"); }), c.code) << c.name;
    EXPECT_TRUE(commit.Empty());
  }
  EXPECT_EQ(Listing(dir.path()), before);
  EXPECT_EQ(testkit::ReadBytes(dir / "outside/notes.txt"), "notes");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "LINK.BPV"));
  EXPECT_FALSE(std::filesystem::exists(dir / "outside/none.txt"));
  EXPECT_EQ(testkit::ReadBytes(dir / "LOCKED.BPV"), "locked");
}

// Staged files show nowhere until the commit, which puts them all in place
// (deletions in their turn) and leaves no temporary; what is discarded, or
// never committed, leaves the old files.
TEST(FileCommit, PutsEveryStagedFileInPlaceOnlyAtTheCommit) {
  testkit::TempDir dir;
  Put(dir / "A.BPV", "old a");
  Put(dir / "A.CEL", "old refs");
  Put(dir / "B.BPV", "old b");
  {
    FileCommit commit;
    commit.Stage(dir / "A.BPV", "new a", 1);
    commit.StageDelete(dir / "A.CEL", 1);
    const std::size_t mark = commit.Mark();
    commit.Stage(dir / "B.BPV", "given up", 2);
    commit.DiscardSince(mark);
    commit.Stage(dir / "C.BPV", "new c", 3);
    commit.StageDelete(dir / "NONE.CEL", 3);
    EXPECT_EQ(testkit::ReadBytes(dir / "A.BPV"), "old a");
    EXPECT_TRUE(testkit::Exists(dir / "A.CEL"));
    EXPECT_FALSE(testkit::Exists(dir / "C.BPV"));
    commit.Commit();
    EXPECT_TRUE(commit.FailedTags().empty());
    EXPECT_TRUE(commit.Empty());
  }
  EXPECT_EQ(Listing(dir.path()), "A.BPV B.BPV C.BPV");
  EXPECT_EQ(testkit::ReadBytes(dir / "A.BPV"), "new a");
  EXPECT_EQ(testkit::ReadBytes(dir / "B.BPV"), "old b");
  EXPECT_EQ(testkit::ReadBytes(dir / "C.BPV"), "new c");
  {
    FileCommit commit;
    commit.Stage(dir / "A.BPV", "never", 1);
    commit.Stage(dir / "D.BPV", "never", 2);
  }
  EXPECT_EQ(Listing(dir.path()), "A.BPV B.BPV C.BPV");
  EXPECT_EQ(testkit::ReadBytes(dir / "A.BPV"), "new a");
}

// Many old versions, and more than the commit holds at once, are freed by a
// process of their own once the new files are in place: by the time Commit
// returns it holds no other file of ours (a lock given up is free at once),
// each new file is whole and no old one or temporary is left in the folder.
TEST(FileCommit, ManyOldVersionsAreLetGoOfElsewhereHoldingNothingOfTheRuns) {
  testkit::TempDir dir;
  constexpr int kFiles = 300;
  const auto name = [](int k) { return "C" + std::to_string(k) + ".BPV"; };
  for (int k = 0; k < kFiles; ++k) Put(dir / name(k), std::string(20000, 'o'));
  Put(dir / "LOCK", "");
  const int lock = ::open((dir / "LOCK").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  {
    FileCommit commit;
    for (int k = 0; k < kFiles; ++k) commit.Stage(dir / name(k), "new " + std::to_string(k), k);
    commit.Commit();
    EXPECT_TRUE(commit.FailedTags().empty());
  }
  ::close(lock);
  const int again = ::open((dir / "LOCK").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(again, 0);
  EXPECT_EQ(::flock(again, LOCK_EX | LOCK_NB), 0) << "a copy of the lock is still held";
  ::close(again);
  for (int k = 0; k < kFiles; ++k) ASSERT_EQ(testkit::ReadBytes(dir / name(k)), "new " + std::to_string(k));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
            kFiles + 1);
}

// A staged file that cannot be put in place fails alone: the first failure
// is thrown once the rest are in place, and its tag is named.
TEST(FileCommit, AFileThatCannotBePutInPlaceFailsAlone) {
  testkit::TempDir dir;
  Put(dir / "A.BPV", "old a");
  FileCommit commit;
  commit.Stage(dir / "A.BPV", "new a", 1);
  commit.Stage(dir / "B.BPV", "new b", 2);
  // The place of B is taken by a directory before the commit.
  std::filesystem::create_directory(dir / "B.BPV");
  Put(dir / "B.BPV/x", "x");
  EXPECT_NE(CodeOf([&] { commit.Commit(); }), 0);
  EXPECT_EQ(commit.FailedTags(), std::vector<int>{2});
  EXPECT_EQ(testkit::ReadBytes(dir / "A.BPV"), "new a");
  EXPECT_EQ(Listing(dir.path()), "A.BPV B.BPV");
}

std::size_t OpenDescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Files prepared on several threads at once (some with their write-back
// started at once), into one directory whose names are matched without
// regard to case, are staged in the caller's order; those never staged
// leave their old files and no temporary. Every old version replaced is let
// go of by the commit: no descriptor stays open to keep its blocks.
TEST(FileCommit, FilesPreparedOnSeveralThreadsAreStagedInTurn) {
  testkit::TempDir dir;
  const std::size_t descriptors = OpenDescriptors();
  constexpr int kThreads = 6, kEach = 40;
  for (int i = 0; i < kThreads * kEach; i += 2) Put(dir / ("f" + std::to_string(i) + ".pxf"), "old");
  std::vector<PreparedFile> prepared(kThreads * kEach);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = t; i < kThreads * kEach; i += kThreads) {
        const std::string name = "F" + std::to_string(i) + ".PXF";
        // Some with their write-back started at once: the same files.
        prepared[static_cast<std::size_t>(i)] = i % 3 == 0 ? FileCommit::PrepareWritingBack(dir / name, "new " + name)
                                                           : FileCommit::Prepare(dir / name, "new " + name);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  {
    FileCommit commit;
    // The last of them is dropped unstaged.
    for (int i = 0; i + 1 < kThreads * kEach; ++i) commit.Stage(std::move(prepared[static_cast<std::size_t>(i)]), i);
    prepared.clear();
    commit.Commit();
    EXPECT_TRUE(commit.FailedTags().empty());
    EXPECT_EQ(OpenDescriptors(), descriptors);
  }
  for (int i = 0; i < kThreads * kEach; ++i) {
    const bool old = i % 2 == 0;
    const std::string name = old ? "f" + std::to_string(i) + ".pxf" : "F" + std::to_string(i) + ".PXF";
    const std::string expected = i + 1 == kThreads * kEach ? (old ? "old" : "") : "new F" + std::to_string(i) + ".PXF";
    if (expected.empty()) {
      EXPECT_FALSE(testkit::Exists(dir / name)) << name;
    } else {
      EXPECT_EQ(testkit::ReadBytes(dir / name), expected) << name;
    }
  }
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string().rfind(".~", 0), 0U) << e.path();
}

// The file system `folder` lies on, as the mount table names it: its type
// and its source, read from /proc/self/mountinfo (the longest mount point
// that holds the folder).
std::pair<std::string, std::string> MountOf(const std::string& folder) {
  std::ifstream in("/proc/self/mountinfo");
  std::string line, type, source;
  std::size_t longest = 0;
  const std::string real = std::filesystem::canonical(folder).string();
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string id, parent, numbers, root, point;
    words >> id >> parent >> numbers >> root >> point;
    const bool holds = real == point || point == "/" ||
                       (real.starts_with(point) && real.size() > point.size() && real[point.size()] == '/');
    if (!holds || point.size() < longest) continue;
    const std::size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream tail(line.substr(dash + 3));
    tail >> type >> source;
    longest = point.size();
  }
  return {type, source};
}

// A commit makes its files durable in the way the file system they lie on
// allows, one flush for all where it can: one journal commit (ext4 with its
// journal, XFS; tmpfs has nothing to make durable), one sync of the whole
// file system where ext4 runs without a journal (one fsync would not carry
// the other files' inodes there), each file's own fsync elsewhere. Run in
// the system's temporary folder, in one on the build tree's disk and in
// /dev/shm: the way is the one the mount table and the file system's own
// word give, and the commit puts every file in place either way.
TEST(FileCommit, EveryFileIsMadeDurableTheWayItsFileSystemAllows) {
  std::vector<std::string> folders = {std::filesystem::temp_directory_path().string(),
                                      std::filesystem::current_path().string()};
  if (std::filesystem::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0) folders.push_back("/dev/shm");
  for (const std::string& under : folders) {
    testkit::TempDir dir(under);
    const auto [type, source] = MountOf(dir.path());
    using files_detail::Durability;
    Durability expected =
        type == "xfs" || type == "tmpfs" ? Durability::kOneJournalCommit : Durability::kEachFile;
    if (type == "ext4") {
      std::ifstream task("/sys/fs/ext4/" + std::filesystem::path(source).filename().string() + "/journal_task");
      std::string word;
      const bool none = task && std::getline(task, word) && word == "<none>";
      expected = none ? Durability::kOneFileSystemSync : Durability::kOneJournalCommit;
    }
    const std::string probe = dir / "probe";
    Put(probe, "");
    EXPECT_EQ(files_detail::DurabilityOf(probe.c_str()), expected) << under << " " << type << " " << source;
    for (int i = 0; i < 40; i += 2) Put(dir / ("F" + std::to_string(i) + ".BPV"), "old");
    {
      FileCommit commit;
      for (int i = 0; i < 40; ++i) {
        commit.Stage(dir / ("F" + std::to_string(i) + ".BPV"), i % 3 == 0 ? std::string(2 << 20, 'n') : "new", i);
      }
      commit.StageDelete(probe, 40);
      commit.Commit();
      EXPECT_TRUE(commit.FailedTags().empty()) << under;
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 40u) << under;  // no temporary, no record left
    for (int i = 0; i < 40; ++i) {
      EXPECT_EQ(testkit::ReadBytes(dir / ("F" + std::to_string(i) + ".BPV")),
                i % 3 == 0 ? std::string(2 << 20, 'n') : "new")
          << under << " " << i;
    }
  }
}

}  // namespace
}  // namespace platform
