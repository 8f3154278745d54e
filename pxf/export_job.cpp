#include "pxf/export_job.h"

#include "celldb/cell_files.h"
#include "console/error_trap.h"
#include "console/frame.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "pxf/messages.h"
#include "pxfformat/cells_ref.h"
#include "pxfformat/pxf_writer.h"
#include "pxf/run_steps.h"
#include "pxf/trap_table.h"

namespace pxf {

namespace {

// The level WritePxfCell reads references into: the walk uses 1 and up.
constexpr int kScratchLevel = 0;

// Reads the .BPV (or .CEL into `level`) as a reading step. False when the
// cell's file could not be read; the warning has been shown.
bool ReadCellFile(PxfRun& run, int index, int level, bool refs) {
  celldb::CellFileRead read;
  const std::string dir = run.params.sourceDir;
  run.fileInHand = dir + run.catalogue.slots[index].name + (refs ? ".CEL" : ".BPV");
  const console::StepOutcome done = console::RunStep(*run.console, kStepOpenForReading, [&] {
    read = refs ? celldb::ReadCellRefs(dir, run.catalogue, index, level, run.tables)
                : celldb::ReadCellGeometry(dir, run.catalogue, index, run.tables);
  });
  if (done && read.status == celldb::CellFileStatus::kLoaded) return true;
  if (run.Aborted()) return false;
  if (done && read.status == celldb::CellFileStatus::kMissing) {
    ShowWarning(*run.console, read.fileName + std::string(kEmptyPxfGenerated));
  } else if (done) {
    ShowWarning(*run.console, CellFileRefusedText(read));
  }
  run.majorError = true;
  return false;
}

void ClearGeometry(celldb::CellTables& t) { t.nBoxes = t.nPaths = t.nVertices = 0; }

bool Written(const PxfRun& run, const std::string& name) { return run.writtenSet.contains(name); }

void Visit(PxfRun& run, int index, int depth) {
  const celldb::CatalogueEntry& entry = run.catalogue.slots[index];
  const int rank = entry.Rank();
  const int level = depth + 1;
  if (rank > 1 && level >= static_cast<int>(run.tables.refLists.size())) {
    // Deeper than the reference levels this FORM.DBD allows.
    ShowWarning(*run.console, RankExceedsText(rank, entry.name));
    run.majorError = true;
  } else if (rank > 1) {
    auto& list = run.tables.refLists[level];
    list.count = 0;
    if (entry.refCount > 0 && !ReadCellFile(run, index, level, true)) list.count = 0;
    for (int i = 1; i <= list.count && !run.Aborted(); ++i) {
      const int placedIndex = celldb::CellIndexOf(list.refs[i]);
      const std::string placed = run.catalogue.slots[placedIndex].name;
      if (Written(run, placed)) continue;
      const int child = run.catalogue.FindCell(placed);
      if (child == 0) {
        WritePxfCell(run, placed, kScratchLevel);  // reports the missing cell
        continue;
      }
      // Ranks fall along the references; a placed cell that breaks the rule
      // (or a cycle) is reported instead of walked.
      if (run.catalogue.slots[child].Rank() >= rank) {
        ShowWarning(*run.console, RankOrderText(placed, entry.name));
        run.majorError = true;
        continue;
      }
      Visit(run, child, depth + 1);
    }
  }
  WritePxfCell(run, entry.name, kScratchLevel);
}

}  // namespace

void WritePxfCell(PxfRun& run, const std::string& name, int level) {
  console::Console& c = *run.console;
  ShowStepLine(run, DoingConversionsText(name));
  console::PollKeys(c);
  if (run.Aborted()) return;
  if (!celldb::IsValidCellName(name)) {
    ShowWarning(c, BadCellNameText(name));
    run.cellsSkipped = true;
    return;
  }
  const int index = run.catalogue.FindCell(name);
  if (index == 0) {
    ShowWarning(c, name + std::string(kMissingFromCatalogue));
    run.cellsSkipped = true;
    return;
  }
  const celldb::CatalogueEntry& entry = run.catalogue.slots[index];
  celldb::CellTables& t = run.tables;
  if (!ReadCellFile(run, index, level, false)) {
    if (run.Aborted()) return;
    ClearGeometry(t);
  }
  auto& list = t.refLists[level];
  list.count = 0;
  if (entry.refCount > 0 && !ReadCellFile(run, index, level, true)) {
    if (run.Aborted()) return;
    list.count = 0;
  }

  pxfformat::PxfHeader h;
  h.name = name;
  h.drawingVersion = run.constants.versionText;
  h.converterVersion = c.versionText;
  h.unitsPerPhysical = run.constants.unitsPerPhysical;
  h.unitName = run.constants.unitName;
  h.date = platform::DateText();
  h.time = platform::TimeText();
  h.rank = entry.Rank();
  for (int k = 0; k < 4; ++k) h.outline[k] = entry.outline[k];
  int brokenPath = 0;
  const std::string text = pxfformat::FormatPxfCell(h, run.catalogue, t, level, entry.refCount, &brokenPath);
  // A damaged .BPV is no reason to lose the rest of the cell, but the run
  // must not pass for a clean one.
  if (brokenPath != 0) {
    ShowWarning(c, BrokenChainText(brokenPath, name));
    run.majorError = true;
  }

  const std::string fullName = run.params.destDir + name + ".PXF";
  run.fileInHand = fullName;
  // Staged: every PXF file of the run is put in place at its end, together.
  if (!console::RunStep(c, kStepReplacing, [&] {
        run.commit.Stage(fullName, text, static_cast<int>(run.writtenNames.size()));
      })) {
    run.cellsSkipped = true;
    return;
  }
  run.writtenNames.push_back(name);
  run.writtenSet.insert(name);
  ShowFilesLine(run, FilesGeneratedText(fullName, static_cast<std::int64_t>(text.size())));
  console::BlinkMarker(c);
}

void ExportWithLesser(PxfRun& run, const std::string& name) {
  const int index = celldb::IsValidCellName(name) ? run.catalogue.FindCell(name) : 0;
  if (index == 0) {
    WritePxfCell(run, name, kScratchLevel);  // reports the name
    return;
  }
  Visit(run, index, 0);
}

namespace {

// Puts the run's PXF files in place, all at once.
void CommitPxfFiles(PxfRun& run) {
  if (run.commit.Empty()) return;
  run.fileInHand = run.params.destDir;
  if (!console::RunStep(*run.console, kStepOther, [&] { run.commit.Commit(); })) run.majorError = true;
}

void ExportCells(PxfRun& run);

}  // namespace

void ExportJob(PxfRun& run) {
  ExportCells(run);
  // Whatever ended the job, the files finished so far are put in place.
  CommitPxfFiles(run);
}

namespace {

void ExportCells(PxfRun& run) {
  bool failed = false;
  if (LoadCatalogue(run, run.params.sourceDir, failed) != celldb::CatalogueStatus::kLoaded) {
    run.cellListError = true;
    return;
  }
  std::optional<celldb::DrawingConstants> constants;
  run.fileInHand = run.params.sourceDir + "CONSTS.DBD";
  if (!console::RunStep(*run.console, kStepOpenForReading, [&] {
        constants = celldb::ReadConstants(run.params.sourceDir, celldb::ConstantsReading::kLowerCaseUnit);
      })) {
    run.constsMissing = true;
    return;
  }
  if (!constants) {
    ShowWarning(*run.console, MissingFileText(run.fileInHand));
    run.constsMissing = true;
    return;
  }
  run.constants = *constants;

  if (run.params.job == kAllToPxf) {
    if (!AskReplaceQuestion(run)) return;
    for (int i = 1; i <= run.catalogue.count && !run.Aborted(); ++i) {
      WritePxfCell(run, run.catalogue.slots[i].name, kScratchLevel);
    }
    if (!run.Aborted()) {
      // CELLS.REF names the PXF files: it goes into place with them, as one.
      // One that cannot be written fails the run; the PXF files still go.
      run.fileInHand = run.params.destDir + std::string(pxfformat::kCellsRefFile);
      if (!console::RunStep(*run.console, kStepReplacing, [&] {
            run.commit.Stage(run.fileInHand, celldb::FormatCatalogue(run.catalogue), -1);
          })) {
        run.majorError = true;
      }
      CommitPxfFiles(run);
    }
    return;
  }
  for (const std::string& name : run.params.nameList) {
    if (run.Aborted()) break;
    if (run.lesserCells) {
      ExportWithLesser(run, name);
    } else {
      WritePxfCell(run, name, kScratchLevel);
    }
  }
}

}  // namespace

}  // namespace pxf
