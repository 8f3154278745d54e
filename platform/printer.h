#pragma once
// The line printer named by DRAV_PRINTER: a file or device path (appended to)
// or "|command" for a pipe; default "|lp". A destination that cannot be
// opened or written throws RunTimeError 25 (device fault) or 27.
#include <string_view>

namespace platform {

void PrinterWrite(std::string_view bytes);
// Closes the pipe or file at the end of the run; errors throw as above.
void PrinterClose();

}  // namespace platform
