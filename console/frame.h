#pragma once
// The frame routines: banner, shaded panels, status bar, boxed messages,
// keys, the run marker, list panels and the progress bar.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"

namespace console {

inline constexpr std::string_view kWorkingEscToAbort = "Working ... Hit <esc> to Abort ";
inline constexpr std::string_view kWorkingPauseOrAbort = "Working ... Hit <space> to Pause, <esc> to Abort ";
// The stream export tool's working text: `streamName` is the path and name
// of the stream file without ".CSF".
std::string StreamWorkingText(std::string_view streamName);
inline constexpr std::string_view kPausedContinue = "Paused ... Hit any Key to Continue ";
inline constexpr std::string_view kPausedExit = "Paused ... Hit any Key to Exit ";
inline constexpr std::string_view kFinished = "*** Finished ***";

// Start column of a text of length `length` centred on `centre` (halves to even).
int CentringColumn(int centre, int length);

void DrawBanner(Console& c, std::string_view title);
void DrawScreenFrame(Console& c);
void PaintPanelRow(Console& c, int row);
void DrawPanelTitle(Console& c, int row, int column, std::string_view title);
void ShowStatus(Console& c, std::string_view text);
void ShowWorking(Console& c);
void ShowPausedContinue(Console& c);
void ShowPausedExit(Console& c);
int WaitAnyKey(Console& c);
void PollKeys(Console& c);
void BlinkMarker(Console& c);
// Also reported on standard error in batch mode (ReportNotice, with `detail`).
void ShowBoxedMessage(Console& c, std::string_view text, int foreground, int background, int topRow,
                      std::string_view detail = {});
// Message with pause: boxed at the tool's message row, then ShowPausedContinue.
void ShowMessageWithPause(Console& c, std::string_view text, int foreground, int background);
void ClearMessageArea(Console& c, int fromRow);
void ShowFinished(Console& c, int row);
// Centred on column 41 when `column` is 0, else starting at `column`.
void PrintCentredLine(Console& c, int row, int colour, std::string_view text, int column = 0);
void NextMessageRow(Console& c);
void ShowProgressBar(Console& c, double recordsRead, double fileLength);

// Writes text at (row, column) in the given colours.
void WriteAt(Console& c, int row, int column, int foreground, int background, std::string_view text);

}  // namespace console
