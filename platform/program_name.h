#pragma once
// The program's own name, for the lines it writes to standard error
// ("pxf: DRAWING\CELLS.DBD is Missing!"). Kept in a fixed buffer so that a
// signal handler can read it.
#include <string_view>

namespace platform {

// Set once at start-up; a longer name is cut.
void SetProgramName(std::string_view name);
// "drav" until a program names itself. Async-signal-safe.
const char* ProgramName();

}  // namespace platform
