/*
 * Raises run-time errors under trap tables and checks what follows: the action, the screen, the
 * waits and the exit status. Most tests raise the error inside RunProgram, RunStep or RunRetrying,
 * which pass it to the console's table; one calls the table directly to see the bare action. The
 * test device keeps a copy of the screen at each wait, and a box that is cleared afterwards can be
 * checked only there. Text expected on row 17 or 19 belongs to a box whose top row is 16 or 18.
 */
#include "console/trap_rules.h"

#include <gtest/gtest.h>

#include "console/error_trap.h"
#include "console/frame.h"
#include "tests/testkit/test_console.h"
#include "platform/files.h"
#include "tests/testkit/temp_dir.h"

namespace console {
namespace {

using testkit::TestConsole;
using testkit::MakeTestConsole;
using testkit::SeparatedFrame;
using testkit::PausingListFrame;

constexpr const char* kNotReady = "LP Not Ready ... Correct and Hit any Key!";

// The stream export tool's table, row for row.
std::vector<TrapRule> StreamExportRules() {
  // Order matters: the step rows for 53 stand before the plain 53 row, which would otherwise take
  // every step, and the 0 to 255 row comes last because it would take all the codes above it. So
  // 53 in step 2 gives the CELLS.DBD message, 53 in step 4 is abandoned quietly, and 61 ends the
  // program.
  return {
      OnCode(25).Show(TrapShow::kBoxThenKey, kNotReady, 15, 5, 16).Then(TrapAction::kRetry),
      OnCode(27).Show(TrapShow::kBoxThenKey, kNotReady, 15, 5, 16).Then(TrapAction::kRetry),
      OnCode(53).InStep(1).Show(TrapShow::kBoxThenExit, " FORM.DBD Missing!", 15, 4, 16),
      OnCode(53).InStep(2).Show(TrapShow::kBoxThenExit, "CELLS.DBD Missing!", 15, 4, 16),
      OnCode(53).InStep(3).Show(TrapShow::kBoxThenExit, "CONSTS.DBD Missing!", 15, 4, 16),
      OnCodes(75, 76).Show(TrapShow::kBoxThenExit, "Path is Incorrect!", 15, 4, 16),
      OnCode(53).Then(TrapAction::kAbandon),
      OnCodes(0, 255).Then(TrapAction::kEndProgram),
  };
}

TEST(TrapRules, AMissingStartFileShowsItsMessageAndEndsTheRunAfterTheExitPause) {
  testkit::TempDir dir;
  TestConsole t = MakeTestConsole(PausingListFrame(), MakeTrapTable(StreamExportRules()), /*batch=*/true);
  bool readConstants = false;
  const int status = RunProgram(*t, [&] {
    DrawScreenFrame(*t);
    ShowWorking(*t);
    // The folder is empty, so the read raises 53, and step 1 picks the FORM.DBD row among the
    // three that exit.
    RunStep(*t, 1, [&] { platform::ReadWholeFile(dir / "FORM.DBD"); });
    readConstants = true;
    return 0;
  });
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(readConstants);
  ASSERT_EQ(t.device->screensAtWait.size(), 1u);
  // The live screen is already cleared when RunProgram returns, so the box is checked on the copy
  // saved at the single wait.
  const platform::ScreenMemory& shown = t.device->screensAtWait[0];
  // 18 characters centred on 38 start at column 29 and take 24 columns.
  EXPECT_EQ(shown.RowBytes(17, 29, 52), " \xB3  FORM.DBD Missing! \xB3 ");
  // The frame's corners stand at columns 30 and 51, inside one blank column on each side (29 and
  // 52).
  EXPECT_EQ(shown.CharAt(16, 30), 218);
  EXPECT_EQ(shown.CharAt(18, 51), 217);
  EXPECT_EQ(shown.BackgroundAt(17, 40), 4);
  EXPECT_EQ(shown.RowBytes(25, 50, 80), "Paused ... Hit any Key to Exit ");
  // The exit pause, then the snapshot before the screen is cleared.
  EXPECT_EQ(t.device->snapshots.size(), 2u);
  EXPECT_EQ(t.device->restores, 1);
  EXPECT_EQ(t->screen.RowText(17), "");
}

TEST(TrapRules, RowsAreTestedInOrderWithTheirSteps) {
  TestConsole t = MakeTestConsole(PausingListFrame(), MakeTrapTable(StreamExportRules()));
  DrawScreenFrame(*t);
  bool failed = false;
  // 53 in a step with no message of its own: abandoned quietly.
  EXPECT_FALSE(RunStep(*t, failed, 4, [] { platform::ThrowRunTimeError(53); }));
  EXPECT_TRUE(failed);
  EXPECT_EQ(t.device->waits, 0);
  // Row 20 lies outside the box a message would have used, so an equal row 17 shows that none was
  // drawn.
  EXPECT_EQ(t->screen.RowText(17), t->screen.RowText(20));
}

TEST(TrapRules, APrinterFaultIsFramedRetriedAfterAKeyAndLeavesTheStatusBar) {
  TestConsole t = MakeTestConsole(PausingListFrame(), MakeTrapTable(StreamExportRules()));
  DrawScreenFrame(*t);
  ShowStatus(*t, "Working on C:\\OUT.CSF ... Hit <esc> to Abort ");
  int tries = 0;
  EXPECT_TRUE(RunRetrying(*t, [&] {
    // Code 25 on the first try, 27 on the second, success on the third: two waits for a key and
    // three tries.
    if (++tries <= 2) platform::ThrowRunTimeError(tries == 1 ? 25 : 27);
  }));
  EXPECT_EQ(tries, 3);
  ASSERT_EQ(t.device->screensAtWait.size(), 2u);
  for (const platform::ScreenMemory& shown : t.device->screensAtWait) {
    EXPECT_NE(shown.RowBytes(17).find(kNotReady), std::string::npos);
    EXPECT_EQ(shown.BackgroundAt(17, 40), 5);
    // The wait of kBoxThenKey writes no prompt, so the 45 characters set before the fault still
    // fill columns 36 to 80.
    EXPECT_EQ(shown.RowBytes(25, 36, 80), "Working on C:\\OUT.CSF ... Hit <esc> to Abort ");
  }
}

TEST(TrapRules, AWarningCanPauseClearAndAskForAnAbort) {
  const std::vector<TrapRule> rules = {
      OnCode(61).Show(TrapShow::kMessageWithPause, "Disk is Full!", 4, 7, 18).ThenClearFrom(16).ThenAbortRun(),
      OnCodes(75, 76).Show(TrapShow::kBoxOnly, "Path is Incorrect!", 15, 4, 18),
  };
  TestConsole t = MakeTestConsole(SeparatedFrame(), MakeTrapTable(rules));
  DrawScreenFrame(*t);
  // Taken before any box is drawn, as the pattern the cleared rows must match.
  const std::string emptyRow = t->screen.RowText(16);
  RunStep(*t, 0, [] { platform::ThrowRunTimeError(61); });
  EXPECT_TRUE(t->frame.abortRequested);
  ASSERT_EQ(t.device->screensAtWait.size(), 1u);
  EXPECT_NE(t.device->screensAtWait[0].RowBytes(19).find("Disk is Full!"), std::string::npos);
  for (int row = 16; row <= 23; ++row) EXPECT_EQ(t->screen.RowText(row), emptyRow) << row;

  // abortRequested is already set, yet this step runs and its error is shown: the flag alone does
  // not hold back RunStep. The count of waits stays at 1 because kBoxOnly does not pause, and its
  // box stays on the screen.
  RunStep(*t, 0, [] { platform::ThrowRunTimeError(76); });
  EXPECT_EQ(t.device->waits, 1);
  EXPECT_NE(t->screen.RowBytes(19).find("Path is Incorrect!"), std::string::npos);
}

// Rows for the program errors and for every code; a message made from the
// code when it is trapped; a hook that marks the run.
TEST(TrapRules, ProgramErrorRowsMadeMessagesAndHooks) {
  bool marked = false;
  std::string file = "A.PXF";
  // The lambdas hold `file` and `marked` by reference, so both must be declared before the rows,
  // and the table sees later changes to them.
  const std::vector<TrapRule> rules = {
      OnProgramErrors().Then(TrapAction::kEndProgram),
      OnCode(53).InStep(2),
      OnCode(53).Show(TrapShow::kBoxOnly, [&file](int) { return file + " is Missing!"; }, 4, 7, 18),
      OnCode(76).ThenCall([&marked] { marked = true; }).ThenAbortRun(),
      OnAnyCode().Show(TrapShow::kBoxOnly, [](int code) { return "Error " + std::to_string(code); }, 4, 7, 18),
  };
  // Codes 6, 25 and 49 lie below 50 and 51 is the internal error, so the first row takes them. In
  // step 2, 53 stops at the quiet row; in step 0 it goes on to the made message. 300 and 50 fall
  // through to the last row. No case raises 76, so `marked` must still be false after the loop.
  struct Case {
    int code, step;
    TrapAction action;
  } cases[] = {{6, 0, TrapAction::kEndProgram},  {25, 0, TrapAction::kEndProgram}, {49, 0, TrapAction::kEndProgram},
               {51, 0, TrapAction::kEndProgram}, {53, 2, TrapAction::kAbandon},    {53, 0, TrapAction::kAbandon},
               {300, 0, TrapAction::kAbandon},   {50, 0, TrapAction::kAbandon}};
  TestConsole t = MakeTestConsole(SeparatedFrame());
  const TrapTable table = MakeTrapTable(rules);
  for (const Case& c : cases) EXPECT_EQ(table(*t, platform::RunTimeError{c.code, {}}, c.step), c.action) << c.code;

  // The message is made when the error is trapped, with the file of that moment.
  file = "B.PXF";
  EXPECT_EQ(table(*t, platform::RunTimeError{53, {}}, 0), TrapAction::kAbandon);
  EXPECT_NE(t->screen.RowBytes(19).find("B.PXF is Missing!"), std::string::npos);
  EXPECT_EQ(table(*t, platform::RunTimeError{300, {}}, 0), TrapAction::kAbandon);
  EXPECT_NE(t->screen.RowBytes(19).find("Error 300"), std::string::npos);
  EXPECT_FALSE(marked);
  EXPECT_FALSE(t->frame.abortRequested);
  EXPECT_EQ(table(*t, platform::RunTimeError{76, {}}, 0), TrapAction::kAbandon);
  EXPECT_TRUE(marked);
  EXPECT_TRUE(t->frame.abortRequested);
  // Rows 1 and 2 both fit 53 in step 2 and both abandon, so only the row's address tells which was
  // chosen.
  EXPECT_EQ(FindTrapRule(rules, platform::RunTimeError{53, {}}, 2), &rules[1]);
}

// Code 61 reaches the closing 0 to 255 row, whose kEndProgram gives status 3 and puts the error's
// detail in brackets on standard error.
TEST(TrapRules, AnErrorNoRowTakesEndsTheProgram) {
  testkit::TempDir dir;
  testkit::WriteBytes(dir / "CELL.BPV", "old cell");
  const std::string before = testkit::ListFolder(dir.path());
  TestConsole t = MakeTestConsole(PausingListFrame(), MakeTrapTable(StreamExportRules()), /*batch=*/true);
  ::testing::internal::CaptureStderr();
  const int status = RunProgram(*t, [&] {
    platform::AtomicFileWriter writer(dir / "CELL.BPV");
    writer.Write("half a new cell");
    RunStep(*t, 0, [] { platform::ThrowRunTimeError(61, "CELL.BPV"); });
    writer.Commit();
    return 0;
  });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 3);
  EXPECT_EQ(err, "drav: Disk full (CELL.BPV)\ndrav: ended by a program error, 0 warnings\n");
  // Ending unwound the job: the unfinished replacement is gone, the old file whole.
  EXPECT_EQ(testkit::ListFolder(dir.path()), before);
  EXPECT_EQ(testkit::ReadBytes(dir / "CELL.BPV"), "old cell");
}

}  // namespace
}  // namespace console
