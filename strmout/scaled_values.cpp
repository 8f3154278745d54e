#include "strmout/scaled_values.h"

#include "console/console.h"
#include "platform/number_form.h"
#include "strmout/export_cell.h"
#include "strmout/messages.h"
#include "strmout/strmout_run.h"

namespace strmout {

double ExactCalmaUnits(const ScaledValues& s, double calmaUnitsPerUnit, double dravUnitsPerUnit) {
  if (s.grid <= 0 || !(dravUnitsPerUnit > 0)) return 0;
  // One grid step of the drawing is a whole number of CALMA units.
  return platform::SmallestWholeMultiple(dravUnitsPerUnit / static_cast<double>(s.grid), calmaUnitsPerUnit);
}

void ShowRoundedValues(StrmoutRun& run) {
  const ScaledValues& s = run.scaled;
  if (s.rounded == 0) return;
  console::Console& c = *run.console;
  const double exact = ExactCalmaUnits(s, run.job.calmaUnitsPerUnit, run.job.dravUnitsPerUnit);
  // Standard error says what the scale was, which the screen asked for.
  const std::string detail = ScaleDetailText(run.job.scaleFactor);
  c.frame.listRow = c.frame.listTopRow - 1;  // row 13, the panel's first
  ShowCheckMessage(run, ValuesRoundedMessage(s.rounded, exact), 14, detail);
}

}  // namespace strmout
