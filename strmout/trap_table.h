#pragma once
// The error trap table of the stream export tool.
#include "console/console.h"

namespace strmout {

console::TrapTable StrmoutTrapTable();

}  // namespace strmout
