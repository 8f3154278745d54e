#pragma once
// The error trap table of the box and path expander, as rows of data.
#include <string>

#include "console/console.h"

namespace sizer {

// The expander tells no steps apart: a file or device error abandons the
// step (the cell is skipped with the caller's message); a program error,
// the printer's codes among them, ends the program.
// With lastFileError, the host's words for the last error abandoned go
// there, for the message that ends a run to give on standard error.
console::TrapTable SizerTrapTable(std::string* lastFileError = nullptr);

}  // namespace sizer
