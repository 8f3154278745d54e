#pragma once
#include "console/console.h"

namespace plotgl {

// The command-line forms, shown when the command line is not one of them.
void ShowHelpScreen(console::Console& c);

}  // namespace plotgl
