/*
 * Returns the console's shared trap unchanged, with no plotgl rules added.
 */
#include "plotgl/trap_table.h"

#include "console/error_trap.h"

namespace plotgl {

console::TrapTable PlotglTrapTable() { return console::AbandonFileErrors; }

}  // namespace plotgl
