#pragma once
#include <string>
#include <vector>

#include "console/console.h"

namespace sizer {

// The usage text below the banner, then a wait for one key.
void ShowHelpScreen(console::Console& c);

// The help as plain text, for --help and a terminal too small for the screen.
std::string PlainHelp();

// True when the words (the command tail's) ask for the help screen: too few
// of them, or a word after ".".
bool WantsHelpScreen(const std::vector<std::string>& words);

}  // namespace sizer
