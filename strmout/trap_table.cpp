#include "strmout/trap_table.h"

#include <string>

#include "console/report_printer.h"
#include "console/trap_rules.h"
#include "platform/run_time_error.h"
#include "strmout/messages.h"
#include "strmout/strmout_run.h"

namespace strmout {

namespace {

using console::OnCode;
using console::OnCodes;
using console::TrapAction;
using console::TrapShow;

constexpr int kTrapTopRow = 16;

console::TrapRule EndsRun(console::TrapRule rule, std::string_view text) {
  return rule.Show(TrapShow::kBoxThenExit, std::string(text), 15, 4, kTrapTopRow);
}

}  // namespace

console::TrapTable StrmoutTrapTable() {
  return console::MakeTrapTable({
      OnCode(25).Show(TrapShow::kBoxThenKey, std::string(console::kPrinterNotReady), 15, 5, kTrapTopRow)
          .Then(TrapAction::kRetry),
      OnCode(27).Show(TrapShow::kBoxThenKey, std::string(console::kPrinterNotReady), 15, 5, kTrapTopRow)
          .Then(TrapAction::kRetry),
      EndsRun(OnCode(53).InStep(kStepFormLimits), kFormMissing),
      EndsRun(OnCode(53).InStep(kStepCatalogue), kCatalogueMissing),
      EndsRun(OnCode(53).InStep(kStepConstants), kConstantsMissing),
      // Standard error gets the host's words: which path, and why.
      EndsRun(OnCodes(75, 76), kPathIncorrect).WithDetail(),
      OnCode(53).Then(TrapAction::kAbandon),
      console::OnProgramErrors().Then(TrapAction::kEndProgram),
      // A drawing file cut short or too large to be one: the drawing's
      // fault, not a program error.
      EndsRun(OnCodes(50, 255).InStep(kStepFormLimits), kFormIncorrect).WithDetail(),
      EndsRun(OnCodes(50, 255).InStep(kStepCatalogue), kCatalogueIncorrect).WithDetail(),
      EndsRun(OnCodes(50, 255).InStep(kStepConstants), kConstantsIncorrect).WithDetail(),
      // The stream file cannot be written (a full disk, no permission, a
      // device fault): the user's disk, not a program error. The old file
      // stays as it was.
      EndsRun(OnCode(platform::kDiskFull).InStep(kStepWriting), kDiskFull).WithDetail(),
      EndsRun(OnCodes(50, 255).InStep(kStepWriting), kStreamNotWritten).WithDetail(),
      OnCodes(0, 255).Then(TrapAction::kEndProgram),
  });
}

}  // namespace strmout
