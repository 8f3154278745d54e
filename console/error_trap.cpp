// Steps and the error trap: the one place where an error unwinds the stack.
#include "console/error_trap.h"

#include "console/program_ending.h"
#include "console/trap_rules.h"

#include <exception>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace console {

namespace {

// Thrown by AbandonStep and caught by the innermost RunStep only; it carries
// the error when a retried operation's trap abandoned the step.
struct StepAbandoned {
  std::optional<platform::RunTimeError> trapped;
};

// Out of memory, a broken invariant: nothing can go on after these. The
// printer's codes lie below 50 too, but they are device faults.
bool EndsTheProgram(const platform::RunTimeError& e) {
  if (IsPrinterNotReady(e.code)) return false;
  return e.IsProgramError();
}

// Asks the tool's table; a program error ends the program whatever it says.
TrapAction AskTrap(Console& c, const platform::RunTimeError& e, int step) {
  TrapAction action = c.trap ? c.trap(c, e, step) : TrapAction::kEndProgram;
  if (EndsTheProgram(e)) action = TrapAction::kEndProgram;
  return action;
}

// The same, for a trap that leaves the failed step itself with AbandonStep.
TrapAction AskTrapInStep(Console& c, const platform::RunTimeError& e, int step) {
  try {
    return AskTrap(c, e, step);
  } catch (const StepAbandoned&) {
    return EndsTheProgram(e) ? TrapAction::kEndProgram : TrapAction::kAbandon;
  }
}

// Keeps the step number and depth right however the body is left.
class StepScope {
 public:
  StepScope(Console& c, int step) : c_(c), outer_(c.currentStep) {
    c_.currentStep = step;
    ++c_.stepDepth;
  }
  ~StepScope() {
    c_.currentStep = outer_;
    --c_.stepDepth;
  }
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;

 private:
  Console& c_;
  int outer_;
};

}  // namespace

std::string StepOutcome::Detail() const {
  if (!trapped_) return {};
  return trapped_->detail.empty() ? "error " + std::to_string(trapped_->code) : trapped_->detail;
}

StepOutcome RunStep(Console& c, bool& failed, int step, const std::function<void()>& body) {
  failed = true;
  platform::RunTimeError error;
  {
    StepScope scope(c, step);
    try {
      body();
      failed = false;
      return {};
    } catch (StepAbandoned& abandoned) {
      return StepOutcome::Abandoned(std::move(abandoned.trapped));
    } catch (const platform::RunTimeError& e) {
      error = e;
    } catch (const std::bad_alloc&) {
      error = platform::RunTimeError{platform::kOutOfMemory, {}};
    }
    // The trap runs with the failed step's number still current, so that a
    // retry inside it or a nested report sees the same step.
    switch (AskTrapInStep(c, error, step)) {
      case TrapAction::kEndProgram:
        EndProgramWithError(c, error);
      case TrapAction::kRetry:  // only output operations are retried
      case TrapAction::kAbandon:
        break;
    }
  }
  return StepOutcome::Abandoned(std::move(error));
}

StepOutcome RunStep(Console& c, int step, const std::function<void()>& body) {
  bool failed = false;
  return RunStep(c, failed, step, body);
}

void AbandonStep() { throw StepAbandoned{}; }

bool RunRetrying(Console& c, const std::function<void()>& operation) {
  for (;;) {
    platform::RunTimeError error;
    try {
      operation();
      return true;
    } catch (const platform::RunTimeError& e) {
      error = e;
    } catch (const std::bad_alloc&) {
      error = platform::RunTimeError{platform::kOutOfMemory, {}};
    }
    switch (AskTrap(c, error, c.currentStep)) {
      case TrapAction::kEndProgram:
        EndProgramWithError(c, error);
      case TrapAction::kRetry:
        // Without an operator nobody can put the fault right: the message
        // has been shown once, the output is lost and the run fails.
        if (c.device->IsBatch()) {
          c.exitFailure = true;
          return false;
        }
        continue;
      case TrapAction::kAbandon:
        if (c.stepDepth > 0) throw StepAbandoned{std::move(error)};
        c.exitFailure = true;
        return false;
    }
  }
}

TrapAction AbandonFileErrors(Console& c, const platform::RunTimeError& error, int step) {
  // Even the printer's codes below 50 end the program here; only tables that
  // retry the printer treat them otherwise.
  static const TrapTable table =
      MakeTrapTable({OnProgramErrors().Then(TrapAction::kEndProgram), OnAnyCode().Then(TrapAction::kAbandon)});
  return table(c, error, step);
}

bool IsPrinterNotReady(int code) { return code == platform::kDeviceFault || code == platform::kOutOfPaper; }

namespace {

// While it lives, endings unwind to RunProgram instead of exiting.
class ProgramScope {
 public:
  explicit ProgramScope(Console& c) : c_(c) { ++c_.programDepth; }
  ~ProgramScope() { --c_.programDepth; }
  ProgramScope(const ProgramScope&) = delete;
  ProgramScope& operator=(const ProgramScope&) = delete;

 private:
  Console& c_;
};

int RunJob(Console& c, const std::function<int()>& job) {
  try {
    return job();
  } catch (const ProgramEnding&) {
    throw;
  } catch (const platform::RunTimeError& e) {
    EndProgramWithError(c, e);
  } catch (const StepAbandoned&) {
    EndProgramWithError(c, platform::RunTimeError{platform::kInternalError, "step abandoned outside any step"});
  } catch (const std::bad_alloc&) {
    EndProgramWithError(c, platform::RunTimeError{platform::kOutOfMemory, {}});
  } catch (const std::exception& e) {
    EndProgramWithError(c, platform::RunTimeError{platform::kInternalError, e.what()});
  } catch (...) {
    EndProgramWithError(c, platform::RunTimeError{platform::kInternalError, "unknown exception"});
  }
}

}  // namespace

int RunProgram(Console& c, const std::function<int()>& job) {
  int status = kExitProgramError;
  try {
    const ProgramScope scope(c);
    status = RunJob(c, job);
  } catch (const ProgramEnding& ending) {
    return ending.status;
  }
  return EndConsole(c, status);
}

}  // namespace console
