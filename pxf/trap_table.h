#pragma once
// The error trap table of the transfer tool: what each run-time error code
// shows and does.
#include <string>
#include <string_view>

#include "console/console.h"
#include "pxf/pxf_run.h"

namespace pxf {

enum class TrapMessageKind { kNone, kWarning, kFatalBox };

struct TrapDecision {
  TrapMessageKind kind = TrapMessageKind::kNone;
  std::string message;
  bool abort = false;
  bool pathError = false;
  bool endProgram = false;
};

// `fileName` is the full name of the file being opened (for code 53).
TrapDecision DecideTrap(int code, int step, std::string_view fileName);

// The table as the console calls it: shows the message, sets the run's
// flags and abandons the step (or ends the program for a program error).
console::TrapTable MakeTrapTable(PxfRun& run);

// Message kinds of the tool.
void ShowWarning(console::Console& c, std::string_view text);
// `detail` reaches standard error only (the path of a path error).
void ShowFatalBox(console::Console& c, std::string_view text, std::string_view detail = {});

}  // namespace pxf
