#pragma once
#include <string>
#include <vector>

#include "console/console.h"

namespace strmout {

// What the tool does and how it is run, below the banner; waits for a key.
void ShowHelpScreen(console::Console& c);

// The --help text.
std::string PlainHelp();

// True when the words (the command tail's) ask for the help screen: any
// word, since everything is asked in the dialogue.
bool WantsHelpScreen(const std::vector<std::string>& words);

}  // namespace strmout
