// Line prompts with a shown default, and yes/no questions.
#include "console/prompts.h"

#include "platform/number_form.h"

namespace console {

namespace {

constexpr std::string_view kRedoFromStart = "Redo from start";

void NextLine(Console& c, int column = 1) { c.screen.Locate(c.screen.CursorRow() + 1, column); }

}  // namespace

std::string ReadAnswerLine(Console& c) {
  EndBlink(c, true);
  Present(c);
  std::optional<std::string> line = c.device->ReadLine(c.screen);
  CheckScreenLog(c);
  if (!line && c.device->TakeLineInterrupt()) EndRunAtInterruptedQuestion(c);
  if (!line) {
    c.inputEnded = true;
    return {};
  }
  return std::string(*line);
}

std::string ReadTrimmedAnswer(Console& c) {
  const std::string answer = ReadAnswerLine(c);
  // Leading blanks are dropped; trailing blanks (and the CR of an answer file
  // written with CR LF) are not part of any answer the tools compare.
  const auto first = answer.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = answer.find_last_not_of(" \r");
  return answer.substr(first, last - first + 1);
}

std::string AskPlainLine(Console& c, std::string_view prompt) {
  c.screen.Write(prompt);
  c.screen.Write("? ");
  return ReadTrimmedAnswer(c);
}

void EndRunAtInterruptedQuestion(Console& c) {
  // No answer is taken: the run ends as the tool's Esc ends it.
  c.frame.abortRequested = true;
  if (c.escEnding) c.escEnding(c);
  EndRun(c, kExitFailed);
}

namespace {

// The answer as typed, empty when the operator only pressed Enter.
std::string AskLine(Console& c, std::string_view question, std::string_view defaultText,
                    bool keepCursorOnLine) {
  bool askedBefore = false;
  // A refused answer is asked again below, in the dialogue's own column.
  const int column = c.screen.CursorColumn();
  for (;;) {
    c.screen.Write(question);
    c.screen.Write(" (");
    c.screen.Write(defaultText);
    c.screen.Write(")? ");
    const std::string answer = ReadTrimmedAnswer(c);
    // A refused answer with nothing left to read: the default is not what
    // the script asked for.
    if (askedBefore) BeforeAskingAgain(c, question);
    if (answer.find(',') != std::string::npos) {
      NextLine(c, column);
      c.screen.Write(kRedoFromStart);
      NextLine(c, column);
      askedBefore = true;
      continue;
    }
    if (!keepCursorOnLine) NextLine(c);
    return answer;
  }
}

}  // namespace

std::string AskWithDefault(Console& c, std::string_view question, std::string_view defaultText,
                           bool keepCursorOnLine) {
  std::string answer = AskLine(c, question, defaultText, keepCursorOnLine);
  return answer.empty() ? std::string(defaultText) : answer;
}

double AskNumberWithDefault(Console& c, std::string_view question, double defaultNumber) {
  const std::string shown = platform::NumberTextSingle(static_cast<float>(defaultNumber));
  const std::string answer = AskLine(c, question, shown, false);
  return answer.empty() ? defaultNumber : platform::ValueOfText(answer);
}

bool AskYesNo(Console& c, std::string_view question, std::string_view defaultText) {
  return IsYes(AskWithDefault(c, question, defaultText));
}

void BeforeAskingAgain(Console& c, std::string_view question) {
  if (c.inputEnded && c.device->IsBatch()) {
    EndRunWithoutOperator(c, "No answer left on standard input for: " + std::string(question));
  }
}

bool IsYes(std::string_view answer) { return answer == "y" || answer == "Y"; }

}  // namespace console
