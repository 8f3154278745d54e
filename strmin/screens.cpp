#include "strmin/screens.h"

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

std::string Field(std::string text) {
  if (text.size() < static_cast<std::size_t>(kFieldWidth)) text.resize(kFieldWidth, ' ');
  return text;
}

}  // namespace

void ShowPausedMessage(StrminRun& run, const console::Message& m, std::string_view detail) {
  if (run.speculation.on) {
    run.speculation.spoiled = true;
    return;
  }
  console::Console& c = *run.console;
  ShowChangedCounters(run);
  console::ShowMessageWithPause(c, m.text, m.foreground, m.background, detail);
  console::ClearMessageArea(c, kMessagePanelTop);
}

void PadToColumn(std::string& line, int column) {
  const std::size_t want = static_cast<std::size_t>(column - 1);
  if (line.size() < want) {
    line.resize(want, ' ');
  } else {
    line += ' ';
  }
}

void ShowCounterStructure(StrminRun& run, bool fresh) {
  console::Console& c = *run.console;
  const int bg = c.frame.panelBackground;
  if (fresh) console::PaintPanelRow(c, kCounterRow);
  std::string name = run.structure.dosName;
  if (name.size() < 10) name.resize(10, ' ');
  console::WriteAt(c, kCounterRow, kNameColumn, 15, bg, name);
  console::WriteAt(c, kCounterRow, kRankColumn, 15, bg, Field(platform::PrintedNumber(run.structure.rank)));
  for (int k = 0; k < 4; ++k)
    console::WriteAt(c, kCounterRow, kCountColumns[k], 15, bg,
                     Field(platform::PrintedNumber(run.structure.counts[static_cast<std::size_t>(k)])));
}

void ShowCounterTotals(StrminRun& run) {
  console::Console& c = *run.console;
  const int bg = c.frame.panelBackground;
  for (int k = 0; k < 4; ++k) {
    const auto i = static_cast<std::size_t>(k);
    console::WriteAt(c, kTotalsRow, kCountColumns[k], 15, bg, Field(platform::PrintedSingle(run.results.totals[i])));
    console::WriteAt(c, kMaximaRow, kCountColumns[k], 15, bg, Field(platform::PrintedNumber(run.results.maxima[i])));
  }
  console::WriteAt(c, kMaximaRow, kRankColumn, 15, bg, Field(platform::PrintedNumber(run.results.highestRank)));
}

void ShowChangedCounters(StrminRun& run) {
  if (!run.countersChanged) return;
  run.countersChanged = false;
  ShowCounterStructure(run, false);
  ShowCounterTotals(run);
}

void PrintStructureWarning(StrminRun& run, std::string_view text) {
  if (run.speculation.on) {
    run.speculation.spoiled = true;
    return;
  }
  console::Console& c = *run.console;
  if (!c.printing) return;
  if (!run.structure.reportLine.empty()) console::PrintReportLine(c, run.structure.reportLine);
  run.structure.reportLine.clear();
  std::string line;
  PadToColumn(line, 12);
  line += text;
  console::PrintReportLine(c, line);
}

}  // namespace strmin
