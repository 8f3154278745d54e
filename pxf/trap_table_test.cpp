/*
 * Feeds run-time error codes straight to the trap built from the tool's own table and checks the
 * outcome in three places. The test device gives the messages and key waits, the console's frame
 * tells whether an abort was asked for, and the run holds the path error flag. Each code gets a
 * fresh run and console, so no flag carries over from one to the next.
 */
#include "pxf/trap_table.h"

#include <gtest/gtest.h>

#include "tests/testkit/test_console.h"

namespace pxf {
namespace {

// Worked out from the device, which records no message kind: a message followed by a key wait is a
// warning, a message without one is the path box.
enum class Shown { kNothing, kWarning, kFatalBox };

// The real table on a test console: what the operator sees (a warning waits
// for a key, the path box does not), what standard error gets, and what the
// run is told.
TEST(TrapTable, CodesToMessagesAndEffects) {
  struct Case {
    int code;
    // The step decides between rows for the same code: 53 while deleting shows nothing, while 53
    // on opening names the missing file.
    int step;
    Shown shown;
    const char* message;
    bool abort;
    bool pathError;
  } cases[] = {
      {52, 0, Shown::kWarning, "An Attempt has been made to Access a File that is Not Open!", true, false},
      {53, kStepOpenForReading, Shown::kWarning, "SRC\\A.PXF is Missing!", false, false},
      {53, kStepDeleting, Shown::kNothing, "", false, false},
      {54, 0, Shown::kWarning, "An Attempt has been made to Operate on a File in the Wrong Mode!", true, false},
      {55, 0, Shown::kWarning, "An Attempt has been made to Open an Already Open File!", true, false},
      {57, 0, Shown::kWarning, "There is a Disk Reading Problem!", true, false},
      {61, 0, Shown::kWarning, "Disk is Full!", true, false},
      {62, 0, Shown::kWarning, "A File has been read Past the End!", true, false},
      {64, 0, Shown::kWarning, "There is an Incorrect Filename!", false, false},
      {67, 0, Shown::kWarning, "Directory is Full!", true, false},
      {68, 0, Shown::kWarning, "There is a Disk Hardware Problem!", true, false},
      {70, 0, Shown::kWarning, "There is a Disk Hardware Problem!", true, false},
      {71, 0, Shown::kWarning, "There is a Disk Hardware Problem!", true, false},
      {72, 0, Shown::kWarning, "There is a Disk Hardware Problem!", true, false},
      {75, 0, Shown::kFatalBox, "Path is Incorrect ... Conversion Aborted!", true, true},
      {76, 1, Shown::kFatalBox, "Path is Incorrect ... Conversion Aborted!", true, true},
      {58, 0, Shown::kWarning, "Unknown Error 58 Detected!!!", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The table refers to this run's file name and flag, so the run is declared before the console
    // and outlives it.
    PxfRun run;
    run.fileInHand = "SRC\\A.PXF";
    testkit::TestConsole t = testkit::MakeTestConsole({}, PxfTrapTable(run), /*batch=*/true);
    EXPECT_EQ(t->trap(*t, platform::RunTimeError{c.code, {}}, c.step), console::TrapAction::kAbandon);
    const int waits = t.device->waits;
    // The empty case has to be tested first, since no message and the path box both leave the wait
    // count at zero.
    const Shown shown = t.device->reports.empty() ? Shown::kNothing : waits > 0 ? Shown::kWarning : Shown::kFatalBox;
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(t.device->reports.empty() ? std::string() : t.device->reports.back(), c.message);
    EXPECT_EQ(t->frame.abortRequested, c.abort);
    EXPECT_EQ(run.pathError, c.pathError);
  }
  // Program errors end the program, unlike the codes above, which abandon only the step in hand.
  for (int code : {6, 7, 9, 49, 51}) {
    PxfRun run;
    testkit::TestConsole t = testkit::MakeTestConsole({}, PxfTrapTable(run), /*batch=*/true);
    EXPECT_EQ(t->trap(*t, platform::RunTimeError{code, {}}, 0), console::TrapAction::kEndProgram) << code;
  }
}

}  // namespace
}  // namespace pxf
