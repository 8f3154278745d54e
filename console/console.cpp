// Start and end of a run, and the endings after a program error or when a
// batch run has no one left to answer.
#include "console/console.h"

#include <cstdio>
#include <cstdlib>

#include "console/program_ending.h"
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

void ReportOnStandardError(const std::string& line) {
  std::fflush(stdout);
  std::fputs(line.c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace

std::unique_ptr<Console> StartConsole(const FrameChoices& choices, TrapTable trap,
                                      std::unique_ptr<platform::ConsoleDevice> device) {
  if (!device) device = platform::OpenConsoleDevice();
  if (!device) return nullptr;  // the device has said why
  auto c = std::make_unique<Console>();
  c->device = std::move(device);
  c->choices = choices;
  c->trap = std::move(trap);
  c->versionText = "3.5";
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
  }
  return status == kExitCompleted && c.exitFailure ? kExitFailed : status;
}

void EndProgramWithError(Console& c, const platform::RunTimeError& error) {
  c.ended = true;
  c.device->Snapshot(c.screen);
  ResetScreen(c);
  std::string line = platform::RunTimeErrorText(error.code);
  if (!error.detail.empty()) line += " (" + error.detail + ")";
  ReportOnStandardError(line);
  LeaveProgram(c, kExitProgramError);
}

void EndRunWithoutOperator(Console& c, const std::string& message) {
  c.ended = true;
  c.device->Snapshot(c.screen);
  ResetScreen(c);
  ReportOnStandardError(message);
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
