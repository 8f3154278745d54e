#pragma once
#include <string>
#include <vector>

#include "console/console.h"

namespace plotgl {

// The command-line forms, shown when the command line is not one of them.
void ShowHelpScreen(console::Console& c);

// The --help text.
std::string PlainHelp();

// True when the words are none of the three command-line forms.
bool WantsHelpScreen(const std::vector<std::string>& words);

}  // namespace plotgl
