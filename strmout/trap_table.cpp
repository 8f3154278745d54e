#include "strmout/trap_table.h"

#include <string>

#include "console/report_printer.h"
#include "console/trap_rules.h"
#include "platform/run_time_error.h"
#include "strmout/messages.h"
#include "strmout/strmout_run.h"

namespace strmout {

namespace {

using console::OnAnyCode;
using console::OnCode;
using console::OnCodes;
using console::OnFileErrors;
using console::OnProgramErrors;
using console::TrapAction;
using console::TrapShow;

constexpr int kTrapTopRow = 16;

console::TrapRule EndsRun(console::TrapRule rule, std::string_view text) {
  return rule.Show(TrapShow::kBoxThenExit, std::string(text), 15, 4, kTrapTopRow);
}

// The printer is not ready: its message, a key, and the line is tried again.
console::TrapRule RetriesPrinter(console::TrapRule rule) {
  return rule.Show(TrapShow::kBoxThenKey, std::string(console::kPrinterNotReady), 15, 5, kTrapTopRow)
      .Then(TrapAction::kRetry);
}

}  // namespace

console::TrapTable StrmoutTrapTable() {
  return console::MakeTrapTable({
      RetriesPrinter(OnCode(platform::kDeviceFault)),
      RetriesPrinter(OnCode(platform::kOutOfPaper)),
      // A cell's file that cannot be read whole (cut short, no regular file,
      // unreadable): the drawing's fault, which the export names among its
      // checks from the step's outcome.
      OnFileErrors().InStep(kStepCellFile).Then(TrapAction::kAbandon),
      // Standard error gets the host's words: which path, and why.
      EndsRun(OnCodes(platform::kPathFileAccessError, platform::kPathNotFound), kPathIncorrect).WithDetail(),
      // A drawing file missing is said where it is read.
      OnCode(platform::kFileNotFound).Then(TrapAction::kAbandon),
      OnProgramErrors().Then(TrapAction::kEndProgram),
      // A drawing file cut short or too large to be one: the drawing's
      // fault, not a program error.
      EndsRun(OnFileErrors().InStep(kStepFormLimits), kFormIncorrect).WithDetail(),
      EndsRun(OnFileErrors().InStep(kStepCatalogue), kCatalogueIncorrect).WithDetail(),
      EndsRun(OnFileErrors().InStep(kStepConstants), kConstantsIncorrect).WithDetail(),
      // The stream file cannot be written (a full disk, no permission, a
      // device fault): the user's disk, not a program error. The old file
      // stays as it was.
      EndsRun(OnCode(platform::kDiskFull).InStep(kStepWriting), kDiskFull).WithDetail(),
      EndsRun(OnFileErrors().InStep(kStepWriting), kStreamNotWritten).WithDetail(),
      OnAnyCode().Then(TrapAction::kEndProgram),
  });
}

}  // namespace strmout
