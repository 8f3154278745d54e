/*
 * Draws the import run's counter panel and its pausing messages on the console, and puts structure
 * warnings on the printed report. ShowNotice ties these together: it refreshes the counters if the
 * notice has them, shows the message and waits, then prints any warning. The run's results are
 * read here but not changed, while the pending report line is used up by the first warning
 * printed.
 */
#include "strmin/screens.h"

#include <algorithm>

#include "console/frame.h"
#include "console/report_printer.h"
#include "platform/number_form.h"

namespace strmin {

namespace {

constexpr int kMessagePanelTop = 19;
constexpr int kCounterRow = 9, kTotalsRow = 11, kMaximaRow = 12;
constexpr int kNameColumn = 12, kRankColumn = 22;
constexpr int kCountColumns[4] = {32, 42, 52, 62};
constexpr int kFieldWidth = 10;

// The blanks wipe what a longer number left on the screen; text over ten characters is kept whole.
// Number columns stand 10 apart, so a full field ends just before the next.
std::string Field(std::string text) {
  if (text.size() < static_cast<std::size_t>(kFieldWidth)) text.resize(kFieldWidth, ' ');
  return text;
}

}  // namespace

void ShowPausedMessage(StrminRun& run, const console::Message& m, std::string_view detail) {
  console::Console& c = *run.console;
  console::ShowMessageWithPause(c, m.text, m.foreground, m.background, detail);
  console::ClearMessageArea(c, kMessagePanelTop);
}

// The column must be at least 1, because column - 1 becomes an unsigned size. An empty line padded
// to column 12 gets 11 blanks.
void PadToColumn(std::string& line, int column) {
  const std::size_t want = static_cast<std::size_t>(column - 1);
  if (line.size() < want) {
    line.resize(want, ' ');
  } else {
    line += ' ';
  }
}

void ShowCounterRow(StrminRun& run, const std::array<int, 4>& counts, bool fresh) {
  console::Console& c = *run.console;
  const int bg = c.frame.panelBackground;
  if (fresh) console::PaintPanelRow(c, kCounterRow);
  std::string name = run.structure.dosName;
  if (name.size() < 10) name.resize(10, ' ');
  console::WriteAt(c, kCounterRow, kNameColumn, 15, bg, name);
  console::WriteAt(c, kCounterRow, kRankColumn, 15, bg, Field(platform::PrintedNumber(run.structure.rank)));
  for (int k = 0; k < 4; ++k)
    console::WriteAt(c, kCounterRow, kCountColumns[k], 15, bg,
                     Field(platform::PrintedNumber(counts[static_cast<std::size_t>(k)])));
}

void ShowCounters(StrminRun& run, const CounterView& v) {
  ShowCounterRow(run, v.counts, false);
  console::Console& c = *run.console;
  const int bg = c.frame.panelBackground;
  for (int k = 0; k < 4; ++k) {
    const auto i = static_cast<std::size_t>(k);
    // The run's totals and maxima take the structure's counts only at its
    // end; until then they are shown as they will be.
    const float total = AddOnes(run.results.totals[i], v.counts[i]);
    // The maximum is taken from v.written, whereas the total above adds v.counts.
    const int maximum = std::max(run.results.maxima[i], v.written[i]);
    console::WriteAt(c, kTotalsRow, kCountColumns[k], 15, bg, Field(platform::PrintedSingle(total)));
    console::WriteAt(c, kMaximaRow, kCountColumns[k], 15, bg, Field(platform::PrintedNumber(maximum)));
  }
  console::WriteAt(c, kMaximaRow, kRankColumn, 15, bg, Field(platform::PrintedNumber(run.results.highestRank)));
}

void ShowNotice(StrminRun& run, const Notice& n) {
  run.lastLookedUp = n.lastLookedUp;
  // Drawn before the message, so the counters are already up during the pause.
  if (n.counters) ShowCounters(run, *n.counters);
  ShowPausedMessage(run, n.message);
  if (n.report) PrintStructureWarning(run, *n.report);
}

void PrintStructureWarning(StrminRun& run, std::string_view text) {
  console::Console& c = *run.console;
  if (!c.printing) return;
  if (!run.structure.reportLine.empty()) console::PrintReportLine(c, run.structure.reportLine);
  // Emptied once printed, so a second warning for the structure does not repeat it.
  run.structure.reportLine.clear();
  std::string line;
  PadToColumn(line, 12);
  line += text;
  console::PrintReportLine(c, line);
}

}  // namespace strmin
