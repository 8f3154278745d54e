#include "strmout/trap_table.h"

#include <gtest/gtest.h>

#include "console/error_trap.h"
#include "strmout/driver.h"
#include "strmout/strmout_run.h"
#include "tests/testkit/test_console.h"

namespace strmout {
namespace {

// Each code raised in a step of the export, through the real table: what
// the run shows and how it goes on (0: the step abandoned and the job went
// on, 1: the run ended after its message, 3: a program error ended it).
TEST(StrmoutTrapTable, RowsInOrder) {
  struct Case {
    int code;
    int step;
    int status;
    const char* shown;  // the framed text, "" for none
  } cases[] = {
      {25, kStepWriting, 0, "LP Not Ready ... Correct and Hit any Key!"},
      {27, kStepOther, 0, "LP Not Ready ... Correct and Hit any Key!"},
      // A cell's file not read whole: the export names it from the outcome,
      // even where the file is no regular one.
      {62, kStepCellFile, 0, ""},
      {75, kStepCellFile, 0, ""},
      {51, kStepCellFile, 3, ""},
      {76, kStepOther, 1, "Path is Incorrect!"},
      {75, kStepConstants, 1, "Path is Incorrect!"},
      // A drawing file missing is said where it is read.
      {53, kStepFormLimits, 0, ""},
      {53, kStepCatalogue, 0, ""},
      {53, kStepOther, 0, ""},
      {62, kStepFormLimits, 1, " FORM.DBD Incorrect!"},
      {60, kStepCatalogue, 1, "CELLS.DBD Incorrect!"},
      {62, kStepConstants, 1, "CONSTS.DBD Incorrect!"},
      {61, kStepWriting, 1, "Disk is Full!"},
      {70, kStepWriting, 1, "CSF File Could not be Written!"},
      {62, kStepOther, 3, ""},
      {7, kStepWriting, 3, ""},
      {6, kStepFormLimits, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " in step " << c.step);
    testkit::TestConsole t = testkit::MakeTestConsole(StrmoutFrameChoices(), StrmoutTrapTable(), true);
    const int status = console::RunProgram(*t, [&] {
      console::RunStep(*t, c.step, [&] { platform::ThrowRunTimeError(c.code, "X"); });
      return console::kExitCompleted;
    });
    EXPECT_EQ(status, c.status);
    std::string seen;
    for (const std::string& screen : t.device->seenAtWait) seen += screen;
    if (*c.shown) {
      EXPECT_NE(seen.find(c.shown), std::string::npos) << seen;
    } else {
      EXPECT_TRUE(t.device->seenAtWait.empty()) << seen;
    }
  }
}

}  // namespace
}  // namespace strmout
