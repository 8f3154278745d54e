#pragma once
// The error trap of the stream import tool, as rows of data.
#include "console/console.h"
#include "strmin/strmin_run.h"

namespace strmin {

inline constexpr int kPrinterMessageBackground = 5;

console::TrapTable StrminTrapTable();

}  // namespace strmin
