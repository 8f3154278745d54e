#include "pxf/trap_table.h"

#include "console/frame.h"
#include "platform/run_time_error.h"
#include "pxf/messages.h"
#include "pxf/screen_rows.h"

namespace pxf {

namespace {

using console::OnCode;
using console::OnCodes;
using console::TrapAction;
using console::TrapRule;
using console::TrapShow;

// A warning: boxed, a key, the message panel cleared (as ShowWarning).
TrapRule Warning(TrapRule rule, console::TrapText text) {
  return rule.Show(TrapShow::kMessageWithPause, std::move(text), 4, 7, kMessageTopRow).ThenClearFrom(kMessagePanelRow);
}

TrapRule Warning(TrapRule rule, std::string_view text) {
  return Warning(std::move(rule), [message = std::string(text)](int) { return message; });
}

// A file or device fault that stops the job at its next check. The screen
// text names no file; standard error gets the file and the host's reason.
TrapRule Stopping(TrapRule rule, std::string_view text) {
  return Warning(std::move(rule), text).WithDetail().ThenAbortRun();
}

}  // namespace

void ShowWarning(console::Console& c, std::string_view text, std::string_view detail) {
  console::ShowBoxedMessage(c, text, 4, 7, kMessageTopRow, detail);
  console::ShowPausedContinue(c);
  console::ClearMessageArea(c, kMessagePanelRow);
}

void ShowFatalBox(console::Console& c, std::string_view text, std::string_view detail) {
  console::ShowBoxedMessage(c, text, 15, 4, kMessageTopRow, detail);
}

std::vector<TrapRule> TrapRows(const std::string& fileInHand, bool& pathError) {
  return {
      console::OnProgramErrors().Then(TrapAction::kEndProgram),
      Stopping(OnCode(platform::kBadFileNumber), kFileNotOpen),
      OnCode(platform::kFileNotFound).InStep(kStepDeleting),
      Warning(OnCode(platform::kFileNotFound), [&fileInHand](int) { return MissingFileText(fileInHand); }),
      Stopping(OnCode(platform::kBadFileMode), kWrongMode),
      Stopping(OnCode(platform::kFileAlreadyOpen), kAlreadyOpen),
      Stopping(OnCode(platform::kDeviceIoError), kDiskReading),
      Stopping(OnCode(platform::kDiskFull), kDiskFull),
      Stopping(OnCode(platform::kInputPastEnd), kReadPastEnd),
      Warning(OnCode(platform::kFileTooLarge), [&fileInHand](int) { return TooLargeText(fileInHand); })
          .WithDetail()
          .ThenAbortRun(),
      Warning(OnCode(platform::kBadFileName), kIncorrectFilename),
      Stopping(OnCode(platform::kTooManyFiles), kDirectoryFull),
      Stopping(OnCode(platform::kDeviceUnavailable), kDiskHardware),
      Stopping(OnCodes(platform::kPermissionDenied, platform::kDiskMediaError), kDiskHardware),
      // A link, FIFO, device or directory where a cell file belongs: that
      // file is left alone and named, and the run goes on without it.
      Warning(OnCode(platform::kPathFileAccessError).InStep(kStepOpenForReading),
              [&fileInHand](int) { return NotRegularReadText(fileInHand); }),
      Warning(OnCode(platform::kPathFileAccessError).InStep(kStepReplacing),
              [&fileInHand](int) { return NotReplacedText(fileInHand); }),
      // The screen cannot say which path; standard error can.
      OnCodes(platform::kPathFileAccessError, platform::kPathNotFound)
          .Show(TrapShow::kBoxOnly, std::string(kPathIncorrect), 15, 4, kMessageTopRow)
          .WithDetail()
          .ThenAbortRun()
          .ThenCall([&pathError] { pathError = true; }),
      Warning(console::OnAnyCode(), [](int code) { return UnknownErrorText(code); }),
  };
}

console::TrapTable PxfTrapTable(PxfRun& run) { return console::MakeTrapTable(TrapRows(run.fileInHand, run.pathError)); }

}  // namespace pxf
