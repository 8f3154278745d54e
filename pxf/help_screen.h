#pragma once
// The four help screens shown for an incomplete command line.
#include <string>
#include <vector>

#include "console/console.h"

namespace pxf {

// Body lines of screen 1 to 4.
const std::vector<std::vector<std::string>>& HelpScreenLines();

// The help as plain text, for --help and a terminal too small for the screens.
std::string PlainHelp();

// Shows the four screens, each ended by its prompt and a key; leaves the
// screen cleared in 7 on 0.
void ShowHelpScreens(console::Console& c);

// True when the words (the command tail's) are an incomplete command line,
// answered with the help screens.
bool WantsHelpScreen(const std::vector<std::string>& words);

}  // namespace pxf
