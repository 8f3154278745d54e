#include "strmin/hierarchy.h"

#include "console/error_trap.h"
#include "console/frame.h"
#include "console/report_printer.h"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "platform/number_form.h"
#include "strmin/dos_names.h"
#include "strmin/messages.h"
#include "strmin/passes.h"
#include "strmin/screens.h"
#include "strmin/trap_table.h"

namespace strmin {

namespace {

constexpr int kPassRow = 6, kStructureRow = 11, kRankRow = 12;

void TableFull(StrminRun& run) {
  run.hierarchy.tableFull = true;
  ShowPausedMessage(run, TooManyStructuresMessage());
}

}  // namespace

void HierarchyStructureName(StrminRun& run, const std::string& name) {
  HierarchyState& h = run.hierarchy;
  h.currentName = name;
  h.processed = IsSelected(run.selections, name);
  if (!h.processed) return;
  int k = FindStructure(run.table, name);
  run.lastLookedUp = name;
  if (k != 0) {
    h.currentRank = run.table[k].rank;
  } else {
    k = AddStructure(run.table, name);
    if (k == 0) {
      h.processed = false;
      TableFull(run);
      return;
    }
    h.currentRank = 1;
    h.anotherPass = true;
  }
  run.table[k].inStream = true;
  h.currentIndex = k;
  console::Console& c = *run.console;
  console::PrintCentredLine(c, kStructureRow, 14, "Structure: " + name);
  console::PrintCentredLine(c, kRankRow, 14, "Present Rank: " + platform::NumberText(h.currentRank));
}

void HierarchyPlacedName(StrminRun& run, const std::string& name) {
  HierarchyState& h = run.hierarchy;
  if (!h.processed) return;
  SelectPlaced(run.selections, name);
  int k = FindStructure(run.table, name);
  run.lastLookedUp = name;
  if (k == 0) {
    k = AddStructure(run.table, name);
    if (k == 0) {
      TableFull(run);
      return;
    }
    h.anotherPass = true;
  }
  NotePlacement(run.table, h.currentIndex, k);
  const int r = run.table[k].rank;
  if (r >= h.currentRank) {
    h.currentRank = r + 1;
    h.anotherPass = true;
  }
}

void HierarchyStructureEnd(StrminRun& run) {
  HierarchyState& h = run.hierarchy;
  if (!h.processed) return;
  const int k = FindStructure(run.table, h.currentName);
  run.lastLookedUp = h.currentName;
  if (k != 0) run.table[k].rank = h.currentRank;
}

bool ReportRunawayRanks(StrminRun& run) {
  int deepest = 0;
  for (int k = 1; k <= run.table.structureCount; ++k)
    if (run.table[k].rank > kMaxRank && (deepest == 0 || run.table[k].rank > run.table[deepest].rank)) deepest = k;
  if (deepest == 0) return false;
  const std::vector<std::string> cycle = FindPlacementCycle(run.table);
  const StrminMessage m =
      cycle.empty() ? NestingTooDeepMessage(run.table[deepest].structName) : PlacementCycleMessage(cycle);
  ShowPausedMessage(run, m);
  console::PrintReportLine(*run.console, m.text);
  return true;
}

bool SearchPresentFiles(StrminRun& run) {
  console::Console& c = *run.console;
  console::PrintCentredLine(c, kPassRow, 11, "Searching for PXF Files Already Present");
  bool exists = false;
  console::RunStep(c, kStepOther, [&] { exists = platform::DirectoryExists(run.params.destPath); });
  if (!exists) {
    ShowPausedMessage(run, PathIncorrectMessage());
    run.pathError = true;
    return false;
  }
  for (int k = 1; k <= run.table.structureCount; ++k) {
    StructureEntry& e = run.table[k];
    ProbeResult found;
    console::RunStep(c, kStepProbing, [&] {
      const std::string text = platform::ReadWholeFile(run.params.destPath + e.dosName + ".PXF");
      found = ProbePxfHeader(text);
    });
    if (c.frame.abortRequested) return false;
    if (!found.found) continue;
    if (RankBits(e.rank) < found.rank) {
      e.rank = found.rank;
      run.hierarchy.anotherPass = true;
    }
    e.pxfPresent = true;
    e.extent = found.extent;
  }
  return true;
}

bool BuildHierarchy(StrminRun& run, stream::StreamReader& reader) {
  console::Console& c = *run.console;
  run.reading.passNumber = 1;
  run.hierarchy.anotherPass = true;
  for (;;) {
    while (run.hierarchy.anotherPass) {
      run.hierarchy.anotherPass = false;
      console::PaintPanelRow(c, kStructureRow);
      console::PaintPanelRow(c, kRankRow);
      if (!RunPass(run, reader, PassKind::kHierarchy)) return false;
      if (ReportRunawayRanks(run)) return false;
    }
    console::PrintCentredLine(c, kPassRow, 11, "Making DOS Names");
    const std::vector<NamingFailure> failures = MakeDosNames(run.table);
    for (const NamingFailure& f : failures) {
      const StrminMessage m = f.kind == NamingFailure::kRenaming ? RenamingFailureMessage(f.structName, f.dosName)
                                                                 : IllegalDosCharacterMessage(f.structName, f.dosName);
      ShowPausedMessage(run, m);
      console::PrintReportLine(c, m.text);
    }
    if (!failures.empty()) {
      run.namingFailed = true;
      return false;
    }
    if (!SearchPresentFiles(run)) return false;
    console::BlinkMarker(c);
    if (!run.hierarchy.anotherPass) return true;
  }
}

void ListCollection(StrminRun& run) {
  console::Console& c = *run.console;
  StructureTable& t = run.table;
  console::DrawScreenFrame(c);
  const std::string count = platform::PrintedNumber(t.structureCount) + "Cells in New Cell Collection";
  if (c.printing) {
    console::PrintReportLine(c, "");
    console::PrintReportLine(c, count);
  } else {
    console::WriteAt(c, 5, 6, 11, c.frame.panelBackground, count);
  }
  SortByRank(t);
  if (c.printing) {
    console::PrintReportLine(c, "");
    console::PrintReportLine(c, "Cell     Rank   CSF   PXF    Structure Name");
    for (int k = 1; k <= t.structureCount; ++k) {
      std::string line = t[k].dosName;
      PadToColumn(line, 10);
      line += platform::PrintedNumber(RankBits(t[k].rank));
      PadToColumn(line, 18);
      line += t[k].inStream ? "Y" : "N";
      PadToColumn(line, 24);
      line += t[k].pxfPresent ? "Y" : "N";
      PadToColumn(line, 30);
      line += t[k].structName;
      console::PrintReportLine(c, line);
    }
    console::PrintReportLine(c, "");
    console::PrintReportLine(c, "");
    return;
  }
  const int bg = c.frame.panelBackground;
  console::WriteAt(c, 7, 10, 15, bg, "Cell      Rank   CSF   PXF    Structure Name");
  int row = 7;
  for (int k = 1; k <= t.structureCount; ++k) {
    ++row;
    // Names are cut at the panel's edge so the frame is never overwritten.
    std::string name = t[k].structName.substr(0, 36);
    console::WriteAt(c, row, 10, 10, bg, t[k].dosName);
    console::WriteAt(c, row, 20, 10, bg, platform::PrintedNumber(RankBits(t[k].rank)));
    console::WriteAt(c, row, 28, 10, bg, t[k].inStream ? "Y" : "N");
    console::WriteAt(c, row, 34, 10, bg, t[k].pxfPresent ? "Y" : "N");
    console::WriteAt(c, row, 40, 10, bg, name);
    if (row == 22 && k < t.structureCount) {
      console::ShowPausedContinue(c);
      console::DrawScreenFrame(c);
      console::WriteAt(c, 5, 10, 15, bg, "Cell      Rank   CSF   PXF    Structure Name");
      row = 5;
    }
  }
  console::ShowPausedContinue(c);
}

}  // namespace strmin
