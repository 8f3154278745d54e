// Banner, shaded panels and the status bar.
#include "console/frame.h"

#include <algorithm>

#include "platform/number_form.h"

namespace console {

namespace {

constexpr int kBannerCentre = 41;

}  // namespace

int CentringColumn(int centre, int length) {
  return static_cast<int>(platform::RoundHalfEven(centre - length / 2.0));
}

void WriteAt(Console& c, int row, int column, int foreground, int background, std::string_view text) {
  c.screen.SetColours(foreground, background);
  c.screen.Locate(row, column);
  c.screen.Write(text);
}

void DrawBanner(Console& c, std::string_view title) {
  // Tools may hand in their title bare or already framed as "*** ...  Version ".
  std::string text;
  constexpr std::string_view kOpen = "*** ";
  constexpr std::string_view kVersionWord = "Version ";
  if (title.starts_with(kOpen) && title.ends_with(kVersionWord)) {
    text = std::string(title);
  } else {
    text = std::string(kOpen) + std::string(title) + "  Version ";
  }
  text += c.versionText + " ***";

  const int length = static_cast<int>(text.size());
  // The clamp makes a long title start in column 1. The 30 characters of "*** DRAV Test  Version
  // 3.5 ***" start at column 26, so 25 blanks go before them and used comes to 55, leaving 25 to
  // fill.
  const int start = std::max(1, CentringColumn(kBannerCentre, length));
  c.screen.SetColours(7, 4);
  c.screen.Locate(1, 1);
  c.screen.WriteRepeated(' ', start - 1);
  c.screen.Write(text);
  // Blanks to column 79, then column 80, so the whole row is red.
  const int used = start - 1 + length;
  if (used < platform::kScreenColumns) c.screen.WriteRepeated(' ', platform::kScreenColumns - used);
}

// The 3 + 74 + 3 cells fill all 80 columns. The background is read from the frame state, so it
// must be set before the call.
void PaintPanelRow(Console& c, int row) {
  c.screen.SetColours(7, c.frame.panelBackground);
  c.screen.Locate(row, 1);
  c.screen.WriteRepeated(c.choices.shadeChar, 3);
  c.screen.WriteRepeated(' ', 74);
  c.screen.WriteRepeated(c.choices.shadeChar, 3);
}

namespace {

void WriteShadeRow(Console& c, int row) {
  c.screen.SetColours(7, c.frame.panelBackground);
  c.screen.Locate(row, 1);
  c.screen.WriteRepeated(c.choices.shadeChar, platform::kScreenColumns);
}

}  // namespace

void DrawScreenFrame(Console& c) {
  FrameState& f = c.frame;
  // Set before anything is painted, because the row and title painters read it.
  f.panelBackground = 6;
  f.runMarker = 1;
  f.messageRow = c.choices.messageRow;
  f.listTopRow = c.choices.listTopRow;
  f.listRow = c.choices.listTopRow;

  WriteShadeRow(c, 2);
  WriteShadeRow(c, 3);
  for (int row = 4; row <= 23; ++row) PaintPanelRow(c, row);
  WriteShadeRow(c, 24);
  for (int row : c.choices.separatorRows) {
    // Rows outside 2 to 24 are skipped so that a separator cannot overwrite the banner in row 1 or
    // the status bar in row 25.
    if (row >= 2 && row <= 24) WriteShadeRow(c, row);
  }
  // Titles come after the separators, which would otherwise paint over a title on the same row.
  for (const PanelTitle& t : c.choices.titles) DrawPanelTitle(c, t.row, t.column, t.text);
  if (c.choices.frameShowsWorking) ShowWorking(c);
}

void DrawPanelTitle(Console& c, int row, int column, std::string_view title) {
  WriteAt(c, row, column, 11, c.frame.panelBackground, title);
}

void ShowStatus(Console& c, std::string_view text) {
  c.frame.statusText = std::string(text);
  c.screen.SetColours(15, 1);
  c.screen.Locate(25, 1);
  c.screen.WriteChar(' ');
  c.screen.WriteChar(c.frame.runMarker);
  // Right-aligned to column 80; a text too long for columns 3 to 80 keeps
  // its end, where the key to press is named.
  constexpr int kRoom = platform::kScreenColumns - 2;
  std::string_view shown = text;
  // With 78 columns of room, a 90-character text loses its first 12; a 10-character one gets 68
  // blanks in front.
  if (static_cast<int>(shown.size()) > kRoom) shown.remove_prefix(shown.size() - kRoom);
  c.screen.WriteRepeated(' ', kRoom - static_cast<int>(shown.size()));
  c.screen.Write(shown);
}

void ShowWorking(Console& c) {
  if (c.choices.clearMessagesOnWorking) ClearMessageArea(c, c.frame.messageRow);
  ShowStatus(c, c.choices.workingText);
}

void ShowPausedContinue(Console& c) {
  ShowStatus(c, kPausedContinue);
  WaitAnyKey(c);
  ShowWorking(c);
}

// Unlike ShowPausedContinue, this leaves the pause text on the status bar after the key.
void ShowPausedExit(Console& c) {
  ShowStatus(c, kPausedExit);
  WaitAnyKey(c);
}

}  // namespace console
