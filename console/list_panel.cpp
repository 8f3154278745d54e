/*
 * Writes lines into the list panel, moves the list from row to row and draws the progress bar as
 * one such line. A caller prints at the frame's listRow and then calls NextMessageRow, which
 * advances that row or starts the page again.
 */
#include "console/list_panel.h"

#include <algorithm>
#include <cmath>

#include "console/frame.h"
#include "platform/number_form.h"

namespace console {

namespace {

constexpr int kListCentre = 41;
// Reaching this row restarts the list, so row 22 is the last one a list line uses.
constexpr int kListPageRow = 23;
constexpr int kBarLength = 50;
constexpr int kBarRow = 16;
constexpr int kBarColour = 14;
constexpr double kRecordBytes = 128;

}  // namespace

void PrintCentredLine(Console& c, int row, int colour, std::string_view text, int column) {
  const int first = c.choices.listFirstColumn;
  const int last = c.choices.listLastColumn;
  // The line stays between the panel's columns so the border is never
  // overwritten, whatever the text.
  const int room = std::max(0, last - first + 1);
  if (room == 0) return;
  if (static_cast<int>(text.size()) > room) text = text.substr(0, room);
  const int length = static_cast<int>(text.size());
  int start = column > 0 ? column : CentringColumn(kListCentre, length);
  // The text was cut to the room first, so the upper bound cannot fall below `first`, which
  // std::clamp requires.
  start = std::clamp(start, first, last + 1 - length);

  c.screen.SetColours(colour, c.frame.panelBackground);
  c.screen.Locate(row, first);
  c.screen.WriteRepeated(' ', start - first);
  c.screen.Write(text);
  c.screen.WriteRepeated(' ', last - (start + length - 1));
}

void NextMessageRow(Console& c) {
  FrameState& f = c.frame;
  ++f.listRow;
  if (f.listRow >= kListPageRow) {
    const bool pausing = c.choices.paging == ListPaging::kPauseThenRestart;
    // The pause must come before the clearing, while the full page can still be read.
    if (pausing && c.choices.listPauseOption && !c.printing) ShowPausedContinue(c);
    ClearMessageArea(c, c.choices.listRepaintFromRow);
    f.listRow = f.listTopRow;
    if (pausing) ShowWorking(c);
  }
  c.screen.Locate(f.listRow, c.choices.listColumn);
}

void ShowProgressBar(Console& c, double recordsRead, double fileLength) {
  // A file read in 128-byte records overshoots its length in the last
  // record; an empty file counts as read.
  int filled = kBarLength;
  if (fileLength > 0) {
    const double share = platform::RoundHalfEven(recordsRead * kBarLength / fileLength * kRecordBytes);
    // The cap is applied before the conversion to int, so a huge share cannot overflow it.
    filled = share > 0 ? static_cast<int>(std::min(share, static_cast<double>(kBarLength))) : 0;
  }
  // Both parts together are 50 characters, so each bar exactly covers the previous one.
  std::string bar(static_cast<std::size_t>(filled), '\x02');
  bar.append(static_cast<std::size_t>(kBarLength - filled), '\x01');
  PrintCentredLine(c, kBarRow, kBarColour, bar);
}

}  // namespace console
