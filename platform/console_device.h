#pragma once
// The console seam: the one interface with several implementations.
// A device shows screen memory and delivers keys and typed lines; it never
// draws anything of its own.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/screen_memory.h"

namespace platform {

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  // True when there is no operator (standard input or output not a terminal).
  virtual bool IsBatch() const = 0;

  // Brings the display up to date with screen memory.
  virtual void Present(const ScreenMemory& screen) = 0;

  // True when a poll between units of work is to look at the keyboard and
  // the screen now. A terminal says so at most every few milliseconds (the
  // answer costs a load of memory), a batch device while a signal's Esc
  // waits (it has no screen to show), other devices every time.
  virtual bool PollDue() { return true; }

  // Non-blocking read of one key; nothing when no key is waiting. In batch
  // mode SIGINT or SIGTERM arrive here as Esc, on a terminal the first
  // SIGINT (Ctrl-C).
  virtual std::optional<int> PollKey() = 0;

  // Blocks for one key and returns it. In batch mode writes a snapshot of the
  // screen and returns at once (a blank).
  virtual int WaitKey(const ScreenMemory& screen) = 0;

  // Reads one line with echo at the cursor of `screen` (the typed text is
  // written into screen memory). Nothing when input has ended (batch) or the
  // device has no more queued lines (test). In batch mode the screen is
  // logged once the answer stands on it, and SIGINT or SIGTERM while the
  // line is awaited gives nothing at once (see TakeLineInterrupt), never an
  // answer.
  virtual std::optional<std::string> ReadLine(ScreenMemory& screen) = 0;

  // True once after a signal cut a ReadLine short (the request is taken).
  virtual bool TakeLineInterrupt() { return false; }

  // A short wait that shows a state (the blink); batch devices do not wait.
  virtual void Delay(double seconds) = 0;

  // Seconds on a clock that only goes forward: what the blink of the run
  // marker and the screen's updates between polls are timed by.
  virtual double Clock() const;

  // Batch: the screen as an operator would read it, written to standard
  // output. Other devices keep or ignore it.
  virtual void Snapshot(const ScreenMemory& screen) = 0;

  // Gives the terminal back as it was; safe to call more than once.
  virtual void Restore() = 0;

  // One line for standard error, as "program: line" (ProgramName). Written
  // at once; on a terminal, call it only once the screen is given back.
  virtual void Report(std::string_view line);

  // Batch: why the screen log could not be written (a full device, a closed
  // pipe); empty while it is written whole. The log is not written again
  // after a failure.
  virtual std::string LogFailure() const { return {}; }
};

// Terminal when standard input and output are both terminals (and the
// terminal can draw a screen), batch otherwise.
// Returns nothing and prints a plain message to standard error when the
// terminal is smaller than 80 x 25.
std::unique_ptr<ConsoleDevice> OpenConsoleDevice();

// True when standard input and output are terminals that could draw the
// screen but are smaller than 80 x 25 (where a tool gives plain help).
bool TerminalTooSmall();

}  // namespace platform
