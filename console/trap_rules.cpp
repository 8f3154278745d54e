// Trap tables written as rows of data.
#include "console/trap_rules.h"

#include <utility>

#include "console/frame.h"

namespace console {

namespace {

bool Fits(const TrapRule& rule, const platform::RunTimeError& error, int step) {
  if (error.code < rule.fromCode || error.code > rule.toCode) return false;
  return rule.step == kAnyStep || rule.step == step;
}

TrapAction Apply(Console& c, const TrapRule& rule) {
  const int top = rule.topRow > 0 ? rule.topRow : c.frame.messageRow;
  switch (rule.show) {
    case TrapShow::kNothing:
      break;
    case TrapShow::kMessageWithPause:
      ShowBoxedMessage(c, rule.message, rule.foreground, rule.background, top);
      ShowPausedContinue(c);
      break;
    case TrapShow::kBoxThenKey:
      ShowBoxedMessage(c, rule.message, rule.foreground, rule.background, top);
      WaitAnyKey(c);
      break;
    case TrapShow::kBoxOnly:
      ShowBoxedMessage(c, rule.message, rule.foreground, rule.background, top);
      break;
    case TrapShow::kBoxThenExit:
      ShowBoxedMessage(c, rule.message, rule.foreground, rule.background, top);
      ShowPausedExit(c);
      EndRun(c, kExitFailed);
  }
  if (rule.clearFromRow > 0) ClearMessageArea(c, rule.clearFromRow);
  if (rule.abortRun) c.frame.abortRequested = true;
  return rule.action;
}

}  // namespace

TrapRule OnCode(int code) { return OnCodes(code, code); }

TrapRule OnCodes(int fromCode, int toCode) {
  TrapRule rule;
  rule.fromCode = fromCode;
  rule.toCode = toCode;
  return rule;
}

TrapTable MakeTrapTable(std::vector<TrapRule> rules) {
  return [rules = std::move(rules)](Console& c, const platform::RunTimeError& error, int step) {
    for (const TrapRule& rule : rules) {
      if (Fits(rule, error, step)) return Apply(c, rule);
    }
    return TrapAction::kEndProgram;
  };
}

}  // namespace console
