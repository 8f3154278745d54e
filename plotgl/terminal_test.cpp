// The plotter on a real terminal under tmux, as an operator meets it: the
// frame, a question answered, Esc at a wait and Ctrl-C at a question, and
// the terminal given back each time. Skipped without tmux unless
// DRAV_REQUIRE_PEERS=1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plotgl/plot_config.h"
#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/temp_dir.h"
#include "tests/testkit/tmux_pane.h"

namespace plotgl {
namespace {

const std::string kPlotgl = DRAV_TOOL_PATH;

using testkit::PanelRow;
using testkit::Shade;

class PlotterTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testkit::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    testkit::FixtureDrawing d;
    d.consts = "3.50\r\n 1 \r\nmil\r\nrbgmycwo\r\n";
    testkit::FixtureCell a;
    a.name = "CELLA";
    a.outline = {0, 0, 1000, 500};
    a.boxes = {{1, 0, 0, 100, 50}};
    d.cells = {a};
    d.WriteTo(dir.path());
    PlotConfig file;
    file.outputKind = "F";
    testkit::WriteBytes(dir / "PLOT_1.PCF", FormatPlotConfig(file));
  }

  // The program in an 80 x 25 pane; afterwards the pane shows its status
  // and whether the terminal reads lines and echoes again, then TTY-END.
  std::string Command(const std::string& args) const {
    return testkit::RunThenShowTerminal(dir.path(), "env TERM=xterm-256color LC_ALL=C.UTF-8 " + kPlotgl + " " + args);
  }

  testkit::TempDir dir;
};

TEST_F(PlotterTerminal, TheFrameAQuestionAnsweredAndEscAtTheMissingConfiguration) {
  testkit::TmuxPane pane(Command(""), 80, 25);
  // The question and the frame's rows below it: the screen comes in several
  // writes.
  const std::string first = pane.WaitUntil([](const std::string& shown) {
    const std::vector<std::string> rows = testkit::PaneRows(shown);
    return shown.find("Configure  (y or n) (n)? ") != std::string::npos && rows.size() >= 25 &&
           rows[16] == Shade(35) + " Messages " + Shade(35) && rows[23] == Shade(80);
  });
  ASSERT_FALSE(first.empty()) << pane.Capture();
  const std::vector<std::string> rows = testkit::PaneRows(first);
  ASSERT_GE(rows.size(), 25u) << first;
  EXPECT_EQ(rows[0], std::string(19, ' ') + "*** DRAV to HP-GL Plotter  Version 3.5 ***");
  EXPECT_EQ(rows[1], Shade(80));
  EXPECT_EQ(rows[2], Shade(34) + " Plot Setup " + Shade(34));
  EXPECT_EQ(rows[3], PanelRow(""));
  EXPECT_EQ(rows[4], PanelRow("  Configure  (y or n) (n)? "));
  EXPECT_EQ(rows[16], Shade(35) + " Messages " + Shade(35));
  EXPECT_EQ(rows[23], Shade(80));

  pane.Keys("n Enter");
  ASSERT_FALSE(pane.WaitFor("Cellname").empty()) << pane.Capture();
  pane.Keys("cella Enter");
  const std::string asked = pane.WaitFor("Configuration File (PLOT_1)? ");
  ASSERT_FALSE(asked.empty()) << pane.Capture();
  pane.Keys("NONE Enter");
  const std::string notFound = pane.WaitFor("PCF File Not Found");
  ASSERT_FALSE(notFound.empty()) << pane.Capture();
  EXPECT_NE(notFound.find("Configuration File (PLOT_1)? NONE"), std::string::npos) << notFound;

  pane.Keys("Escape");
  const std::string ending = pane.WaitForAll({"Paused ... Hit any Key to Exit", "*** Finished ***"});
  ASSERT_FALSE(ending.empty()) << pane.Capture();
  pane.Keys("x");
  const std::string after = pane.WaitFor("TTY-END");
  ASSERT_FALSE(after.empty()) << pane.Capture();
  EXPECT_NE(after.find("EXIT=1\n"), std::string::npos) << after;
  EXPECT_NE(after.find("icanon echo"), std::string::npos) << after;
  // The screen is given back: the program's frame is gone from the pane.
  EXPECT_EQ(after.find("Plot Setup"), std::string::npos) << after;
  EXPECT_FALSE(testkit::Exists(dir / "CELLA.PGL"));
}

// Ctrl-C at a question is no answer: the run ends as Esc ends it, with the
// exit pause; a second Ctrl-C there ends it at once.
TEST_F(PlotterTerminal, CtrlCAtAQuestionEndsTheRunAndGivesTheTerminalBack) {
  for (const char* second : {"x", "C-c"}) {
    testkit::TmuxPane pane(Command("CELLA"), 80, 25);
    ASSERT_FALSE(pane.WaitFor("Configuration File (PLOT_1)? ").empty()) << pane.Capture();
    pane.Keys("C-c");
    ASSERT_FALSE(pane.WaitForAll({"*** Finished ***", "Paused ... Hit any Key to Exit"}).empty()) << pane.Capture();
    pane.Keys(second);
    const std::string after = pane.WaitFor("TTY-END");
    ASSERT_FALSE(after.empty()) << pane.Capture();
    EXPECT_NE(after.find("EXIT=1\n"), std::string::npos) << after;
    EXPECT_NE(after.find("icanon echo"), std::string::npos) << after;
    EXPECT_NE(after.find(std::string(second) == "x" ? "plotgl: nothing plotted, 0 warnings"
                                                    : "plotgl: interrupted (SIGINT)"),
              std::string::npos)
        << after;
    EXPECT_FALSE(testkit::Exists(dir / "CELLA.PGL"));
  }
}

TEST_F(PlotterTerminal, AnsweredQuestionsPlotTheCell) {
  testkit::TmuxPane pane(Command("CELLA"), 80, 25);
  ASSERT_FALSE(pane.WaitFor("Configuration File (PLOT_1)? ").empty()) << pane.Capture();
  pane.Keys("Enter");
  ASSERT_FALSE(pane.WaitFor("omit .PGL)").empty()) << pane.Capture();
  pane.Keys("Enter");
  ASSERT_FALSE(pane.WaitFor("Plotter or Disk Ready? (y or n) (n)? ").empty()) << pane.Capture();
  pane.Keys("y Enter");
  ASSERT_FALSE(pane.WaitFor("Paused ... Hit any Key to Exit").empty()) << pane.Capture();
  pane.Keys("Space");
  const std::string after = pane.WaitFor("TTY-END");
  ASSERT_FALSE(after.empty()) << pane.Capture();
  EXPECT_NE(after.find("EXIT=0\n"), std::string::npos) << after;
  EXPECT_NE(after.find("icanon echo"), std::string::npos) << after;
  EXPECT_TRUE(testkit::ReadBytes(dir / "CELLA.PGL").starts_with("IN;\r\n"));
}

}  // namespace
}  // namespace plotgl
