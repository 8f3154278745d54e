#pragma once
// How an ending decided deep inside a job (a program error, a run without an
// operator, a trap's exit sequence) reaches RunProgram: by unwinding, so that
// files are closed and unfinished replacement files are removed on the way,
// and main returns the status. Outside RunProgram the process exits at once.
#include "console/console.h"

namespace console {

struct ProgramEnding {
  int status;
};

// The console has already been ended; leaves with `status`.
[[noreturn]] void LeaveProgram(Console& c, int status);

}  // namespace console
