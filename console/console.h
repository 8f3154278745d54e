#pragma once
// One console per run: screen memory, the device that shows it, the frame
// state, the tool's frame choices and trap table, and the exit status.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/frame_choices.h"
#include "platform/console_device.h"
#include "platform/run_time_error.h"
#include "platform/screen_memory.h"

namespace console {

struct Console;

enum class TrapAction { kRetry, kAbandon, kEndProgram };

// A tool's trap table: shows its message for the error raised in step
// `step` and says what happens next. Data the tool plugs in.
using TrapTable = std::function<TrapAction(Console&, const platform::RunTimeError&, int step)>;

// Exit statuses of every tool.
enum ExitStatus : int {
  kExitCompleted = 0,       // job completed, or the operator declined to go on
  kExitFailed = 1,          // ended with an error, an abort or Esc
  kExitBadCommandLine = 2,  // help shown for an unusable command line
  kExitProgramError = 3,
};

// The version every tool shows in its banner and answers to --version.
inline constexpr std::string_view kVersion = "3.5";

struct FrameState {
  int panelBackground = 6;
  std::uint8_t runMarker = 1;
  std::string statusText;
  std::string messageText;
  int messageForeground = 15;
  int messageBackground = 4;
  int messageRow = 20;
  int listTopRow = 13;
  int listRow = 13;
  // The run's one abort flag (Esc, a signal, a lost screen log, a trap
  // row): the programs read it here and keep none of their own.
  bool abortRequested = false;
};

struct Console {
  platform::ScreenMemory screen;
  std::unique_ptr<platform::ConsoleDevice> device;
  FrameChoices choices;
  FrameState frame;
  TrapTable trap;
  int currentStep = 0;          // step number of the innermost running step
  bool printing = false;        // the operator chose a printer report
  bool exitFailure = false;     // something made the run fail (printer off, ...)
  bool inputEnded = false;      // batch: standard input has ended
  std::string versionText = std::string(kVersion);
  int stepDepth = 0;            // steps running now (nested steps count each)
  bool ended = false;           // EndConsole has run
  int programDepth = 0;         // RunProgram is running the job
  std::uint64_t presentedGeneration = ~std::uint64_t{0};  // screen last shown
  // What the run tells standard error (ReportNotice, SetRunSummary).
  int noticeCount = 0;
  std::string lastNotice;  // the line last written there
  int heldRepeats = 0;     // the same line again since, not yet written
  std::string summary;
  std::vector<std::string> hints;  // AddRunHint: after the summary line
  // The run marker's blink on a terminal (BlinkMarker): the finished marker
  // shows until blinkEndsAt, and the next blink no sooner than
  // blinkRestsUntil, so that a fast run still blinks to the eye.
  bool blinkShowing = false;
  double blinkEndsAt = 0;
  double blinkRestsUntil = 0;
  double presentedAt = -1;  // device clock when the screen was last shown
  // The tool's own ending after Esc (its abort line and exit pause). A
  // signal that cuts a question short in batch mode ends the run through it,
  // status 1; without one the run just ends with that status.
  std::function<void(Console&)> escEnding;
};

// Start-up of every tool: cleared screen, palette (6 -> 56, 9 -> 11 unless
// the tool does not), the trap installed, version kVersion. The device is the
// one given, or the terminal / batch device chosen from the standard streams.
// Returns nothing (after a plain message) when the terminal is too small.
std::unique_ptr<Console> StartConsole(const FrameChoices& choices, TrapTable trap,
                                      std::unique_ptr<platform::ConsoleDevice> device = nullptr);

// Shows screen memory on the device now.
void Present(Console& c);
// The same, only when screen memory changed since it was last shown (the
// polls between units of work).
void PresentIfChanged(Console& c);

// Puts the run marker back after BlinkMarker: once its quarter second is up,
// or at once with `now` (before the run waits for the operator). Present
// and PollKeys call it; nothing waits for the blink.
void EndBlink(Console& c, bool now);

// The end of every run: a batch snapshot, colours 7 on 0, cleared screen,
// the terminal restored, the printer closed, the summary line written.
// Returns the exit status to leave: `status`, or 1 when something failed
// along the way (or the log was lost) and status was 0. A second call only
// computes the status again.
int EndConsole(Console& c, int status);

// Ends the program at once after a program error: screen reset, terminal
// restored, one line on standard error, exit status 3 (inside RunProgram the
// job is unwound first and RunProgram returns 3).
[[noreturn]] void EndProgramWithError(Console& c, const platform::RunTimeError& error);

// Batch: a question that would be asked again after standard input ended ends
// the run: terminal restored, `message` on standard error, exit status 1
// (unwound to RunProgram as above).
[[noreturn]] void EndRunWithoutOperator(Console& c, const std::string& message);

// Batch: a write of the screen log to standard output failed (a full
// device, a reader that went away). Nothing the run says can reach its
// reader any more, so the run ends as an abort: abortRequested is set as Esc
// sets it, the job winds down its own way, and the end of the run says why
// in one line on standard error, exit status 1. Called after every wait and
// answer, where the log is written.
void CheckScreenLog(Console& c);

// Ends the run at once from anywhere in the job (the "end" of a tool after
// its message and exit pause): EndConsole with `status`, then the program
// leaves with the status EndConsole gives.
[[noreturn]] void EndRun(Console& c, int status);

// A message the run shows: every boxed message (ShowBoxedMessage reports
// its own) and each warning line a tool writes on the screen itself. In
// batch mode it also goes to standard error at once as "tool: text", with
// " (detail)" when a detail is given (the path a path error is about, which
// the screen text cannot name). Each one counts as a warning in the summary.
void ReportNotice(Console& c, std::string_view text, std::string_view detail = {});

// The tool's words for the line that ends every run on standard error:
// what was done, how many cells or files, where ("3 cells exported from
// DRAWING to EXPORT"). The console adds ", N warnings" and writes it when the
// run ends (on a terminal once the screen is given back). Set it as the job
// moves on; the last words stand. Without words the line says how the run
// ended.
void SetRunSummary(Console& c, std::string words);

// A line for standard error after the summary line, on a terminal too once
// the screen is given back: how to go on ("to start a new drawing, copy
// ..."). It is no warning and is said once, however often it is added.
void AddRunHint(Console& c, std::string line);
// Takes a hint back that no longer applies (the file was found after all).
void RemoveRunHint(Console& c, std::string_view line);

// Runs a tool's whole job and ends the console with the status it returns
// (EndConsole; nothing more happens when the job ended it already). A program
// error escaping the job (out of memory, a broken invariant, an error raised
// outside any step) ends the program through the trap's ending.
int RunProgram(Console& c, const std::function<int()>& job);

}  // namespace console
