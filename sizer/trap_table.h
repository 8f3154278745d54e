#pragma once
// The error trap table of the box and path expander.
#include "console/console.h"

namespace sizer {

// The expander tells no steps apart: a file or device error abandons the
// step (the cell is skipped with the caller's message, which gives the
// host's words from the step's outcome); a program error, the printer's
// codes among them, ends the program. The console's AbandonFileErrors.
console::TrapTable SizerTrapTable();

}  // namespace sizer
