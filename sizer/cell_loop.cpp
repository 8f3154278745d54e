#include "sizer/cell_loop.h"

#include <algorithm>
#include <string>
#include <vector>

#include "celldb/cell_files.h"
#include "console/error_trap.h"
#include "console/frame.h"
#include "platform/number_form.h"
#include "sizer/messages.h"

namespace sizer {

namespace {

constexpr int kOperationRow = 6;
constexpr int kOperationColumn = 20;
constexpr int kCountColumn = 40;
constexpr int kCountBlankToColumn = 48;
constexpr int kTotalColumn = 50;
constexpr int kCounterHeadingsRow = 11;
constexpr int kFirstCounterRow = 13;
constexpr int kCounterLabelColumn = 20;

void Write(console::Console& c, int foreground, std::string_view text) {
  c.screen.SetColours(foreground, c.frame.panelBackground);
  c.screen.Write(text);
}

void ShowOperationLine(SizerRun& run, const std::string& cellName) {
  console::Console& c = *run.console;
  console::PaintPanelRow(c, kOperationRow);
  c.screen.Locate(kOperationRow, kOperationColumn);
  Write(c, 15, kExpandingLayerLabel);
  Write(c, 14, platform::PrintedNumber(run.layer));
  Write(c, 15, kByLabel);
  Write(c, 14, platform::PrintedSingle(run.physicalDistance));
  Write(c, 14, run.constants.unitName);
  Write(c, 15, kInCellLabel);
  Write(c, 14, cellName);
}

void ShowCount(console::Console& c, int row, std::int16_t count, float total) {
  console::WriteAt(c, row, kCountColumn, 15, c.frame.panelBackground, platform::PrintedNumber(count));
  const int blanks = kCountBlankToColumn - c.screen.CursorColumn() + 1;
  if (blanks > 0) c.screen.WriteRepeated(' ', blanks);
  console::WriteAt(c, row, kTotalColumn, 15, c.frame.panelBackground, platform::PrintedSingle(total));
}

void ShowCounters(SizerRun& run) {
  console::Console& c = *run.console;
  run.totalBoxesExpanded = run.totalBoxesExpanded + static_cast<float>(run.counts.boxesExpanded);
  run.totalPathsExpanded = run.totalPathsExpanded + static_cast<float>(run.counts.pathsExpanded);
  run.totalPathsUnchanged = run.totalPathsUnchanged + static_cast<float>(run.counts.pathsUnchanged);
  ShowCount(c, kFirstCounterRow, run.counts.boxesExpanded, run.totalBoxesExpanded);
  ShowCount(c, kFirstCounterRow + 1, run.counts.pathsExpanded, run.totalPathsExpanded);
  ShowCount(c, kFirstCounterRow + 2, run.counts.pathsUnchanged, run.totalPathsUnchanged);
}

// Reports why a cell is not processed and goes on after a key.
void SkipCell(SizerRun& run, const console::Message& m) {
  console::Console& c = *run.console;
  console::ShowWorking(c);
  console::ShowBoxedMessage(c, m.text, m.foreground, m.background, c.frame.messageRow);
  console::ShowPausedContinue(c);
  run.cellSkipped = true;
}

// Puts the staged files in place. A cell whose file could not be is
// reported as its write would have been, and is not counted as done.
void CommitRewrites(SizerRun& run) {
  if (run.commit.Empty()) return;
  console::Console& c = *run.console;
  const console::StepOutcome committed = console::RunStep(c, kStepOther, [&] { run.commit.Commit(); });
  if (!committed) {
    std::vector<int> reported;
    for (int index : run.commit.FailedTags()) {
      if (std::find(reported.begin(), reported.end(), index) != reported.end()) continue;
      reported.push_back(index);
      --run.cellsDone;
      SkipCell(run, RewriteFailedMessage(run.catalogue.slots[index].name + ".BPV", committed.Code()));
    }
  }
  run.staged.clear();
}

void ProcessCell(SizerRun& run, const std::string& name) {
  console::Console& c = *run.console;
  const int index = run.catalogue.FindCell(name, celldb::FindRule::kFirstEqual);
  if (index == 0) {
    SkipCell(run, MissingFromCatalogueMessage(name));
    return;
  }
  const std::string& catalogueName = run.catalogue.slots[index].name;
  const std::string fileName = catalogueName + ".BPV";

  // A file that fails part-way leaves only part of the cell in the tables:
  // such a cell is never written back. A cell named again is sized again
  // from what the first time made of it, still staged, so that the whole
  // run goes into place as one.
  celldb::CellFileRead read;
  bool failed = false;
  // A catalogue naming one cell twice is sized from its file put in place.
  if (const auto kept = run.staged.find(index); kept != run.staged.end() && kept->second.empty()) {
    CommitRewrites(run);
  }
  const auto again = run.staged.find(index);
  console::RunStep(c, failed, kStepOther, [&] {
    if (again == run.staged.end()) {
      read = celldb::ReadCellGeometry(run.dir, run.catalogue, index, *run.tables);
      return;
    }
    read.fileName = run.dir + fileName;
    run.tables->nBoxes = run.tables->nPaths = run.tables->nVertices = 0;
    read.status = celldb::DecodeGeometry(again->second, *run.tables, &read.exceeded);
    run.tables->loadedCell = read.status == celldb::CellFileStatus::kLoaded ? index : 0;
  });
  if (failed) {
    SkipCell(run, FileUnreadableMessage(fileName));
    return;
  }
  if (read.status == celldb::CellFileStatus::kMissing) {
    SkipCell(run, FileMissingMessage(fileName));
    return;
  }
  if (read.status == celldb::CellFileStatus::kTooLarge) {
    SkipCell(run, FileTooLargeMessage(fileName));
    return;
  }
  if (read.status == celldb::CellFileStatus::kTooLong) {
    SkipCell(run, FileTooLongMessage(fileName, celldb::FormKey(read.exceeded), celldb::LimitValue(run.limits, read.exceeded)));
    return;
  }

  ShowOperationLine(run, catalogueName);
  run.counts = {};
  const OffsetProblem problem =
      OffsetCell(*run.tables, {run.layer, run.distanceI, run.distanceF}, *run.work, run.counts);
  if (problem.fault != OffsetFault::kNone) {
    SkipCell(run, OffsetRefusedMessage(catalogueName, problem));
    return;
  }

  // The file is replaced whole, so a failed write leaves the old one.
  const console::StepOutcome written = console::RunStep(
      c, 0, [&] { celldb::WriteCellGeometry(run.dir, run.catalogue, index, *run.tables, &run.commit); });
  if (!written) {
    SkipCell(run, RewriteFailedMessage(fileName, written.Code()));
    return;
  }
  // Only named cells can come again; all cells of the drawing keep no bytes.
  run.staged[index] = run.command.allCells ? std::string() : celldb::EncodeGeometry(*run.tables);
  ++run.cellsDone;
  ShowCounters(run);
  console::BlinkMarker(c);
}

bool RunCells(SizerRun& run);

}  // namespace

void ShowCounterLabels(console::Console& c) {
  const int bg = c.frame.panelBackground;
  console::WriteAt(c, kCounterHeadingsRow, kCountColumn, 14, bg, kCounterHeadings);
  console::WriteAt(c, kFirstCounterRow, kCounterLabelColumn, 10, bg, kBoxesExpandedLabel);
  console::WriteAt(c, kFirstCounterRow + 1, kCounterLabelColumn, 10, bg, kPathsExpandedLabel);
  console::WriteAt(c, kFirstCounterRow + 2, kCounterLabelColumn, 10, bg, kPathsUnchangedLabel);
}

bool RunCellLoop(SizerRun& run) {
  bool allTaken = false;
  try {
    allTaken = RunCells(run);
  } catch (...) {
    // A fault that ends the run still leaves the finished cells in place.
    try {
      run.commit.Commit();
    } catch (const platform::RunTimeError&) {
      // Their old files stay whole; the fault under way is the one reported.
    }
    throw;
  }
  // Whatever ended the loop, the cells finished so far go into place.
  CommitRewrites(run);
  return allTaken;
}

namespace {

bool RunCells(SizerRun& run) {
  console::Console& c = *run.console;
  for (int k = 1; k <= run.cellsToDo; ++k) {
    console::PollKeys(c);
    if (c.frame.abortRequested) return false;
    const std::string name = run.command.allCells
                                 ? run.catalogue.slots[k].name
                                 : run.command.cellNames[k - 1];
    ProcessCell(run, name);
  }
  return true;
}

}  // namespace

}  // namespace sizer
