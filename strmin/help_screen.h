#pragma once
// The help of the stream import tool: --help, and the screen shown for a
// command line, which it does not take.
#include <string>
#include <vector>

#include "console/console.h"

namespace strmin {

std::string PlainHelp();

// What the tool does and how it is run, below the banner; waits for a key.
void ShowHelpScreen(console::Console& c);

// True when the words (the command tail's) ask for the help screen: any
// word, since everything is asked in the dialogue.
bool WantsHelpScreen(const std::vector<std::string>& words);

}  // namespace strmin
