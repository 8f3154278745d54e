/*
 * Hands out the console's shared handler as a value, adding nothing.
 */
#include "sizer/trap_table.h"

#include "console/error_trap.h"

namespace sizer {

console::TrapTable SizerTrapTable() { return console::AbandonFileErrors; }

}  // namespace sizer
