// How the cell files meet the disk: a failed write keeps the old file, and
// reading or writing a cell costs system calls by the size of the file, not
// by its records. Both run this test program again as a child: under a file
// size limit, or under strace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>

#include "celldb/catalogue.h"
#include "celldb/cell_files.h"
#include "platform/run_time_error.h"
#include "tests/testkit/random_cell.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_dir.h"

namespace celldb {
namespace {

const FormLimits kMaxLimits{15, 4680, 4095, 32766, 584};
constexpr std::size_t kMaxCellBytes = (4680 / 9 + 1 + 4095 / 12 + 1 + 32766 / 16 + 1) * 128;

void FillMaxCell(CellTables& t) {
  std::mt19937 rng(99);
  testkit::FillRawCell(rng, {4680, 4095, 32766, 584}, t);
}

Catalogue CatalogueOf(std::initializer_list<const char*> names) {
  Catalogue cat;
  for (const char* n : names) cat.SetName(++cat.count, n);
  return cat;
}

// The child's work, chosen by DRAV_CELLDB_CHILD; its exit status is the
// run-time error code it met, 0 when none.
int ChildWork(const std::string& mode, const std::string& dir) {
  try {
    CellTables t(kMaxLimits);
    Catalogue cat = CatalogueOf({"BIG", "OUT"});
    FillMaxCell(t);
    if (mode == "bpv") WriteCellGeometry(dir, cat, 2, t);
    if (mode == "cel") WriteCellRefs(dir, cat, 2, 0, t);
    if (mode == "dbd") {
      Catalogue many;
      for (int i = 1; i <= 255; ++i) many.SetName(++many.count, "C" + std::to_string(i));
      WriteCatalogue(dir, many);
    }
    if (mode == "io") {
      ReadCellGeometry(dir, cat, 1, t);
      ReadCellRefs(dir, cat, 1, 0, t);
      WriteCellGeometry(dir, cat, 2, t);
      WriteCellRefs(dir, cat, 2, 0, t);
    }
  } catch (const platform::RunTimeError& e) {
    return e.code;
  }
  return 0;
}

// Runs before the tests: a child started by the tests below does its work
// and ends without running any test.
[[maybe_unused]] const bool kIsChild = [] {
  const char* mode = std::getenv("DRAV_CELLDB_CHILD");
  const char* dir = std::getenv("DRAV_CELLDB_DIR");
  if (mode == nullptr || dir == nullptr) return false;
  std::exit(ChildWork(mode, dir));
}();

std::string Self() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

TEST(CellFilesDisk, FullDiskLeavesThePreviousFileWhole) {
  struct Case {
    const char* mode;
    const char* file;
  };
  for (const Case& c : {Case{"bpv", "OUT.BPV"}, Case{"cel", "OUT.CEL"}, Case{"dbd", "CELLS.DBD"}}) {
    SCOPED_TRACE(c.mode);
    testkit::TempDir dir;
    const std::string old = "previous contents " + std::string(300, 'x');
    testkit::WriteBytes(dir / c.file, old);
    testkit::RunOptions options;
    options.env = {{"DRAV_CELLDB_CHILD", c.mode}, {"DRAV_CELLDB_DIR", dir.path() + "/"}};
    options.fileSizeLimit = 4096;
    testkit::RunResult r = testkit::RunProgram(Self(), {}, options);
    EXPECT_EQ(r.exitStatus, platform::kDiskFull) << r.err;
    EXPECT_EQ(testkit::ReadBytes(dir / c.file), old);
    EXPECT_EQ(testkit::ListFolder(dir.path()), c.file);  // no temporary file left
  }
}

// Counts read and write calls of a child run under strace.
std::pair<int, int> CountCalls(const std::string& mode, const std::string& dir) {
  const std::string trace = dir + "/trace.txt";
  testkit::RunOptions options;
  // The leak checker of a sanitized build cannot run under ptrace.
  options.env = {{"DRAV_CELLDB_CHILD", mode}, {"DRAV_CELLDB_DIR", dir + "/"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  testkit::RunResult r =
      testkit::RunProgram("/usr/bin/strace", {"-e", "trace=read,write", "-o", trace, Self()}, options);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  std::istringstream lines(testkit::ReadBytes(trace));
  std::remove(trace.c_str());
  int reads = 0, writes = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("read(")) ++reads;
    if (line.starts_with("write(")) ++writes;
  }
  return {reads, writes};
}

TEST(CellFilesDisk, SystemCallsGrowWithFileSizeNotRecords) {
  if (!std::filesystem::exists("/usr/bin/strace")) {
    if (std::getenv("DRAV_REQUIRE_PEERS")) FAIL() << "strace is required";
    GTEST_SKIP() << "strace not installed";
  }
  testkit::TempDir dir;
  {
    CellTables t(kMaxLimits);
    Catalogue cat = CatalogueOf({"BIG"});
    FillMaxCell(t);
    WriteCellGeometry(dir.path() + "/", cat, 1, t);
    WriteCellRefs(dir.path() + "/", cat, 1, 0, t);
    ASSERT_EQ(testkit::ReadBytes(dir / "BIG.BPV").size(), kMaxCellBytes);
  }
  auto idle = CountCalls("idle", dir.path());
  auto io = CountCalls("io", dir.path());
  // 2911 + 37 records each way; buffers of 64 KiB or more need a handful of calls.
  const int bound = static_cast<int>(kMaxCellBytes / 65536) + 4;
  EXPECT_LE(io.first - idle.first, bound);
  EXPECT_LE(io.second - idle.second, bound);
  EXPECT_GE(io.first - idle.first, 2);  // the two files were read at all
  EXPECT_EQ(testkit::ReadBytes(dir / "OUT.BPV"), testkit::ReadBytes(dir / "BIG.BPV"));
}

}  // namespace
}  // namespace celldb
