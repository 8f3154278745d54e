#include "plotgl/trap_table.h"

#include "console/trap_rules.h"

namespace plotgl {

console::TrapTable PlotterTrapTable() {
  // Files opened in a step are closed as it unwinds; the caller reports the
  // failure from the step's flag. No row for codes below 50: they end the
  // program.
  return console::MakeTrapTable({
      console::OnCodes(50, 255).Then(console::TrapAction::kAbandon),
  });
}

}  // namespace plotgl
