// Start and end of a run, and the endings after a program error or when a
// batch run has no one left to answer.
#include "console/console.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/program_ending.h"
#include "platform/cp437.h"
#include "platform/printer.h"
#include "platform/run_time_error.h"

namespace console {

namespace {

constexpr int kGreyPalette = 56;
constexpr int kBlueGreenPalette = 11;

// Colours 7 on 0 and a cleared screen, shown, then the terminal given back.
void ResetScreen(Console& c) {
  c.screen.SetColours(7, 0);
  c.screen.Clear();
  Present(c);
  c.device->Restore();
}

std::string DefaultSummary(int status) {
  switch (status) {
    case kExitCompleted: return "job completed";
    case kExitBadCommandLine: return "help shown for an incomplete command line";
    case kExitProgramError: return "ended by a program error";
    default: return "job ended with an error or an abort";
  }
}

// Every line to standard error goes through here. A notice repeated line
// after line (one per record of a big file, say) is written once, then once
// more with its count when something else follows.
void Report(Console& c, const std::string& line, bool notice = false) {
  if (notice && c.lastNotice == line) {
    ++c.heldRepeats;
    return;
  }
  if (c.heldRepeats > 0) {
    c.device->Report(c.lastNotice + " (" + std::to_string(c.heldRepeats) +
                     (c.heldRepeats == 1 ? " more time)" : " more times)"));
    c.heldRepeats = 0;
  }
  c.lastNotice = notice ? line : std::string();
  c.device->Report(line);
}

// The last line of every run; the screen has been given back.
void WriteSummary(Console& c, int status) {
  std::string line = c.summary.empty() ? DefaultSummary(status) : c.summary;
  line += ", " + std::to_string(c.noticeCount) + (c.noticeCount == 1 ? " warning" : " warnings");
  Report(c, line);
  for (const std::string& hint : c.hints) Report(c, hint);
}

std::string LostLogText(const std::string& why) {
  // Whether the job was cut short by it, the summary line says.
  return "the screen log on standard output could not be written (" + why + ")";
}

}  // namespace

void ReportNotice(Console& c, std::string_view text, std::string_view detail) {
  ++c.noticeCount;
  // On a terminal the screen shows it; standard error would tear the screen.
  if (!c.device->IsBatch()) return;
  // The text is screen text, names from the drawing's files included: as
  // the log shows it (code page 437 in UTF-8), so no byte of a file reaches
  // the reader's terminal as a control sequence. The detail is the host's
  // own words; only its control characters are replaced.
  std::string line;
  for (char ch : text) {
    const auto code = static_cast<unsigned char>(ch);
    line += code >= 32 && code < 127 ? std::string(1, ch) : platform::Cp437ToUtf8(code);
  }
  if (!detail.empty()) {
    line += " (";
    for (char ch : detail) line += static_cast<unsigned char>(ch) < 32 || ch == 127 ? '?' : ch;
    line += ")";
  }
  Report(c, line, true);
}

void SetRunSummary(Console& c, std::string words) { c.summary = std::move(words); }

void AddRunHint(Console& c, std::string line) {
  for (const std::string& h : c.hints) {
    if (h == line) return;
  }
  c.hints.push_back(std::move(line));
}

void RemoveRunHint(Console& c, std::string_view line) {
  std::erase_if(c.hints, [&](const std::string& h) { return h == line; });
}

void CheckScreenLog(Console& c) {
  if (c.device->LogFailure().empty()) return;
  // As if Esc had been pressed: the job winds down the way its abort does,
  // so a drawing is never left with cells its catalogue does not know.
  c.frame.abortRequested = true;
  c.exitFailure = true;
}

std::unique_ptr<Console> StartConsole(const FrameChoices& choices, TrapTable trap,
                                      std::unique_ptr<platform::ConsoleDevice> device) {
  if (!device) device = platform::OpenConsoleDevice();
  if (!device) return nullptr;  // the device has said why
  auto c = std::make_unique<Console>();
  c->device = std::move(device);
  c->choices = choices;
  c->trap = std::move(trap);
  c->versionText = std::string(kVersion);
  c->frame.messageRow = choices.messageRow;
  c->frame.listTopRow = choices.listTopRow;
  c->frame.listRow = choices.listTopRow;
  c->screen.SetPalette(6, kGreyPalette);
  if (choices.setsPalette9) c->screen.SetPalette(9, kBlueGreenPalette);
  c->screen.SetColours(7, 0);
  c->screen.Clear();
  Present(*c);
  return c;
}

void Present(Console& c) {
  EndBlink(c, false);
  c.presentedAt = c.device->Clock();
  c.presentedGeneration = c.screen.Generation();
  c.device->Present(c.screen);
}

void PresentIfChanged(Console& c) {
  if (c.screen.Generation() != c.presentedGeneration) Present(c);
}

int EndConsole(Console& c, int status) {
  if (!c.ended) {
    c.ended = true;
    c.device->Snapshot(c.screen);
    // The report's last lines reach the printer (or its pipe) only when it
    // is closed; a failure there is a failed run, not a silent loss.
    try {
      platform::PrinterClose();
    } catch (const platform::RunTimeError&) {
      c.exitFailure = true;
    }
    ResetScreen(c);
    const std::string why = c.device->LogFailure();
    if (!why.empty()) {
      Report(c, LostLogText(why));
      c.exitFailure = true;
    }
    WriteSummary(c, status == kExitCompleted && c.exitFailure ? kExitFailed : status);
  }
  return status == kExitCompleted && c.exitFailure ? kExitFailed : status;
}

void EndProgramWithError(Console& c, const platform::RunTimeError& error) {
  c.ended = true;
  c.device->Snapshot(c.screen);
  ResetScreen(c);
  std::string line = platform::RunTimeErrorText(error.code);
  if (!error.detail.empty()) line += " (" + error.detail + ")";
  Report(c, line);
  WriteSummary(c, kExitProgramError);
  LeaveProgram(c, kExitProgramError);
}

void EndRunWithoutOperator(Console& c, const std::string& message) {
  c.ended = true;
  c.device->Snapshot(c.screen);
  ResetScreen(c);
  Report(c, message);
  WriteSummary(c, kExitFailed);
  LeaveProgram(c, kExitFailed);
}

void EndRun(Console& c, int status) {
  LeaveProgram(c, EndConsole(c, status));
}

void LeaveProgram(Console& c, int status) {
  if (c.programDepth > 0) throw ProgramEnding{status};
  std::exit(status);
}

}  // namespace console
