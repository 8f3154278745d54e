// The terminal device under tmux: the help screens and an Esc abort as an
// operator meets them. Skipped without tmux unless DRAV_REQUIRE_PEERS=1.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/testkit/pxf_test_support.h"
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
  // Each cell takes the quarter-second blink, so the run lasts long enough to be stopped.
  for (int i = 0; i < 60; ++i) d.cells.push_back({"C" + std::to_string(i), 1, {0, 0, 1, 1}, {{1, 0, 0, 1, 1}}, {}, {}, 0});
  d.WriteTo(dir / "SRC");
  testkit::TmuxPane t(Command("{ SRC DST"), 100, 30);
  ASSERT_FALSE(t.WaitFor("Continue (y or n)? (n)").empty()) << t.Capture();
  t.Keys("y Enter");
  ASSERT_FALSE(t.WaitFor("Doing Conversions for").empty()) << t.Capture();
  t.Keys("Escape");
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

}  // namespace
}  // namespace pxf
