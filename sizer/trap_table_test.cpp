/*
 * Calls the expander's trap table directly with made-up run-time errors and checks which codes
 * abandon a step and which end the program.
 */
#include "sizer/trap_table.h"

#include <gtest/gtest.h>

#include "sizer/driver.h"
#include "tests/testkit/test_console.h"

namespace sizer {
namespace {

TEST(SizerTrapTable, FileErrorsAbandonTheStepProgramErrorsEndTheProgram) {
  testkit::TestConsole t = testkit::MakeTestConsole(SizerFrameChoices(), SizerTrapTable());
  const console::TrapTable table = SizerTrapTable();
  struct Case {
    int code;
    console::TrapAction action;
  } cases[] = {{53, console::TrapAction::kAbandon},    {61, console::TrapAction::kAbandon},
               {76, console::TrapAction::kAbandon},    {50, console::TrapAction::kAbandon},
               {6, console::TrapAction::kEndProgram},  {7, console::TrapAction::kEndProgram},
               {25, console::TrapAction::kEndProgram}, {49, console::TrapAction::kEndProgram},
               {51, console::TrapAction::kEndProgram}};
  // 50 abandons while its neighbours 49 and 51 end the program, so the codes cannot be handled as
  // one unbroken range from 49 up.
  for (const Case& c : cases) {
    EXPECT_EQ(table(*t, platform::RunTimeError{c.code, {}}, 0), c.action) << c.code;
  }
  // Nothing is shown: the cell loop says which cell was skipped and why.
  EXPECT_EQ(t.device->waits, 0);
}

}  // namespace
}  // namespace sizer
