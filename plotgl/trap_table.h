#pragma once
// The plotter tool's error trap: every file or device error closes the
// step's files and abandons the step; anything below 50 ends the program.
#include "console/console.h"

namespace plotgl {

// The console's AbandonFileErrors: nothing is shown, the caller words the
// failure from the step's outcome.
console::TrapTable PlotglTrapTable();

}  // namespace plotgl
