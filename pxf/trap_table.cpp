#include "pxf/trap_table.h"

#include "console/frame.h"
#include "platform/run_time_error.h"
#include "pxf/messages.h"

namespace pxf {

namespace {

constexpr int kMessageTopRow = 18;
constexpr int kMessagePanelRow = 16;

TrapDecision Warning(std::string message, bool abort) {
  TrapDecision d;
  d.kind = TrapMessageKind::kWarning;
  d.message = std::move(message);
  d.abort = abort;
  return d;
}

}  // namespace

void ShowWarning(console::Console& c, std::string_view text) {
  console::ShowBoxedMessage(c, text, 4, 7, kMessageTopRow);
  console::ShowPausedContinue(c);
  console::ClearMessageArea(c, kMessagePanelRow);
}

void ShowFatalBox(console::Console& c, std::string_view text, std::string_view detail) {
  console::ShowBoxedMessage(c, text, 15, 4, kMessageTopRow, detail);
}

TrapDecision DecideTrap(int code, int step, std::string_view fileName) {
  if (code < 50 || code == platform::kInternalError) {
    TrapDecision d;
    d.endProgram = true;
    return d;
  }
  switch (code) {
    case platform::kBadFileNumber: return Warning(std::string(kFileNotOpen), true);
    case platform::kFileNotFound:
      if (step == kStepDeleting) return {};
      return Warning(MissingFileText(fileName), false);
    case platform::kBadFileMode: return Warning(std::string(kWrongMode), true);
    case platform::kFileAlreadyOpen: return Warning(std::string(kAlreadyOpen), true);
    case platform::kDeviceIoError: return Warning(std::string(kDiskReading), true);
    case platform::kDiskFull: return Warning(std::string(kDiskFull), true);
    case platform::kInputPastEnd: return Warning(std::string(kReadPastEnd), true);
    case platform::kBadFileName: return Warning(std::string(kIncorrectFilename), false);
    case platform::kTooManyFiles: return Warning(std::string(kDirectoryFull), true);
    case platform::kDeviceUnavailable:
    case platform::kPermissionDenied:
    case platform::kDiskNotReady:
    case platform::kDiskMediaError: return Warning(std::string(kDiskHardware), true);
    case platform::kPathFileAccessError:
      // A link, FIFO, device or directory where a cell file belongs: that
      // file is left alone and named, and the run goes on without it.
      if (step == kStepOpenForReading) return Warning(NotRegularReadText(fileName), false);
      if (step == kStepReplacing) return Warning(NotReplacedText(fileName), false);
      [[fallthrough]];
    case platform::kPathNotFound: {
      TrapDecision d;
      d.kind = TrapMessageKind::kFatalBox;
      d.message = std::string(kPathIncorrect);
      d.abort = true;
      d.pathError = true;
      return d;
    }
    default: return Warning(UnknownErrorText(code), false);
  }
}

console::TrapTable MakeTrapTable(PxfRun& run) {
  return [&run](console::Console& c, const platform::RunTimeError& e, int step) {
    const TrapDecision d = DecideTrap(e.code, step, run.fileInHand);
    if (d.endProgram) return console::TrapAction::kEndProgram;
    if (d.kind == TrapMessageKind::kWarning) ShowWarning(c, d.message);
    // The screen cannot say which path; standard error can.
    if (d.kind == TrapMessageKind::kFatalBox) ShowFatalBox(c, d.message, d.pathError ? e.detail : std::string());
    if (d.abort) c.frame.abortRequested = true;
    if (d.pathError) run.pathError = true;
    return console::TrapAction::kAbandon;
  };
}

}  // namespace pxf
