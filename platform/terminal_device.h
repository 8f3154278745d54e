#pragma once
// The console device of a terminal, drawn through ncursesw.
#include <memory>

#include "platform/console_device.h"

namespace platform {

// Nothing when the terminal is smaller than 80 x 25.
std::unique_ptr<ConsoleDevice> MakeTerminalDevice();

// True when TERM names a terminal that can place the cursor; a dumb or
// unknown terminal is driven as a batch device instead.
bool TerminalCanDrawScreen();

}  // namespace platform
