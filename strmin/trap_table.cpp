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
      // A PXF file to be replaced that is a link or no regular file: the
      // writing step names it and the run goes on without it.
      OnCode(platform::kPathFileAccessError).InStep(kStepWriting),
      // The folder is there and the PXF name is a folder, a device or a
      // FIFO: no file is present, and writing it later names it.
      OnCode(platform::kPathFileAccessError).InStep(kStepProbing),
      OnCodes(platform::kPathFileAccessError, platform::kPathNotFound)
          .Show(TrapShow::kMessageWithPause, path, 15, 4)
          .WithDetail()
          .ThenClearFrom(19)
          .ThenAbortRun(),
      OnCode(platform::kFileNotFound).InStep(kStepProbing),
      // A file far longer than any PXF file: not one, so not present.
      OnCode(platform::kFileTooLarge).InStep(kStepProbing),
      console::OnProgramErrors().Then(TrapAction::kEndProgram),
      console::OnAnyCode(),
  });
}

}  // namespace strmin
