// Trap tables written as rows of data.
#include "console/trap_rules.h"

#include <limits>
#include <utility>

#include "console/frame.h"

namespace console {

namespace {

// The order is fixed: show and wait, clear, set the abort flag, call the hook, hand back the
// action. A kBoxThenExit row gets no further than EndRun, so its clearing, hook and action have no
// effect.
TrapAction Apply(Console& c, const TrapRule& rule, const platform::RunTimeError& error) {
  // A box at top row 16 has its text on row 17 and its lower border on row 18.
  const int top = rule.topRow > 0 ? rule.topRow : c.frame.messageRow;
  // A kNothing row never calls makeText, so a text maker on such a row has no effect.
  const std::string text = rule.show == TrapShow::kNothing ? std::string() : rule.Text(error.code);
  const std::string detail = rule.withDetail ? error.detail : std::string();
  switch (rule.show) {
    case TrapShow::kNothing:
      break;
    case TrapShow::kMessageWithPause:
      ShowBoxedMessage(c, text, rule.foreground, rule.background, top, detail);
      ShowPausedContinue(c);
      break;
    case TrapShow::kBoxThenKey:
      ShowBoxedMessage(c, text, rule.foreground, rule.background, top, detail);
      WaitAnyKey(c);
      break;
    case TrapShow::kBoxOnly:
      ShowBoxedMessage(c, text, rule.foreground, rule.background, top, detail);
      break;
    case TrapShow::kBoxThenExit:
      ShowBoxedMessage(c, text, rule.foreground, rule.background, top, detail);
      ShowPausedExit(c);
      EndRun(c, kExitFailed);
  }
  if (rule.clearFromRow > 0) ClearMessageArea(c, rule.clearFromRow);
  if (rule.abortRun) c.frame.abortRequested = true;
  if (rule.onTrapped) rule.onTrapped();
  return rule.action;
}

}  // namespace

bool TrapRule::Fits(const platform::RunTimeError& error, int inStep) const {
  // A programErrors row ignores its code range: 51 fits it through IsProgramError alone.
  const bool taken = programErrors ? error.IsProgramError() : error.code >= fromCode && error.code <= toCode;
  return taken && (step == kAnyStep || step == inStep);
}

TrapRule OnCode(int code) { return OnCodes(code, code); }

// The bounds are taken as given: with fromCode above toCode the row fits no code.
TrapRule OnCodes(int fromCode, int toCode) {
  TrapRule rule;
  rule.fromCode = fromCode;
  rule.toCode = toCode;
  return rule;
}

TrapRule OnFileErrors() { return OnCodes(platform::kFirstFileErrorCode, platform::kLastFileErrorCode); }

TrapRule OnProgramErrors() {
  TrapRule rule;
  rule.programErrors = true;
  return rule;
}

// The full int range also takes codes outside 0 to 255, such as 300.
TrapRule OnAnyCode() { return OnCodes(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()); }

// The pointer leads into `rules`, so it is good only while that vector lives unchanged. A general
// row placed before a specific one hides it.
const TrapRule* FindTrapRule(const std::vector<TrapRule>& rules, const platform::RunTimeError& error, int step) {
  for (const TrapRule& rule : rules) {
    if (rule.Fits(error, step)) return &rule;
  }
  return nullptr;
}

// The table owns its rows, but whatever their hooks and text makers capture by reference must
// outlive it.
TrapTable MakeTrapTable(std::vector<TrapRule> rules) {
  return [rules = std::move(rules)](Console& c, const platform::RunTimeError& error, int step) {
    const TrapRule* rule = FindTrapRule(rules, error, step);
    return rule ? Apply(c, *rule, error) : TrapAction::kEndProgram;
  };
}

}  // namespace console
