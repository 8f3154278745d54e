#pragma once
// A tool's trap table written as data: rows tested in order, the first that
// fits the error's code and step decides what is shown and what follows.
// Each tool keeps its rows in its own trap_table.cpp.
//   OnProgramErrors().Then(TrapAction::kEndProgram)
//   OnCode(kFileNotFound).InStep(1).Show(TrapShow::kBoxThenExit, "FORM.DBD Missing!", 15, 4, 16)
//   OnCode(kFileNotFound).Show(TrapShow::kBoxOnly, [&run](int) { return run.fileInHand + " is Missing!"; }, 4, 7)
//   OnCodes(kPathFileAccessError, kPathNotFound).Show(...).ThenCall([&run] { run.pathError = true; })
//   OnFileErrors().InStep(2).Then(TrapAction::kAbandon)
//   OnAnyCode().Then(TrapAction::kAbandon)
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"

namespace console {

inline constexpr int kAnyStep = -1;

// The text of a message made when the error is trapped, from its code (a
// file name known only then, the code itself).
using TrapText = std::function<std::string(int code)>;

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
  bool programErrors = false;  // takes the program errors instead (RunTimeError::IsProgramError)
  int step = kAnyStep;
  TrapShow show = TrapShow::kNothing;
  std::string message;
  TrapText makeText;  // when set, the message is made from the code
  int foreground = 15;
  int background = 4;
  int topRow = 0;           // 0: the tool's message row
  bool withDetail = false;  // the error's detail (a path) goes to standard error with the message
  int clearFromRow = 0;     // after the pause, repaint rows from here to 23 (0: none)
  bool abortRun = false;    // sets abortRequested: the job stops at its next check
  std::function<void()> onTrapped;  // runs last, before the action (a flag of the run)
  TrapAction action = TrapAction::kAbandon;

  // True when the row takes `error` raised in step `step`.
  bool Fits(const platform::RunTimeError& error, int inStep) const;
  // The message shown for `code`.
  std::string Text(int code) const { return makeText ? makeText(code) : message; }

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
  TrapRule& Show(TrapShow how, TrapText text, int fg, int bg, int top = 0) {
    Show(how, std::string(), fg, bg, top);
    makeText = std::move(text);
    return *this;
  }
  TrapRule& WithDetail() {
    withDetail = true;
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
  TrapRule& ThenCall(std::function<void()> hook) {
    onTrapped = std::move(hook);
    return *this;
  }
  TrapRule& Then(TrapAction next) {
    action = next;
    return *this;
  }
};

// A row for one code, for a range of codes, for the file and device errors
// (codes 50 to 255; the internal error among them ends the program whatever
// the row says, as every program error does), for the program errors (codes
// below 50 and the internal error), or for every code (any step, nothing
// shown, abandon, until told otherwise).
TrapRule OnCode(int code);
TrapRule OnCodes(int fromCode, int toCode);
TrapRule OnFileErrors();
TrapRule OnProgramErrors();
TrapRule OnAnyCode();

// The first row that takes the error, or nothing.
const TrapRule* FindTrapRule(const std::vector<TrapRule>& rules, const platform::RunTimeError& error, int step);

// The table as the trap of a console. An error no row takes ends the program.
TrapTable MakeTrapTable(std::vector<TrapRule> rules);

}  // namespace console
