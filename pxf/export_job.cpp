#include "pxf/export_job.h"

#include <algorithm>

#include "celldb/cell_files.h"
#include "console/error_trap.h"
#include "console/frame.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/ordered_work.h"
#include "platform/run_time_error.h"
#include "platform/threads.h"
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

// The text of the cell's PXF file from the tables it was read into.
std::string FormatCell(const celldb::DrawingConstants& constants, const std::string& versionText,
                       const celldb::Catalogue& cat, const celldb::CatalogueEntry& entry, const std::string& name,
                       const celldb::CellTables& t, int level, int* brokenPath) {
  pxfformat::PxfHeader h;
  h.name = name;
  h.drawingVersion = constants.versionText;
  h.converterVersion = versionText;
  h.unitsPerPhysical = constants.unitsPerPhysical;
  h.unitName = constants.unitName;
  h.date = platform::DateText();
  h.time = platform::TimeText();
  h.rank = entry.Rank();
  for (int k = 0; k < 4; ++k) h.outline[k] = entry.outline[k];
  return pxfformat::FormatPxfCell(h, cat, t, level, entry.refCount, brokenPath);
}

void RecordWritten(PxfRun& run, const std::string& name, const std::string& fullName, std::size_t length) {
  run.writtenNames.push_back(name);
  run.writtenSet.insert(name);
  ShowFilesLine(run, FilesGeneratedText(fullName, static_cast<std::int64_t>(length)));
  console::BlinkMarker(*run.console);
}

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

void WritePxfCell(PxfRun& run, const std::string& name, int level,
                  const std::function<std::optional<FormattedAhead>()>& ahead) {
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
  const std::string fullName = run.params.destDir + name + ".PXF";
  if (std::optional<FormattedAhead> done = ahead ? ahead() : std::nullopt; done && done->file) {
    // Read, formatted and written without a word to say: only staging is left.
    run.fileInHand = fullName;
    const std::size_t length = done->length;
    if (!console::RunStep(c, kStepReplacing, [&] {
          run.commit.Stage(std::move(done->file), static_cast<int>(run.writtenNames.size()));
        })) {
      run.cellsSkipped = true;
      return;
    }
    RecordWritten(run, name, fullName, length);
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

  int brokenPath = 0;
  const std::string text = FormatCell(run.constants, c.versionText, run.catalogue, entry, name, t, level, &brokenPath);
  // A damaged .BPV is no reason to lose the rest of the cell, but the run
  // must not pass for a clean one.
  if (brokenPath != 0) {
    ShowWarning(c, BrokenChainText(brokenPath, name));
    run.majorError = true;
  }

  run.fileInHand = fullName;
  // Staged: every PXF file of the run is put in place at its end, together.
  if (!console::RunStep(c, kStepReplacing, [&] {
        run.commit.Stage(fullName, text, static_cast<int>(run.writtenNames.size()));
      })) {
    run.cellsSkipped = true;
    return;
  }
  RecordWritten(run, name, fullName, text.size());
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

// Job 1's cells in catalogue order. The cells are read, formatted and
// written to their temporaries ahead, side by side on the threads the run
// may use; each is staged in its own turn, after its step line and key
// poll, so the screens, messages and files are those of one cell after the
// other. A cell with anything to say (a file missing or refused, a damaged
// chain, any error) is left to its turn and done there as ever.
void ExportAllCells(PxfRun& run) {
  const celldb::Catalogue& cat = run.catalogue;
  const int count = cat.count;
  const int threads = platform::WorkerThreads();
  if (threads < 2 || count < 2) {
    for (int i = 1; i <= count && !run.Aborted(); ++i) WritePxfCell(run, cat.slots[i].name, kScratchLevel);
    return;
  }
  // What the threads share is only read while they run: the entries the
  // names find, looked up here once (the lookup builds its index lazily).
  std::vector<int> found(static_cast<std::size_t>(count) + 1, 0);
  for (int i = 1; i <= count; ++i) {
    if (celldb::IsValidCellName(cat.slots[i].name)) found[i] = cat.FindCell(cat.slots[i].name);
  }
  std::vector<celldb::CellTables> scratch(static_cast<std::size_t>(threads), celldb::CellTables(run.tables.limits));
  const std::string sourceDir = run.params.sourceDir;
  const std::string destDir = run.params.destDir;
  const std::string versionText = run.console->versionText;
  const celldb::DrawingConstants& constants = run.constants;
  const auto job = [&](std::size_t i, std::size_t thread) -> FormattedAhead {
    const int index = found[i + 1];
    if (index == 0) return {};
    const celldb::CatalogueEntry& entry = cat.slots[index];
    celldb::CellTables& t = scratch[thread];
    try {
      if (celldb::ReadCellGeometry(sourceDir, cat, index, t).status != celldb::CellFileStatus::kLoaded) return {};
      t.refLists[kScratchLevel].count = 0;
      if (entry.refCount > 0 && celldb::ReadCellRefs(sourceDir, cat, index, kScratchLevel, t).status !=
                                    celldb::CellFileStatus::kLoaded) {
        return {};
      }
      int brokenPath = 0;
      const std::string text = FormatCell(constants, versionText, cat, entry, entry.name, t, kScratchLevel, &brokenPath);
      if (brokenPath != 0) return {};
      FormattedAhead done;
      done.length = text.size();
      done.file = platform::FileCommit::PrepareWritingBack(destDir + entry.name + ".PXF", text);
      return done;
    } catch (const platform::RunTimeError&) {
      return {};  // said in its turn, by the trap
    }
  };
  // Far enough ahead that no thread waits for the turns: each cell ahead
  // waits as a temporary on the disk for its turn.
  const std::size_t ahead = std::min<std::size_t>(static_cast<std::size_t>(threads) * 8, 32);
  platform::OrderedWork<FormattedAhead> work(static_cast<std::size_t>(count), threads, ahead, job);
  for (int i = 1; i <= count && !run.Aborted(); ++i) {
    const auto turn = static_cast<std::size_t>(i - 1);
    WritePxfCell(run, cat.slots[i].name, kScratchLevel, [&] { return work.Take(turn); });
  }
}

void ExportCells(PxfRun& run) {
  bool failed = false;
  if (LoadCatalogue(run, run.params.sourceDir, failed) != celldb::CatalogueStatus::kLoaded) {
    run.cellListError = true;
    return;
  }
  if (!LoadConstants(run, run.params.sourceDir)) {
    run.constsMissing = true;
    return;
  }

  if (run.params.job == kAllToPxf) {
    if (!AskReplaceQuestion(run)) return;
    ExportAllCells(run);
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
