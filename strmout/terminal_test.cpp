// The stream export on a real terminal under tmux, as an operator meets it:
// the frame, the dialogue answered, Esc between cells, Ctrl-C at
// a question, and the terminal given back each time. Skipped without tmux
// unless DRAV_REQUIRE_PEERS=1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/stream_records.h"
#include "tests/testkit/temp_dir.h"
#include "tests/testkit/tmux_pane.h"

namespace {

const std::string kStrmout = DRAV_TOOL_PATH;

using testkit::PanelRow;
using testkit::Shade;

bool Has(const std::string& haystack, const std::string& needle) { return haystack.find(needle) != std::string::npos; }

class StrmoutTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testkit::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    testkit::FixtureDrawing d;
    testkit::FixtureCell a, b;
    a.name = "A";
    a.boxes = {{1, 0, 0, 0, 5}};  // degenerate: a message, so a pause after A
    b.name = "B";
    b.boxes = {{1, 0, 0, 2, 2}};
    d.cells = {a, b};
    d.WriteTo(dir.path());
  }

  // The program in an 80 x 25 pane; afterwards the pane shows its status
  // and whether the terminal reads lines and echoes again, then TTY-END.
  std::string Command() const {
    return testkit::RunThenShowTerminal(dir.path(),
                                        "env TERM=xterm-256color LC_ALL=C.UTF-8 SOURCE_DATE_EPOCH=0 " + kStrmout);
  }

  testkit::TempDir dir;
};

TEST_F(StrmoutTerminal, TheDialogueAnsweredAndEscAfterTheFirstCell) {
  testkit::TmuxPane pane(Command(), 80, 25);
  // The question and the frame's last rows below it: the screen comes in
  // several writes.
  const std::string first = pane.WaitUntil([](const std::string& shown) {
    const std::vector<std::string> rows = testkit::PaneRows(shown);
    return Has(shown, "Name of CALMA Drawing to be Made? ") && rows.size() >= 25 && rows[23] == Shade(80);
  });
  ASSERT_FALSE(first.empty()) << pane.Capture();
  const std::vector<std::string> rows = testkit::PaneRows(first);
  ASSERT_GE(rows.size(), 25u) << first;
  EXPECT_EQ(rows[0], std::string(11, ' ') + "*** DRAV to CALMA Stream Format Converter  Version 3.5 ***");
  EXPECT_EQ(rows[1], Shade(80));
  EXPECT_EQ(rows[4], PanelRow("  Configured for:"));
  EXPECT_EQ(rows[7], PanelRow("  Name of CALMA Drawing to be Made?"));
  EXPECT_EQ(rows[23], Shade(80));

  // Name, folder, stream file; the units, layer and datatype screens keep
  // their defaults; all cells; no report; pause for messages.
  pane.Keys("chip Enter");
  ASSERT_FALSE(pane.WaitFor("of DRAV Cell Collection ?").empty()) << pane.Capture();
  pane.Keys("Enter");
  ASSERT_FALSE(pane.WaitFor("(Omit \".CSF\")?").empty()) << pane.Capture();
  pane.Keys("out Enter");
  ASSERT_FALSE(pane.WaitFor("for CADENCE (y or n) (y)?").empty()) << pane.Capture();
  pane.Keys("Enter");
  ASSERT_FALSE(pane.WaitFor("DRAV Units per Scale Unit").empty()) << pane.Capture();
  pane.Keys("Enter");
  ASSERT_FALSE(pane.WaitFor("(<enter> for None)").empty()) << pane.Capture();
  pane.Keys("Enter");
  ASSERT_FALSE(pane.WaitFor("(<enter> for 0)").empty()) << pane.Capture();
  pane.Keys("Enter");
  ASSERT_FALSE(pane.WaitFor("Cell ?").empty()) << pane.Capture();
  pane.Keys("Enter");
  ASSERT_FALSE(pane.WaitFor("Print Report on Line Printer (y or n) (n)?").empty()) << pane.Capture();
  pane.Keys("Enter");
  ASSERT_FALSE(pane.WaitFor("Pause for Messages (y or n) (y)?").empty()) << pane.Capture();
  pane.Keys("Enter");

  const std::string paused =
      pane.WaitForAll({"Paused ... Hit any Key to Continue", "Degenerate Box at: X= 0 , Y= 0 , L= 1"});
  ASSERT_FALSE(paused.empty()) << pane.Capture();
  EXPECT_TRUE(Has(paused, "Degenerate Box at: X= 0 , Y= 0 , L= 1")) << paused;
  // The first key ends the pause; the second is the Esc seen before the
  // next cell.
  pane.Keys("Escape Escape");
  const std::string ending =
      pane.WaitForAll({"Paused ... Hit any Key to Exit", "Aborted with 2048 bytes in CSF File!"});
  ASSERT_FALSE(ending.empty()) << pane.Capture();
  EXPECT_TRUE(Has(ending, "Aborted with 2048 bytes in CSF File!")) << ending;
  pane.Keys("x");
  const std::string after = pane.WaitFor("TTY-END");
  ASSERT_FALSE(after.empty()) << pane.Capture();
  EXPECT_TRUE(Has(after, "EXIT=1\n")) << after;
  EXPECT_TRUE(Has(after, "icanon echo")) << after;
  EXPECT_TRUE(Has(after, "strmout: aborted, 1 structure written to OUT.CSF (2048 bytes) from .")) << after;
  // The screen is given back: the program's frame is gone from the pane.
  EXPECT_FALSE(Has(after, "Counter")) << after;
  std::vector<std::string> names;
  for (const testkit::StreamRecord& r : testkit::SplitStreamRecords(testkit::ReadBytes(dir / "OUT.CSF")))
    if (r.type == testkit::gds::STRNAME) names.push_back(r.Text());
  EXPECT_EQ(names, std::vector<std::string>{"A"});
}

TEST_F(StrmoutTerminal, CtrlCAtAQuestionEndsTheRunAndGivesTheTerminalBack) {
  testkit::WriteBytes(dir / "OUT.CSF", "an earlier run");
  testkit::TmuxPane pane(Command(), 80, 25);
  ASSERT_FALSE(pane.WaitFor("Name of CALMA Drawing to be Made? ").empty()) << pane.Capture();
  pane.Keys("chip Enter");
  ASSERT_FALSE(pane.WaitFor("of DRAV Cell Collection ?").empty()) << pane.Capture();
  pane.Keys("C-c");
  // No answer is taken: the run ends as its Esc ends it, with the exit pause.
  ASSERT_FALSE(pane.WaitFor("Paused ... Hit any Key to Exit").empty()) << pane.Capture();
  pane.Keys("x");
  const std::string after = pane.WaitFor("TTY-END");
  ASSERT_FALSE(after.empty()) << pane.Capture();
  EXPECT_TRUE(Has(after, "EXIT=1\n")) << after;
  EXPECT_TRUE(Has(after, "icanon echo")) << after;
  EXPECT_TRUE(Has(after, "strmout: aborted, no stream file written, 0 warnings")) << after;
  EXPECT_FALSE(Has(after, "Configured for:")) << after;
  EXPECT_EQ(testkit::ReadBytes(dir / "OUT.CSF"), "an earlier run");
}

}  // namespace
