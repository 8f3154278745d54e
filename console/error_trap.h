#pragma once
// Steps and the error trap. A step sets its failure flag on entry and clears
// it as its last action; a RunTimeError raised inside it goes to the tool's
// trap table, which abandons the step (the flag stays set, the caller goes
// on just after the call), or ends the program. Nested steps: only the
// innermost is abandoned.
#include <functional>
#include <optional>
#include <string>

#include "console/console.h"
#include "platform/run_time_error.h"

namespace console {

// What a step came to: it completed, or it was abandoned, with the error the
// trap abandoned it for. The caller words the failure from it; nothing has
// to be caught or kept aside to know what went wrong.
class StepOutcome {
 public:
  StepOutcome() = default;  // completed
  static StepOutcome Abandoned(std::optional<platform::RunTimeError> trapped) {
    StepOutcome outcome;
    outcome.completed_ = false;
    outcome.trapped_ = std::move(trapped);
    return outcome;
  }

  // True when the step completed.
  explicit operator bool() const { return completed_; }
  // The error the step was abandoned for; nothing when it completed, or when
  // it was left by AbandonStep with no error raised.
  const std::optional<platform::RunTimeError>& Trapped() const { return trapped_; }
  // Its code; 0 when there is none.
  int Code() const { return trapped_ ? trapped_->code : 0; }
  // For standard error: the host's words for it (the path and why), or
  // "error N" when it gave none; empty when there is none.
  std::string Detail() const;

 private:
  bool completed_ = true;
  std::optional<platform::RunTimeError> trapped_;
};

// Runs `body` as step number `step`: completed, or what the trap abandoned it
// for (an ending the trap chooses does not return).
StepOutcome RunStep(Console& c, bool& failed, int step, const std::function<void()>& body);
// The same without a flag of the caller's.
StepOutcome RunStep(Console& c, int step, const std::function<void()>& body);

// Leaves the innermost running step at once (from any depth).
[[noreturn]] void AbandonStep();

// Runs an output operation that the trap may retry (the printer): on an
// error whose trap answer is retry it runs again after the trap's message;
// in batch mode it gives up after the message once and returns false.
bool RunRetrying(Console& c, const std::function<void()>& operation);

// The trap of the tools that tell no steps apart: a file or device error
// (code 50 and above) abandons the step, any code below 50 ends the program.
// Files opened in the step are closed as it unwinds.
TrapAction AbandonFileErrors(Console& c, const platform::RunTimeError& error, int step);

// Codes 25 and 27: the printer is not ready; traps answer them with a retry.
bool IsPrinterNotReady(int code);

}  // namespace console
