// The terminal device under tmux: the help screens and an Esc abort as an
// operator meets them. Skipped without tmux unless DRAV_REQUIRE_PEERS=1.
#include <gtest/gtest.h>

#include <filesystem>

#include "pxf/pxf_test_support.h"
#include "tests/testkit/tmux_pane.h"

namespace pxf {
namespace {

using namespace pxf::testing;

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testkit::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
  std::string Command(const std::string& args) const {
    return "cd " + dir.path() + " && env TERM=xterm-256color SOURCE_DATE_EPOCH=" + kEpoch + " " + DRAV_TOOL_PATH +
           " " + args;
  }
  testkit::TempDir dir;
};

TEST_F(TerminalTest, HelpScreensEachEndWithAnyKey) {
  testkit::TmuxPane t(Command(""), 100, 30);
  ASSERT_FALSE(t.WaitForAll({"This program converts cells between Internal form and PXF form.",
                             "Transportable DRAV Cell Converter  Version 3.5", "Paused ... Hit any key to Continue"})
                   .empty())
      << t.Capture();
  t.Keys("x");
  ASSERT_FALSE(t.WaitFor("When converting to PXF:").empty()) << t.Capture();
  t.Keys("F1");  // an extended key is one key
  ASSERT_FALSE(t.WaitFor("When converting from PXF:").empty()) << t.Capture();
  t.Keys("Enter");
  ASSERT_FALSE(t.WaitForAll({"Command line format:", "Paused ... Hit any key to Exit"}).empty()) << t.Capture();
  t.Keys("q");
  EXPECT_FALSE(t.WaitFor("EXIT=2").empty()) << t.Capture();
}

TEST_F(TerminalTest, EscAbortsAnExport) {
  std::filesystem::create_directories(dir / "SRC");
  std::filesystem::create_directories(dir / "DST");
  testkit::FixtureDrawing d;
  for (int i = 0; i < 60; ++i) d.cells.push_back({"C" + std::to_string(i), 1, {0, 0, 1, 1}, {{1, 0, 0, 1, 1}}, {}, {}, 0});
  d.WriteTo(dir / "SRC");
  // C30's geometry is missing: its message pauses the run half-way, where
  // the Esc is typed.
  std::filesystem::remove(dir / "SRC/C30.BPV");
  testkit::TmuxPane t(Command("{ SRC DST"), 100, 30);
  ASSERT_FALSE(t.WaitFor("Continue (y or n)? (n)").empty()) << t.Capture();
  t.Keys("y Enter");
  ASSERT_FALSE(t.WaitForAll({"Doing Conversions for C30", "Hit any Key to Continue"}).empty()) << t.Capture();
  // The first key ends the pause; the Esc waits for the next poll.
  t.Keys("x Escape");
  ASSERT_FALSE(t.WaitForAll({"Aborted ... Conversion may be Incomplete!", "Paused ... Hit any Key to Exit"}).empty())
      << t.Capture();
  t.Keys("z");
  ASSERT_FALSE(t.WaitFor("EXIT=1").empty()) << t.Capture();
  EXPECT_FALSE(testkit::Exists(dir / "DST/CELLS.REF"));
  const std::size_t written =
      static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir / "DST"), {}));
  EXPECT_GE(written, 1u);
  EXPECT_LT(written, 60u);
}

// Answers typed at the terminal while the screen log goes to a file: each
// question shows on standard error as it is asked, the answer after it.
TEST_F(TerminalTest, QuestionsShowOnStandardErrorWhenTheScreenGoesToAFile) {
  std::filesystem::create_directories(dir / "SRC");
  std::filesystem::create_directories(dir / "DST");
  testkit::FixtureDrawing d;
  d.cells.push_back({"C0", 1, {0, 0, 1, 1}, {{1, 0, 0, 1, 1}}, {}, {}, 0});
  d.WriteTo(dir / "SRC");
  testkit::TmuxPane t(Command("{ SRC DST > run.log"), 100, 30);
  ASSERT_FALSE(t.WaitFor("pxf: All Destination Cells will be Replaced ... Continue (y or n)? (n)").empty())
      << t.Capture();
  t.Keys("y Enter");
  const std::string after = t.WaitFor("EXIT=");
  ASSERT_FALSE(after.empty()) << t.Capture();
  EXPECT_NE(after.find("pxf: All Destination Cells will be Replaced ... Continue (y or n)? (n) y\n"), std::string::npos)
      << after;
  EXPECT_NE(after.find("EXIT=0"), std::string::npos) << after;
  EXPECT_TRUE(testkit::Exists(dir / "DST/C0.PXF"));
  // The log has the screens; the question's line on standard error is not among them.
  const std::string log = testkit::ReadBytes(dir / "run.log");
  EXPECT_NE(log.find("Continue (y or n)? (n) y"), std::string::npos);
  EXPECT_EQ(log.find("pxf: "), std::string::npos);
}

}  // namespace
}  // namespace pxf
