#include "strmin/value_checks.h"

#include <string>

#include "console/console.h"
#include "console/report_printer.h"
#include "platform/number_form.h"
#include "strmin/messages.h"
#include "strmin/screens.h"
#include "strmin/strmin_run.h"

namespace strmin {

double ExactDravUnits(const ValueChecks& checks, double userUnitsPerCalma) {
  if (checks.grid <= 0 || !(userUnitsPerCalma > 0)) return 0;
  // One DRAV unit to the grid: grid CALMA units of userUnitsPerCalma each.
  return platform::SmallestWholeMultiple(1 / (static_cast<double>(checks.grid) * userUnitsPerCalma), 1);
}

void EndStructureValues(StrminRun& run) {
  ValueChecks& v = run.structure.values;
  run.values.Add(v);
  if (v.limited > 0) {
    const StrminMessage m = ValuesLimitedMessage(run.table[run.structure.tableIndex].structName, v.limited);
    ShowPausedMessage(run, m);
    PrintStructureWarning(run, m.text);
  }
  v = ValueChecks{};
}

void ShowRoundedValues(StrminRun& run) {
  if (run.values.rounded == 0) return;
  const double exact = ExactDravUnits(run.values, run.reading.userUnitsPerCalma);
  const StrminMessage m = ValuesRoundedMessage(run.values.rounded, exact);
  console::Console& c = *run.console;
  // Standard error says what the units were, which the screen asked for.
  const std::string detail =
      "read with" + platform::NumberTextSingle(UnitsSingle(run)) + " DRAV units per physical unit";
  ShowPausedMessage(run, m, detail);
  console::PrintReportLine(c, m.text);
}

}  // namespace strmin
