#pragma once
// Line prompts with a shown default, yes/no questions.
#include <string>
#include <string_view>

#include "console/console.h"

namespace console {

// Writes question + " (" + default + ")" + "? " at the cursor, reads a line.
// Blanks before the answer are dropped; an answer holding a comma gets
// "Redo from start" and is asked again; empty gives the default. The cursor
// then goes to the start of the next line (unless keepCursorOnLine).
std::string AskWithDefault(Console& c, std::string_view question, std::string_view defaultText,
                           bool keepCursorOnLine = false);
double AskNumberWithDefault(Console& c, std::string_view question, double defaultNumber);
bool AskYesNo(Console& c, std::string_view question, std::string_view defaultText);

// Reads one typed line at the cursor without writing a question (the tool
// has written its own prompt text). Empty at end of input. Every question
// reads through here: in batch mode a signal while the answer is awaited
// ends the run (EndRunAtInterruptedQuestion) instead.
std::string ReadAnswerLine(Console& c);

// ReadAnswerLine without the blanks around the answer (and the CR a line of
// an answer file written with CR LF ends in): empty for Enter alone or at the
// end of input. Every question the tools compare answers of reads this.
std::string ReadTrimmedAnswer(Console& c);

// A question without a default of its own, at the cursor: the prompt, "? ",
// then the answer as typed without the blanks around it (empty for Enter
// alone or the end of input).
std::string AskPlainLine(Console& c, std::string_view prompt);

// A question cut short by SIGINT or SIGTERM: abortRequested is set, the
// tool's escEnding shows its abort ending, and the run ends with status 1.
[[noreturn]] void EndRunAtInterruptedQuestion(Console& c);

// Call before asking a question again (an answer refused, a required answer
// left empty, a file that cannot be found): in batch mode, once standard
// input has ended, it ends the run with exit status 1 instead, since the
// question would be asked for ever.
void BeforeAskingAgain(Console& c, std::string_view question);

// Yes only for exactly "y" or "Y".
bool IsYes(std::string_view answer);

}  // namespace console
