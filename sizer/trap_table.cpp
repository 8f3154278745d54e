#include "sizer/trap_table.h"

#include "console/trap_rules.h"

namespace sizer {

console::TrapTable SizerTrapTable() {
  return console::MakeTrapTable({
      console::OnProgramErrors().Then(console::TrapAction::kEndProgram),
      console::OnAnyCode().Then(console::TrapAction::kAbandon),
  });
}

}  // namespace sizer
