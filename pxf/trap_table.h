#pragma once
// The error trap table of the transfer tool: what each run-time error code
// shows and does, as rows of data.
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/trap_rules.h"
#include "pxf/pxf_run.h"

namespace pxf {

// The rows. `fileInHand` is read when an error is trapped: the full name of
// the file being opened (for code 53); a path error sets `pathError`.
std::vector<console::TrapRule> TrapRows(const std::string& fileInHand, bool& pathError);

// The table as the console calls it, over the run's file in hand and flag.
console::TrapTable PxfTrapTable(PxfRun& run);

// Message kinds of the tool.
// `detail` reaches standard error only.
void ShowWarning(console::Console& c, std::string_view text, std::string_view detail = {});
// `detail` reaches standard error only (the path of a path error).
void ShowFatalBox(console::Console& c, std::string_view text, std::string_view detail = {});

}  // namespace pxf
