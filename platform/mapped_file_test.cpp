#include "platform/mapped_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/run_time_error.h"
#include "tests/testkit/child_process.h"
#include "tests/testkit/temp_dir.h"

namespace platform {
namespace {

using testkit::CodeOf;

// The same files as ReadWholeFile reads, the same refusals with the same
// codes: a missing file or folder, a FIFO, a device, a folder, through a
// link as well; a regular file behind a link is read.
TEST(MappedFile, RefusesWhatReadWholeFileRefuses) {
  testkit::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "PIPE.PXF").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "SUB");
  testkit::WriteBytes(dir / "REAL.PXF", "real");
  std::filesystem::create_symlink("/dev/zero", dir / "ZERO.PXF");
  std::filesystem::create_symlink("PIPE.PXF", dir / "TOPIPE.PXF");
  std::filesystem::create_symlink("REAL.PXF", dir / "LINK.PXF");
  const struct Case {
    std::string path;
    int code;
  } cases[] = {
      {dir / "NONE.PXF", kFileNotFound},      {dir / "NONE/REAL.PXF", kPathNotFound},
      {dir / "pipe.pxf", kPathFileAccessError}, {dir / "TOPIPE.PXF", kPathFileAccessError},
      {dir / "ZERO.PXF", kPathFileAccessError}, {"/dev/zero", kPathFileAccessError},
      {dir / "SUB", kPathFileAccessError},      {dir / "real.pxf", 0},
      {dir / "LINK.PXF", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodeOf([&] { MappedFile f(c.path); }), c.code) << c.path;
    EXPECT_EQ(CodeOf([&] { ReadWholeFile(c.path); }), c.code) << c.path;
    std::vector<char> buffer;
    EXPECT_EQ(CodeOf([&] { ReadWholeFileInto(c.path, buffer); }), c.code) << c.path;
  }
  EXPECT_EQ(MappedFile(dir / "LINK.PXF").Bytes(), "real");
  // A buffer kept from file to file gives each file's bytes alone.
  const std::string longer(100000, 'L');
  testkit::WriteBytes(dir / "LONG.PXF", longer);
  std::vector<char> buffer;
  EXPECT_EQ(ReadWholeFileInto(dir / "LONG.PXF", buffer), longer);
  EXPECT_EQ(ReadWholeFileInto(dir / "REAL.PXF", buffer), "real");
  EXPECT_EQ(ReadWholeFileInto(dir / "LONG.PXF", buffer), longer);
}

// The view holds the file's bytes, keeps them through moves, and an empty
// file gives an empty view; nothing is reported changed.
TEST(MappedFile, ViewsTheWholeFileAndMovesWithoutCopying) {
  testkit::TempDir dir;
  std::string big(300001, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  testkit::WriteBytes(dir / "BIG.CSF", big);
  testkit::WriteBytes(dir / "EMPTY.CSF", "");
  MappedFile f(dir / "big.csf");
  EXPECT_EQ(f.Bytes(), big);
  const char* at = f.Bytes().data();
  MappedFile moved(std::move(f));
  EXPECT_EQ(moved.Bytes().data(), at);
  EXPECT_TRUE(f.Bytes().empty());
  MappedFile assigned;
  assigned = std::move(moved);
  EXPECT_EQ(assigned.Bytes(), big);
  EXPECT_FALSE(assigned.Changed());
  EXPECT_TRUE(MappedFile(dir / "EMPTY.CSF").Bytes().empty());
  EXPECT_TRUE(MappedFile().Bytes().empty());
}

// A file cut short by another program while it is mapped: the pages past its
// new end read as zeros, the change is reported, and nothing crashes.
// Another bus error still ends the program as before.
TEST(MappedFile, AFileCutWhileMappedReadsAsZerosPastItsNewEnd) {
  testkit::TempDir dir;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::string bytes(page * 8, 'x');
  testkit::WriteBytes(dir / "CUT.CSF", bytes);
  MappedFile f(dir / "CUT.CSF");
  ASSERT_EQ(f.Bytes().size(), bytes.size());
  ASSERT_EQ(::truncate((dir / "CUT.CSF").c_str(), static_cast<off_t>(page * 2 + 10)), 0);
  const std::string_view view = f.Bytes();
  std::size_t zeros = 0, xs = 0;
  for (char ch : view) (ch == 0 ? zeros : xs) += 1;
  EXPECT_EQ(xs, page * 2 + 10);
  EXPECT_EQ(zeros, view.size() - xs);
  EXPECT_EQ(view[view.size() - 1], '\0');
  EXPECT_TRUE(f.Changed());
  // The next file mapped into the same slot starts unchanged.
  testkit::WriteBytes(dir / "WHOLE.CSF", bytes);
  f = MappedFile(dir / "WHOLE.CSF");
  EXPECT_FALSE(f.Changed());
  EXPECT_EQ(f.Bytes(), bytes);

  // A file mapped by other means and cut short is no mapping of ours.
  const std::string other = dir / "OTHER.CSF";
  const int status = testkit::RunInChild([&] {
    testkit::WriteBytes(other, bytes);
    const int fd = ::open(other.c_str(), O_RDONLY);
    void* map = ::mmap(nullptr, bytes.size(), PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED || ::truncate(other.c_str(), 0) != 0) return 2;
    return static_cast<const volatile char*>(map)[page * 4] == 0 ? 0 : 3;
  });
  // Ended by the signal, or by a sanitizer's handler that was there before
  // (it reports the fault and exits with 1).
  EXPECT_TRUE(status == -1 || status == 1) << status;
}

}  // namespace
}  // namespace platform
