#pragma once
#include <string>

#include "console/console.h"

namespace sizer {

// The usage text below the banner, then a wait for one key.
void ShowHelpScreen(console::Console& c);

// The help as plain text, for --help and a terminal too small for the screen.
std::string PlainHelp();

}  // namespace sizer
