/*
 * Works out which number of DRAV units per physical unit would have kept the rounded values, and
 * shows it in one warning. The stream's records are walked for the common divisor of their
 * coordinates and widths, and that grid becomes a unit count. The warning reads the count and grid
 * from run.values, so both must be complete before it is shown.
 */
#include "strmin/value_checks.h"

#include <string>

#include "console/console.h"
#include "console/report_printer.h"
#include "platform/number_form.h"
#include "strmin/messages.h"
#include "strmin/record_checks.h"
#include "strmin/screens.h"
#include "strmin/strmin_run.h"

namespace strmin {

std::int64_t GridOfValues(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::int64_t grid = 0;
  auto see = [&](std::int64_t v) {
    // The value is already 64 bits wide, so -2147483648 can be negated without overflow.
    if (v < 0) v = -v;
    // Starting from 0, the first value is taken whole: 1010 gives 1010, then 500 gives 10, and a
    // width of 1005 gives 5.
    if (v != 0 && grid != 1) grid = std::gcd(grid, v);
  };
  std::size_t at = 0;
  while (at + 4 <= size) {
    const std::size_t length = (static_cast<std::size_t>(p[at]) << 8) | p[at + 1];
    const int type = p[at + 2], dataType = p[at + 3];
    // A length of 0 would otherwise keep the loop at the same record for ever.
    if (length < 4 || at + length > size) break;  // the padding, or a damaged end
    if ((type == records::kXy || type == records::kWidth) && dataType == records::kInt32) {
      for (std::size_t k = at + 4; k + 4 <= at + length; k += 4) {
        const auto u = (static_cast<std::uint32_t>(p[k]) << 24) | (static_cast<std::uint32_t>(p[k + 1]) << 16) |
                       (static_cast<std::uint32_t>(p[k + 2]) << 8) | p[k + 3];
        see(static_cast<std::int32_t>(u));
      }
      if (grid == 1) return 1;
    }
    if (type == records::kEndLib) break;
    at += length;
  }
  return grid;
}

double ExactDravUnits(std::int64_t grid, double userUnitsPerCalma) {
  // Written as a negation so that a NaN is turned away too.
  if (grid <= 0 || !(userUnitsPerCalma > 0)) return 0;
  // One DRAV unit to the grid: grid CALMA units of userUnitsPerCalma each.
  return platform::SmallestWholeMultiple(1 / (static_cast<double>(grid) * userUnitsPerCalma), 1);
}

void ShowRoundedValues(StrminRun& run) {
  if (run.values.rounded == 0) return;
  const double exact = ExactDravUnits(run.values.grid, run.reading.userUnitsPerCalma);
  const console::Message m = ValuesRoundedMessage(run.values.rounded, exact);
  console::Console& c = *run.console;
  // Standard error says what the units were, which the screen asked for.
  const std::string detail = UnitsDetailText(UnitsSingle(run));
  ShowPausedMessage(run, m, detail);
  console::PrintReportLine(c, m.text);
}

}  // namespace strmin
