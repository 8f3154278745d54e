/*
 * Runs the trap table against single error codes and checks the action returned, the abort request
 * and the text on the screen at the pause. Each case pairs a code with the step it happened in,
 * because the same code can be handled differently by step.
 */
#include "strmin/trap_table.h"

#include <gtest/gtest.h>

#include "strmin/driver.h"
#include "tests/testkit/test_console.h"

namespace strmin {
namespace {

TEST(StrminTrapTable, RowsInOrder) {
  // Code 75 shows why row order matters: in the writing step it is passed back silently, elsewhere
  // it shows the path message and aborts. The row for the step has to stand before the general row
  // for 75 and 76, which would otherwise take both.
  struct Case {
    int code;
    int step;
    console::TrapAction action;
    const char* shown;  // the framed text, "" for none
    bool aborts;
  } cases[] = {
      {25, kStepOther, console::TrapAction::kRetry, "LP Not Ready ... Correct and Hit any Key!", false},
      {27, kStepWriting, console::TrapAction::kRetry, "LP Not Ready ... Correct and Hit any Key!", false},
      {75, kStepOther, console::TrapAction::kAbandon, "Path is Incorrect!", true},
      {76, kStepWriting, console::TrapAction::kAbandon, "Path is Incorrect!", true},
      {75, kStepWriting, console::TrapAction::kAbandon, "", false},  // a link: the caller names the file
      {53, kStepProbing, console::TrapAction::kAbandon, "", false},
      {60, kStepProbing, console::TrapAction::kAbandon, "", false},  // too long to be a PXF file
      {53, kStepOther, console::TrapAction::kAbandon, "", false},
      {61, kStepWriting, console::TrapAction::kAbandon, "", false},  // the caller names the file
      {70, kStepProbing, console::TrapAction::kAbandon, "", false},
      {6, kStepOther, console::TrapAction::kEndProgram, "", false},
      {49, kStepWriting, console::TrapAction::kEndProgram, "", false},
      {51, kStepOther, console::TrapAction::kEndProgram, "", false},
  };
  for (const Case& c : cases) {
    // A new console for each case keeps an abort request or a recorded wait from carrying over
    // into the next.
    testkit::TestConsole t = testkit::MakeTestConsole(StrminFrameChoices(), StrminTrapTable(), true);
    const console::TrapTable table = StrminTrapTable();
    EXPECT_EQ(table(*t, platform::RunTimeError{c.code, "X"}, c.step), c.action) << c.code;
    EXPECT_EQ(t->frame.abortRequested, c.aborts) << c.code;
    if (*c.shown) {
      // A shown message must pause exactly once, and the text is looked for in the screen as it
      // stood at that wait.
      ASSERT_EQ(t.device->seenAtWait.size(), 1u) << c.code;
      EXPECT_NE(t.device->seenAtWait[0].find(c.shown), std::string::npos) << c.code;
    } else {
      EXPECT_TRUE(t.device->seenAtWait.empty()) << c.code;
    }
  }
}

}  // namespace
}  // namespace strmin
