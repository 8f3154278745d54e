#include "plotgl/trap_table.h"

#include "console/trap_rules.h"

namespace plotgl {

console::TrapTable PlotglTrapTable(std::string* lastFileError) {
  // Files opened in a step are closed as it unwinds; the caller reports the
  // failure from the step's flag. No row for codes below 50: they end the
  // program.
  console::TrapTable rows = console::MakeTrapTable({
      console::OnCodes(50, 255).Then(console::TrapAction::kAbandon),
  });
  if (lastFileError == nullptr) return rows;
  return [rows, lastFileError](console::Console& c, const platform::RunTimeError& error, int step) {
    const console::TrapAction action = rows(c, error, step);
    if (action == console::TrapAction::kAbandon) {
      *lastFileError = error.detail.empty() ? "error " + std::to_string(error.code) : error.detail;
    }
    return action;
  };
}

}  // namespace plotgl
