#pragma once
// A tool's trap table written as data: rows tested in order, the first that
// fits the error's code and step decides what is shown and what follows.
//   OnCode(53).InStep(1).Show(TrapShow::kBoxThenExit, "FORM.DBD Missing!", 15, 4, 16)
//   OnCodes(50, 255).Then(TrapAction::kAbandon)
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"

namespace console {

inline constexpr int kAnyStep = -1;

enum class TrapShow {
  kNothing,
  kMessageWithPause,  // framed, "Paused ... Hit any Key to Continue ", a key
  kBoxThenKey,        // framed, a key; the status bar is not changed
  kBoxOnly,           // framed, no wait
  kBoxThenExit,       // framed, the exit pause, the run ends (exit status 1)
};

struct TrapRule {
  int fromCode = 0;   // the codes the row takes, inclusive
  int toCode = 255;
  int step = kAnyStep;
  TrapShow show = TrapShow::kNothing;
  std::string message;
  int foreground = 15;
  int background = 4;
  int topRow = 0;           // 0: the tool's message row
  int clearFromRow = 0;     // after the pause, repaint rows from here to 23 (0: none)
  bool abortRun = false;    // sets abortRequested: the job stops at its next check
  TrapAction action = TrapAction::kAbandon;

  TrapRule& InStep(int number) {
    step = number;
    return *this;
  }
  TrapRule& Show(TrapShow how, std::string text, int fg, int bg, int top = 0) {
    show = how;
    message = std::move(text);
    foreground = fg;
    background = bg;
    topRow = top;
    return *this;
  }
  TrapRule& ThenClearFrom(int row) {
    clearFromRow = row;
    return *this;
  }
  TrapRule& ThenAbortRun() {
    abortRun = true;
    return *this;
  }
  TrapRule& Then(TrapAction next) {
    action = next;
    return *this;
  }
};

// A row for one code, or for a range of codes (any step, nothing shown,
// abandon, until told otherwise).
TrapRule OnCode(int code);
TrapRule OnCodes(int fromCode, int toCode);

// The table as the trap of a console. An error no row takes ends the program.
TrapTable MakeTrapTable(std::vector<TrapRule> rules);

}  // namespace console
