// A drawing's text files cut short or far larger than any of their kind, read
// by every program that reads them: each ends at once with its message (the
// reason on standard error) and exit status 1, never a program error, never
// reading gigabytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_dir.h"

namespace {

// A drawing of two cells in D, an empty folder P for pxf's PXF files.
struct Drawing {
  testkit::TempDir dir;
  Drawing() {
    testkit::FixtureDrawing d;
    d.cells = {{"INV", 1, {0, 0, 10, 5}, {{1, 0, 0, 10, 5}}, {}, {}, 0},
               {"TOP", 2, {0, 0, 10, 5}, {{1, 0, 0, 10, 5}}, {}, {{"INV"}}, 0}};
    std::filesystem::create_directories(dir / "D");
    std::filesystem::create_directories(dir / "P");
    d.WriteTo(dir / "D");
  }
  // A file of `bytes` bytes that takes no room: holes, read as NULs.
  void Sparse(const std::string& name, off_t bytes) const {
    testkit::WriteBytes(dir / ("D/" + name), "");
    ASSERT_EQ(::truncate((dir / ("D/" + name)).c_str(), bytes), 0);
  }
};

struct Tool {
  const char* name;
  const char* path;
  const char* cwd;  // under the drawing's folder
  std::vector<std::string> args;
  std::optional<std::string> input;
};

const Tool kTools[] = {
    {"pxf", DRAV_PXF_PATH, "", {"{", "D", "P"}, std::nullopt},
    {"sizer", DRAV_SIZER_PATH, "D", {"1", "1", "."}, std::nullopt},
    {"plotgl", DRAV_PLOTGL_PATH, "D", {"TOP"}, std::nullopt},
    {"strmout", DRAV_STRMOUT_PATH, "D", {}, "chip\n\nOUT\n\n\n\n\n\nn\nn\n"},
};

testkit::RunResult RunTool(const Drawing& d, const Tool& t) {
  testkit::RunOptions o;
  o.cwd = std::string(t.cwd).empty() ? d.dir.path() : d.dir / t.cwd;
  o.input = t.input;
  o.timeoutSeconds = 30;
  o.env["SOURCE_DATE_EPOCH"] = "795182400";
  return testkit::RunProgram(t.path, t.args, o);
}

const std::string kTooLarge = ": longer than any such file (65536 bytes at most), not read)";

struct Case {
  const char* what;
  void (*make)(const Drawing&);
  // The first line on standard error, per tool in the order of kTools.
  std::string first[4];
};

const Case kCases[] = {
    {"CONSTS.DBD cut before its units",
     [](const Drawing& d) { testkit::WriteBytes(d.dir / "D/CONSTS.DBD", "3.10\r\n"); },
     {"pxf: A File has been read Past the End! (number expected)", "sizer: CONSTS.DBD Missing! (number expected)",
      "plotgl: CONSTS.DBD Missing! (number expected)", "strmout: CONSTS.DBD Incorrect! (number expected)"}},
    {"CELLS.DBD without its last values line",
     [](const Drawing& d) {
       testkit::WriteBytes(d.dir / "D/CELLS.DBD", " 2 \r\nINV\r\n 1  0  0  10  5  1  0  0  0 \r\nTOP\r\n");
     },
     {"pxf: A File has been read Past the End! (number expected)",
      "sizer: CELLS.DBD Incorrect or Missing! (number expected)",
      "plotgl: CELLS.DBD Incorrect or Missing! (number expected)", "strmout: CELLS.DBD Incorrect! (number expected)"}},
    {"CONSTS.DBD of 2 GiB", [](const Drawing& d) { d.Sparse("CONSTS.DBD", off_t{2} << 30); },
     {"pxf: D\\CONSTS.DBD is Too Large ... Not Read! (D\\CONSTS.DBD" + kTooLarge,
      "sizer: CONSTS.DBD Missing! (CONSTS.DBD" + kTooLarge,
      "plotgl: CONSTS.DBD Missing! (CONSTS.DBD" + kTooLarge, "strmout: CONSTS.DBD Incorrect! (CONSTS.DBD" + kTooLarge}},
    {"FORM.DBD of 8 GiB", [](const Drawing& d) { d.Sparse("FORM.DBD", off_t{8} << 30); },
     {"pxf: D\\FORM.DBD is Too Large ... Not Read! (D\\FORM.DBD" + kTooLarge,
      "sizer: FORM.DBD Missing! (FORM.DBD" + kTooLarge,
      "plotgl: FORM.DBD Missing! (FORM.DBD" + kTooLarge, "strmout:  FORM.DBD Incorrect! (FORM.DBD" + kTooLarge}},
};

TEST(DrawingFiles, CutOrHugeTextFilesEndEveryProgramWithItsMessage) {
  for (const Case& c : kCases) {
    for (std::size_t i = 0; i < std::size(kTools); ++i) {
      const Tool& t = kTools[i];
      SCOPED_TRACE(std::string(c.what) + ", " + t.name);
      Drawing d;
      c.make(d);
      const testkit::RunResult r = RunTool(d, t);
      ASSERT_FALSE(r.timedOut);
      EXPECT_EQ(r.exitStatus, 1) << r.err;
      EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first[i]) << r.err;
      EXPECT_FALSE(testkit::Exists(d.dir / "D/OUT.CSF"));
    }
  }
}

// A plotter configuration of 1 GiB is refused unread, with the reason on
// standard error; the operator may name another.
TEST(DrawingFiles, AHugeConfigurationIsRefusedUnread) {
  Drawing d;
  d.Sparse("PLOT_1.PCF", off_t{1} << 30);
  const testkit::RunResult r = RunTool(d, kTools[2]);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 1) << r.err;
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "plotgl: PCF File Not Found ... Hit <enter> to Continue, <esc> to Exit! (PLOT_1.PCF" + kTooLarge);
}

}  // namespace
