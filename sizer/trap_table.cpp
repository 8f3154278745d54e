#include "sizer/trap_table.h"

#include "console/trap_rules.h"

namespace sizer {

console::TrapTable SizerTrapTable(std::string* lastFileError) {
  console::TrapTable rows = console::MakeTrapTable({
      console::OnProgramErrors().Then(console::TrapAction::kEndProgram),
      console::OnAnyCode().Then(console::TrapAction::kAbandon),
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

}  // namespace sizer
