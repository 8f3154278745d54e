#pragma once
// Steps and the error trap. A step sets its failure flag on entry and clears
// it as its last action; a RunTimeError raised inside it goes to the tool's
// trap table, which abandons the step (the flag stays set, the caller goes
// on just after the call), or ends the program. Nested steps: only the
// innermost is abandoned.
#include <functional>

#include "console/console.h"

namespace console {

// Runs `body` as step number `step`. Returns true when it completed.
bool RunStep(Console& c, bool& failed, int step, const std::function<void()>& body);
// The same without a flag of the caller's.
bool RunStep(Console& c, int step, const std::function<void()>& body);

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
