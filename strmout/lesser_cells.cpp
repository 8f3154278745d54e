/*
 * Extends the list of named cells with the cells they place, directly or through other cells.
 * AddLesserCells goes down the list and hands each cell that has references to Walk, which reads
 * the cell's .CEL file, descends into the placed cells and passes their names to Append. Append
 * keeps repeats out and has ShowAdded put new names on the screen and the printer. The screen
 * position, the unfinished printer line and the missing file flag live in the run, and a missing
 * file ends the whole walk.
 */
#include "strmout/lesser_cells.h"

#include "celldb/cell_files.h"
#include "console/frame.h"
#include "console/report_printer.h"
#include "strmout/export_cell.h"
#include "strmout/messages.h"
#include "strmout/report.h"

namespace strmout {

namespace {

constexpr int kPanel = 6;
constexpr int kFirstRow = 6;
constexpr int kPageRow = 23;
constexpr int kPlaces[] = {6, 18, 30, 42, 54, 66};
constexpr int kPlacesPerRow = 6;
constexpr int kZonesPerPrinterLine = 6;

void ShowAdded(StrmoutRun& run, const std::string& name) {
  console::Console& c = *run.console;
  // Rows 6 to 22 hold six names each, so the 103rd name finds the page full. Writing then starts
  // again at the top, over the older names.
  if (run.lesserRow == kPageRow) {
    if (run.job.pausing && !c.printing) console::ShowPausedContinue(c);
    run.lesserRow = kFirstRow;
  }
  std::string shown = name;
  shown.resize(8, ' ');  // over an earlier, longer name
  console::WriteAt(c, run.lesserRow, kPlaces[run.lesserPlace], 10, kPanel, shown);
  if (++run.lesserPlace == kPlacesPerRow) {
    run.lesserPlace = 0;
    ++run.lesserRow;
  }
  if (c.printing) {
    // A line longer than five print zones already has its sixth name, so it is printed before this
    // name starts a new one. A shorter line stays pending, and AddLesserCells prints the last one.
    if (run.lesserPrinterLine.size() >= static_cast<std::size_t>(kPrintZone * (kZonesPerPrinterLine - 1)) + 1) {
      console::PrintReportLine(c, run.lesserPrinterLine);
      run.lesserPrinterLine.clear();
    }
    run.lesserPrinterLine = run.lesserPrinterLine.empty() ? name : ZoneLine({run.lesserPrinterLine, name});
  }
}

void Append(StrmoutRun& run, const std::string& name) {
  // A name already in the set is neither listed nor shown again, which also lets the walk of a
  // growing list come to an end.
  if (!run.namedSet.insert(name).second) return;
  run.job.namedCells.push_back(name);
  ShowAdded(run, name);
}

// The references of cell `index` into list `level`: each placed cell's own
// lesser cells first, then the placed cell itself.
void Walk(StrmoutRun& run, int index, int level) {
  celldb::CellTables& t = *run.tables;
  // A drawing whose ranks do not hold (a cell placing itself) would nest
  // without end; the allocated levels bound the walk.
  if (level >= static_cast<int>(t.refLists.size()) || run.missingFile) return;
  const CellFileOutcome outcome =
      ReadCellFile(run, run.job.drawingPath + run.catalogue.slots[static_cast<std::size_t>(index)].name + ".CEL",
                        [&] { return celldb::ReadCellRefs(run.job.drawingPath, run.catalogue, index, level, t); });
  if (!outcome.damage.empty()) {
    // The list is emptied and only this cell's references are lost; the walk goes on with other
    // cells, unlike after a missing file.
    t.refLists[static_cast<std::size_t>(level)].count = 0;
    return ReportDamagedFile(run, outcome);
  }
  const celldb::CellFileRead& read = outcome.read;
  if (read.status == celldb::CellFileStatus::kMissing) {
    run.missingFile = true;
    run.missingFileName = read.fileName;
    return;
  }
  if (IsRefusedFile(read)) {
    ShowCheckMessage(run, RefusedFileMessage(read), 12);
    run.elementRefused = true;
    return;
  }
  // References are numbered from 1. Each nesting level has its own list, so the deeper walks below
  // leave this one intact while it is still being gone through.
  const int count = t.refLists[static_cast<std::size_t>(level)].count;
  for (int i = 1; i <= count && !run.missingFile; ++i) {
    const int placed = celldb::CellIndexOf(t.refLists[static_cast<std::size_t>(level)].refs[static_cast<std::size_t>(i)]);
    if (placed < 1 || placed > run.catalogue.count) continue;  // reported when the cell is written
    // If A places B and B places C, walking A appends C before B.
    if (run.catalogue.slots[static_cast<std::size_t>(placed)].refCount > 0) Walk(run, placed, level + 1);
    Append(run, run.catalogue.slots[static_cast<std::size_t>(placed)].name);
  }
}

}  // namespace

void AddLesserCells(StrmoutRun& run) {
  console::Console& c = *run.console;
  console::DrawScreenFrame(c);
  console::ShowWorking(c);
  console::WriteAt(c, 5, 6, 15, kPanel, kLesserCellsAdded);
  console::PrintReportLine(c, "");
  console::PrintReportLine(c, kLesserCellsAdded);
  run.lesserRow = kFirstRow;
  run.lesserPlace = 0;
  // The list grows while it is walked; entries appended are walked in turn.
  for (std::size_t i = 0; i < run.job.namedCells.size() && !run.missingFile; ++i) {
    // Indexed afresh on each pass, because Append's push_back may move the list's storage and
    // would invalidate an iterator or reference into it.
    const int index = run.catalogue.FindCell(run.job.namedCells[i]);
    if (index == 0) continue;
    const celldb::CatalogueEntry& entry = run.catalogue.slots[static_cast<std::size_t>(index)];
    if (entry.Rank() > 1 && entry.refCount > 0) Walk(run, index, 0);
  }
  if (c.printing) {
    if (!run.lesserPrinterLine.empty()) console::PrintReportLine(c, run.lesserPrinterLine);
    run.lesserPrinterLine.clear();
  } else {
    console::ShowPausedContinue(c);
  }
}

}  // namespace strmout
