#include "console/messages.h"

#include "console/frame.h"

namespace console {

namespace {

constexpr int kMessageCentre = 38;
constexpr int kFinishedColumn = 33;
// The box with its margins fills the 80 columns at this length of text.
constexpr std::size_t kWidestShown = 74;

// What of the text the screen shows: a text too long for the box (a long
// structure name in it) keeps its beginning and its end, which says what
// happened, and loses its middle; standard error and the report keep it whole.
std::string ShownText(std::string_view text) {
  if (text.size() <= kWidestShown) return std::string(text);
  constexpr std::string_view kCut = "...";
  constexpr std::size_t kHead = (kWidestShown - kCut.size()) / 2;
  constexpr std::size_t kTail = kWidestShown - kCut.size() - kHead;
  return std::string(text.substr(0, kHead)) + std::string(kCut) + std::string(text.substr(text.size() - kTail));
}

}  // namespace

void ShowBoxedMessage(Console& c, std::string_view text, int foreground, int background, int topRow,
                      std::string_view detail) {
  ReportNotice(c, text, detail);
  FrameState& f = c.frame;
  f.messageText = std::string(text);
  f.messageForeground = foreground;
  f.messageBackground = background;

  const std::string shown = ShownText(text);
  const int length = static_cast<int>(shown.size());
  const int column = std::max(1, CentringColumn(kMessageCentre, length));
  constexpr std::uint8_t kTopLeft = 218, kHorizontal = 196, kTopRight = 191, kVertical = 179,
                         kBottomLeft = 192, kBottomRight = 217;
  c.screen.SetColours(foreground, background);

  c.screen.Locate(topRow + 1, column);
  c.screen.WriteChar(' ');
  c.screen.WriteChar(kVertical);
  c.screen.WriteChar(' ');
  c.screen.Write(shown);
  c.screen.WriteChar(' ');
  c.screen.WriteChar(kVertical);
  c.screen.WriteChar(' ');

  c.screen.Locate(topRow, column);
  c.screen.WriteChar(' ');
  c.screen.WriteChar(kTopLeft);
  c.screen.WriteRepeated(kHorizontal, length + 2);
  c.screen.WriteChar(kTopRight);
  c.screen.WriteChar(' ');

  c.screen.Locate(topRow + 2, column);
  c.screen.WriteChar(' ');
  c.screen.WriteChar(kBottomLeft);
  c.screen.WriteRepeated(kHorizontal, length + 2);
  c.screen.WriteChar(kBottomRight);
  c.screen.WriteChar(' ');
}

void ShowMessageWithPause(Console& c, std::string_view text, int foreground, int background,
                          std::string_view detail) {
  ShowBoxedMessage(c, text, foreground, background, c.frame.messageRow, detail);
  ShowPausedContinue(c);
}

void ClearMessageArea(Console& c, int fromRow) {
  for (int row = std::max(fromRow, 1); row <= 23; ++row) PaintPanelRow(c, row);
}

void ShowFinished(Console& c, int row) {
  c.frame.runMarker = 2;
  WriteAt(c, row, kFinishedColumn, 10, c.frame.panelBackground, kFinished);
}

}  // namespace console
