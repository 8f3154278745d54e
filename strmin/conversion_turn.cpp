#include "strmin/conversion_turn.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "console/frame.h"
#include "console/keys.h"
#include "console/report_printer.h"
#include "platform/number_form.h"
#include "strmin/conversion_ahead.h"
#include "strmin/screens.h"

namespace strmin {

namespace {

// After its ENDSTR: the carry it leaves, its counts kept and added to the
// run's, its report line, its file (written ahead, or from its text).
void FinishStructure(StrminRun& run, StructureResult& result, std::string_view text, PreparedPxf* prepared) {
  console::Console& c = *run.console;
  if (result.countersChanged) ShowCounters(run, result.counts);
  ApplyCarry(std::move(result.carry), run.carry);
  run.values.Add(result.values);
  for (std::size_t k = 0; k < result.unheld.size(); ++k) run.results.unheld[k] += result.unheld[k];
  const std::array<int, 4>& counts = result.counts.counts;
  for (std::size_t k = 0; k < 4; ++k) {
    run.results.totals[k] = AddOnes(run.results.totals[k], counts[k]);
    run.results.maxima[k] = std::max(run.results.maxima[k], result.counts.written[k]);
  }
  StructureTurn& s = run.structure;
  if (c.printing) {
    std::string line = s.reportLine;
    static constexpr int kColumns[4] = {24, 34, 44, 54};
    for (std::size_t k = 0; k < 4; ++k) {
      PadToColumn(line, kColumns[k]);
      line += platform::PrintedNumber(counts[k]);
    }
    console::PrintReportLine(c, line);
    s.reportLine.clear();
  }
  StructureEntry& entry = run.table[s.tableIndex];
  entry.counts = counts;
  entry.extent = result.extent;
  if (WritePxfFile(run, text, prepared)) ++run.results.filesMade;
  console::BlinkMarker(c);
}

}  // namespace

int EntryToConvert(const StrminRun& run, std::string_view name, std::vector<char>& seen) {
  if (!IsSelected(run.selections, name)) return 0;
  const int k = FindStructure(run.table, name);
  if (k == 0) return 0;
  if (seen.size() < run.table.entries.size()) seen.resize(run.table.entries.size(), 0);
  // A second structure of the name (said in the hierarchy passes): the
  // first is the one converted, never written over by a later one.
  char& met = seen[static_cast<std::size_t>(k)];
  if (met != 0) return 0;
  met = 1;
  return !run.table[k].pxfPresent || run.params.replaceExisting ? k : 0;
}

void ShowNotices::Say(StructureResult&, Notice&& n) { ShowNotice(run, n); }
void ShowNotices::Refresh(const CounterView& counters) { ShowCounters(run, counters); }
void ShowNotices::Poll() { console::PollKeys(*run.console); }

int StartStructure(StrminRun& run, const std::string& name) {
  if (IsSelected(run.selections, name)) run.lastLookedUp = name;
  const int k = EntryToConvert(run, name, run.conversionSeen);
  if (k == 0) return 0;
  StructureTurn& s = run.structure;
  s.tableIndex = k;
  s.rank = RankBits(run.table[k].rank);
  s.dosName = run.table[k].dosName;
  run.results.highestRank = std::max(run.results.highestRank, s.rank);
  ShowCounterRow(run, {0, 0, 0, 0}, true);
  s.reportLine.clear();
  if (run.console->printing) {
    s.reportLine.assign(3, ' ');
    s.reportLine += s.dosName;
    PadToColumn(s.reportLine, 14);
    s.reportLine += platform::PrintedNumber(s.rank);
  }
  return k;
}

StructureEnding ConvertInTurn(StrminRun& run, stream::StreamReader& r, int k, std::size_t start,
                              ConversionAhead* ahead, unsigned& sincePoll) {
  std::optional<ConvertedAhead> done;
  if (ahead != nullptr) done = ahead->Take(start);
  // Converted on a guessed carry and read it: good only if the guess was.
  if (done && (done->failed || (done->result.readCarry && !(run.carry == kGuessedCarry)))) done.reset();
  StructureResult result;
  std::string_view text;
  PreparedPxf* prepared = nullptr;
  if (done) {
    result = std::move(done->result);
    r.position = result.end;
    text = done->text;
    if (done->pxf) prepared = &*done->pxf;
  } else {
    ShowNotices sink{run, sincePoll};
    result = ConvertStructure(r, SettingsOf(run), k, run.carry, sink, run.pxfText);
    text = run.pxfText.View();
  }
  if (result.cellsMissing) run.cellsMissing = true;
  for (const Notice& n : result.notices) {
    ShowNotice(run, n);
    // The run stopped at a pause (its log could not be written): the
    // structure stops there, as it would have while converted here.
    if (run.console->frame.abortRequested) return StructureEnding::kStopped;
  }
  run.lastLookedUp = result.lastLookedUp;
  switch (result.ending) {
    case StructureEnding::kEnded: FinishStructure(run, result, text, prepared); break;
    case StructureEnding::kStopped:
      if (result.countersChanged) ShowCounters(run, result.counts);
      break;
    case StructureEnding::kFatal: break;
  }
  return result.ending;
}

}  // namespace strmin
