// Report lines on the line printer.
#include "console/report_printer.h"

#include <string>

#include "console/error_trap.h"
#include "platform/printer.h"

namespace console {

void PrintReportLine(Console& c, std::string_view text) {
  if (!c.printing) return;
  std::string line(text);
  line += "\r\n";
  // The trap retries while the operator puts the printer right; when that
  // cannot happen (batch) the rest of the report is not printed at all.
  if (!RunRetrying(c, [&] { platform::PrinterWrite(line); })) c.printing = false;
}

}  // namespace console
