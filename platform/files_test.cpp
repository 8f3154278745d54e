#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/testkit/child_process.h"
#include "platform/errno_codes.h"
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

// A file that reports no length (a pipe) is read whole however long it is.
TEST(Files, ReadsAFileOfUnknownLengthWhole) {
  testkit::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "PIPE.PXF").c_str(), 0600), 0);
  std::string sent(200003, '\0');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>('A' + i % 23);
  std::thread writer([&] {
    std::ofstream out(dir / "PIPE.PXF", std::ios::binary);
    out.write(sent.data(), static_cast<std::streamsize>(sent.size()));
  });
  const std::string got = ReadWholeFile(dir.path() + "/pipe.pxf");
  writer.join();
  EXPECT_EQ(got, sent);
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

}  // namespace
}  // namespace platform
