#pragma once
#include <string>

#include "console/console.h"

namespace strmout {

// What the tool does and how it is run, below the banner; waits for a key.
void ShowHelpScreen(console::Console& c);

// The --help text.
std::string PlainHelp();

}  // namespace strmout
