#pragma once
// The stream export tool asks everything in its dialogue: any word on its
// command line is a mistake, answered with the help screen.
#include <string>
#include <vector>

namespace strmout {

// True when the words ask for the help screen (there are any).
bool WantsHelpScreen(const std::vector<std::string>& words);

}  // namespace strmout
