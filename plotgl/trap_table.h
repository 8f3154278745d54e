#pragma once
// The plotter tool's error trap: every file or device error closes the
// step's files and abandons the step; anything below 50 ends the program.
#include <string>

#include "console/console.h"

namespace plotgl {

// `lastFileError`, when given, receives the host's words for each error the
// trap abandons a step for, so the message that follows can say why.
console::TrapTable PlotglTrapTable(std::string* lastFileError = nullptr);

}  // namespace plotgl
