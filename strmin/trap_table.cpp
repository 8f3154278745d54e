#include "strmin/trap_table.h"

#include "console/report_printer.h"
#include "console/trap_rules.h"
#include "platform/run_time_error.h"
#include "strmin/messages.h"

namespace strmin {

console::TrapTable StrminTrapTable() {
  using console::OnCode;
  using console::OnCodes;
  using console::TrapAction;
  using console::TrapShow;
  const std::string path = PathIncorrectMessage().text;
  return console::MakeTrapTable({
      OnCode(platform::kDeviceFault)
          .Show(TrapShow::kMessageWithPause, std::string(console::kPrinterNotReady), 15, kPrinterMessageBackground)
          .ThenClearFrom(19)
          .Then(TrapAction::kRetry),
      OnCode(platform::kOutOfPaper)
          .Show(TrapShow::kMessageWithPause, std::string(console::kPrinterNotReady), 15, kPrinterMessageBackground)
          .ThenClearFrom(19)
          .Then(TrapAction::kRetry),
      OnCode(platform::kPathFileAccessError)
          .Show(TrapShow::kMessageWithPause, path, 15, 4)
          .ThenClearFrom(19)
          .ThenAbortRun(),
      OnCode(platform::kPathNotFound).Show(TrapShow::kMessageWithPause, path, 15, 4).ThenClearFrom(19).ThenAbortRun(),
      OnCode(platform::kFileNotFound).InStep(kStepProbing),
      OnCodes(0, 49).Then(TrapAction::kEndProgram),
      // The internal error code lies among the file codes but is a program error.
      OnCode(platform::kInternalError).Then(TrapAction::kEndProgram),
      OnCodes(50, 255),
  });
}

}  // namespace strmin
