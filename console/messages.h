#pragma once
// Framed messages in the message panel and the finish line.
#include <string>
#include <string_view>

#include "console/console.h"

namespace console {

// A message a program shows: its text and the colours it is shown in. Each
// program's messages.h makes its own.
struct Message {
  std::string text;
  int foreground = 15;
  int background = 4;
};

// Also reported on standard error in batch mode (ReportNotice, with `detail`).
void ShowBoxedMessage(Console& c, std::string_view text, int foreground, int background, int topRow,
                      std::string_view detail = {});
// Message with pause: boxed at the tool's message row, then ShowPausedContinue.
void ShowMessageWithPause(Console& c, std::string_view text, int foreground, int background,
                          std::string_view detail = {});
void ClearMessageArea(Console& c, int fromRow);
void ShowFinished(Console& c, int row);

}  // namespace console
