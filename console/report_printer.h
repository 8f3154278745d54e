#pragma once
#include <string_view>

#include "console/console.h"

namespace console {

// What the stream tools' traps show while the printer is not ready (15 on 5).
inline constexpr std::string_view kPrinterNotReady = "LP Not Ready ... Correct and Hit any Key!";

// One line on the line printer (CR LF added) when c.printing is on. Printer
// errors go through the trap (retry after a key); in batch mode the message
// is shown once and printing is off for the rest of the run (exit status 1).
void PrintReportLine(Console& c, std::string_view text);

}  // namespace console
