#pragma once
// The frame routines: banner, shaded panels, status bar. Its callers get the
// keys and the run marker (console/keys.h), boxed messages (console/messages.h)
// and list panels (console/list_panel.h) with it.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/keys.h"
#include "console/list_panel.h"
#include "console/messages.h"

namespace console {

inline constexpr std::string_view kWorkingEscToAbort = "Working ... Hit <esc> to Abort ";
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

// Writes text at (row, column) in the given colours.
void WriteAt(Console& c, int row, int column, int foreground, int background, std::string_view text);

}  // namespace console
