#include "pxf/import_job.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "celldb/cell_files.h"
#include "celldb/outlines.h"
#include "console/error_trap.h"
#include "console/frame.h"
#include "platform/dos_path.h"
#include "platform/file_commit.h"
#include "platform/file_reads.h"
#include "platform/files.h"
#include "platform/ordered_work.h"
#include "platform/run_time_error.h"
#include "platform/threads.h"
#include "pxf/messages.h"
#include "pxf/run_steps.h"
#include "pxf/screen_rows.h"
#include "pxf/trap_table.h"
#include "pxfformat/cells_ref.h"
#include "pxfformat/pxf_reader.h"

namespace pxf {

using pxfformat::CellRecords;
using pxfformat::CellsRefEntry;
using pxfformat::PxfHeader;

namespace {

// Imported references are read into list 0; the walk keeps names only.
constexpr int kRecordLevel = 0;
constexpr int kFullColumn = 8;
constexpr int kCountColumn = 44;
constexpr int kWarningLastColumn = 76;

struct OpenedPxf {
  std::string text;
  PxfHeader header;
};

// A cell of job 3 read ahead of its turn on another thread: its file, its
// header and, when they read without a word to say, its records in tables
// of its own. Nothing at all when its file or header has anything to say:
// its turn then opens it as ever.
struct ReadAhead {
  std::optional<OpenedPxf> opened;
  bool recordsRead = false;
  CellRecords rec;
  std::vector<std::string> placedNames;
  std::unique_ptr<celldb::CellTables> tables;
  // Made from those records, which the cell's turn stores as they are.
  std::string encoded;
  celldb::OutlineParts bounds;
  // The .BPV of those bytes written to its temporary in the destination
  // under the cell's name as listed, for its turn to stage; nothing when
  // that write had anything to say (its turn then writes it as ever).
  platform::PreparedFile geometryFile;
};

using TakeAhead = std::function<std::optional<ReadAhead>()>;

// Tables for the cells read ahead, given back once a cell's turn has taken
// its records, so that they are made (and their memory faulted in) once.
class TablesPool {
 public:
  explicit TablesPool(const celldb::FormLimits& limits) : limits_(limits) {}
  std::unique_ptr<celldb::CellTables> Take() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      if (!free_.empty()) {
        std::unique_ptr<celldb::CellTables> t = std::move(free_.back());
        free_.pop_back();
        return t;
      }
    }
    return std::make_unique<celldb::CellTables>(limits_);
  }
  void Give(std::unique_ptr<celldb::CellTables> t) {
    if (!t) return;
    const std::lock_guard<std::mutex> hold(lock_);
    free_.push_back(std::move(t));
  }

 private:
  celldb::FormLimits limits_;
  std::mutex lock_;
  std::vector<std::unique_ptr<celldb::CellTables>> free_;
};

// The records read ahead into the run's tables, the run's old ones going
// back in their place: what ReadPxfRecords leaves there, by swapping.
void AdoptRecords(celldb::CellTables& run, celldb::CellTables& ahead) {
  std::swap(run.boxes, ahead.boxes);
  std::swap(run.paths, ahead.paths);
  std::swap(run.vertices, ahead.vertices);
  std::swap(run.nBoxes, ahead.nBoxes);
  std::swap(run.nPaths, ahead.nPaths);
  std::swap(run.nVertices, ahead.nVertices);
  std::swap(run.loadedCell, ahead.loadedCell);
  std::swap(run.refLists[kRecordLevel], ahead.refLists[kRecordLevel]);
}

// Opening and ReadHeader: the file's text and header, or nothing after the
// warning that says why. `ahead` holds them when they were read ahead.
std::optional<OpenedPxf> OpenPxf(PxfRun& run, const std::string& name, ReadAhead* ahead = nullptr) {
  console::Console& c = *run.console;
  console::PollKeys(c);
  if (ahead != nullptr && ahead->opened) {
    run.fileInHand = run.params.sourceDir + name + ".PXF";  // as its reading would have left it
    return std::move(ahead->opened);
  }
  if (name.empty()) {
    ShowWarning(c, kBlankCell);
    return std::nullopt;
  }
  // The name becomes part of a file name: it must be a plain stem.
  if (!celldb::IsValidCellName(name)) {
    ShowWarning(c, BadCellNameText(name));
    return std::nullopt;
  }
  OpenedPxf opened;
  if (!ReadFileStep(run, run.params.sourceDir + name + ".PXF", opened.text, MaxPxfFileBytes(run.tables.limits))) {
    return std::nullopt;
  }
  std::optional<PxfHeader> header;
  if (!console::RunStep(c, kStepOther, [&] { header = pxfformat::ReadPxfHeader(opened.text); })) return std::nullopt;
  if (!header) {
    ShowWarning(c, HeaderMissingText(name));
    return std::nullopt;
  }
  if (header->rank > run.tables.limits.rank) {
    ShowWarning(c, RankExceedsText(header->rank, name));
    return std::nullopt;
  }
  if (header->rank < 1) {
    ShowWarning(c, RankIncorrectText(header->rank, name));
    return std::nullopt;
  }
  opened.header = std::move(*header);
  return opened;
}

void WriteWarningLine(console::Console& c, int row, int column, int colour, const std::string& text) {
  console::WriteAt(c, row, column, colour, 6, text);
  const int end = column + static_cast<int>(text.size());
  if (end <= kWarningLastColumn) c.screen.WriteRepeated(' ', kWarningLastColumn - end + 1);
}

// The Full lines at column 8 and the Count lines at column 44, rows 18 to 21;
// standard error adds to a Full line what the screen leaves out (`fullDetail`).
void ShowWarningLines(console::Console& c, const std::string full[4], const std::string count[4],
                      const std::string fullDetail[4]) {
  bool shown = false;
  for (int k = 0; k < 4; ++k) {
    if (!full[k].empty()) {
      WriteWarningLine(c, kMessageTopRow + k, kFullColumn, 12, full[k]);
      console::ReportNotice(c, full[k], fullDetail[k]);
      shown = true;
    }
    if (!count[k].empty()) {
      WriteWarningLine(c, kMessageTopRow + k, kCountColumn, 14, count[k]);
      console::ReportNotice(c, count[k]);
      shown = true;
    }
  }
  if (!shown) return;
  console::ShowPausedContinue(c);
  console::ClearMessageArea(c, kMessagePanelRow);
}

bool HeaderOutline(const PxfHeader& h, std::int16_t outline[4]) {
  for (int k = 0; k < 4; ++k) {
    if (h.outline[k] < -32768 || h.outline[k] > 32767) return false;
    outline[k] = static_cast<std::int16_t>(h.outline[k]);
  }
  return true;
}

// Writes the cell's files from the tables into entry `target`: they are
// staged in the run's commit and put in place, all together, before the
// catalogue is written. On a failed write the entry and the count are put
// back and what was staged for the cell is dropped, so the catalogue never
// names a cell whose files were not replaced.
// `encoded` and `bounds`, when given, are the .BPV bytes and the outline's
// bounds made from the same tables ahead of the cell's turn.
// `prepared`, when given, is the .BPV of `encoded` already written to its
// temporary as destDir + name + ".BPV": staged as it is when the entry keeps
// that name, else dropped and the file written under the entry's own.
bool StoreCell(PxfRun& run, const std::string& name, int target, const PxfHeader& h, const CellRecords& rec,
               const std::int16_t outline[4], const std::string* encoded = nullptr,
               const celldb::OutlineParts* bounds = nullptr, platform::PreparedFile* prepared = nullptr) {
  celldb::Catalogue& cat = run.catalogue;
  const celldb::CatalogueEntry old = cat.slots[target];
  const int oldCount = cat.count;
  celldb::CatalogueEntry e;
  e.rankWord = static_cast<std::int16_t>(h.rank | 0x8000);
  for (int k = 0; k < 4; ++k) e.outline[k] = outline[k];
  e.boxCount = static_cast<std::int16_t>(rec.counters[pxfformat::kBoxKind]);
  e.pathCount = static_cast<std::int16_t>(rec.counters[pxfformat::kPathKind]);
  e.vertexCount = static_cast<std::int16_t>(rec.counters[pxfformat::kVertexKind]);
  e.refCount = static_cast<std::int16_t>(rec.counters[pxfformat::kRefKind]);
  // A cell already in the catalogue keeps its name as written there: a name
  // that differs only in case means the same cell and the same files.
  e.name = old.name.empty() ? name : old.name;
  cat.slots[target] = e;
  cat.SetName(target, e.name);
  if (target > cat.count) cat.count = target;

  std::string files;
  const std::size_t mark = run.commit.Mark();
  const console::StepOutcome written = console::RunStep(*run.console, kStepReplacing, [&] {
    run.fileInHand = run.params.destDir + name + ".BPV";
    celldb::CellFileWritten geometry;
    if (prepared != nullptr && *prepared && encoded != nullptr && e.name == name) {
      // What WriteEncodedGeometry does, its file written already.
      celldb::CatalogueEntry& stored = cat.slots[target];
      stored.boxCount = static_cast<std::int16_t>(run.tables.nBoxes);
      stored.pathCount = static_cast<std::int16_t>(run.tables.nPaths);
      stored.vertexCount = static_cast<std::int16_t>(run.tables.nVertices);
      geometry = {run.params.destDir + name + ".BPV", encoded->size()};
      run.commit.Stage(std::move(*prepared), target);
    } else {
      geometry = encoded != nullptr
                     ? celldb::WriteEncodedGeometry(run.params.destDir, cat, target, run.tables, *encoded, &run.commit)
                     : celldb::WriteCellGeometry(run.params.destDir, cat, target, run.tables, &run.commit);
    }
    files = FilesGeneratedText(geometry.fileName, static_cast<std::int64_t>(geometry.length));
    ShowFilesLine(run, files);
    console::BlinkMarker(*run.console);
    if (rec.counters[pxfformat::kRefKind] > 0) {
      run.fileInHand = run.params.destDir + name + ".CEL";
      const celldb::CellFileWritten refs =
          celldb::WriteCellRefs(run.params.destDir, cat, target, kRecordLevel, run.tables, &run.commit);
      // The .CEL stands on the same line, after the .BPV.
      if (refs.length > 0) {
        files += kFilesGeneratedGap;
        files += FilesGeneratedText(refs.fileName, static_cast<std::int64_t>(refs.length));
      }
    }
  });
  if (!written) {
    run.commit.DiscardSince(mark);
    cat.slots[target] = old;
    cat.count = oldCount;
    cat.SetName(target, old.name);
    return false;
  }
  // The outline comes from the tables now in hand, not from the files read back.
  const bool withRefs = rec.counters[pxfformat::kRefKind] > 0;
  if (bounds != nullptr) {
    celldb::OutlineParts& parts = run.outlineParts[target];
    std::copy(bounds->bounds, bounds->bounds + 4, parts.bounds);
    parts.refs.clear();
    if (withRefs) {
      const auto& list = run.tables.refLists[kRecordLevel];
      parts.refs.assign(list.refs.begin() + 1, list.refs.begin() + 1 + list.count);
    }
  } else {
    run.outlineParts[target] = celldb::OutlinePartsOfLoadedCell(run.tables, withRefs);
  }
  ShowFilesLine(run, files);
  return true;
}

ImportResult ImportCellOf(PxfRun& run, const std::string& name, const TakeAhead& takeAhead, TablesPool* pool);

bool TouchedInCatalogue(const celldb::Catalogue& cat, int index) {
  return index > 0 && cat.slots[index].Touched();
}

// The walk: the cell's file is open and its header read. True when the cell
// and everything below it was stored.
bool Visit(PxfRun& run, const std::string& name, const OpenedPxf& opened, int depth,
           std::vector<char>& levelFailed) {
  const int level = depth + 1;
  const auto below = static_cast<std::size_t>(level);
  if (opened.header.rank > 1) {
    // Ranks fall strictly along the references (checked below), so the walk
    // stays within the reference levels; a broken file cannot take it deeper.
    if (level >= static_cast<int>(run.tables.nameLists.size())) {
      ShowWarning(*run.console, RankExceedsText(opened.header.rank, name));
      levelFailed[depth] = 1;
      run.majorError = true;
      return false;
    }
    std::vector<std::string>& names = run.tables.nameLists[below];
    names.clear();
    if (!console::RunStep(*run.console, kStepOther,
                          [&] { names = pxfformat::CollectReferenceNames(opened.text, run.tables.limits.cell); })) {
      levelFailed[below] = 1;
    }
    for (std::size_t i = 0; i < names.size() && !levelFailed[below]; ++i) {
      bool failed = false;
      if (!run.Aborted()) {
        const std::string placed = names[i];
        const int index = run.catalogue.FindCell(placed);
        if (TouchedInCatalogue(run.catalogue, index)) continue;
        if (index == 0 || run.lesserCells) {
          std::optional<OpenedPxf> child = OpenPxf(run, placed);
          if (!child) {
            failed = true;
          } else if (child->header.rank >= opened.header.rank) {
            ShowWarning(*run.console, RankOrderText(placed, name));
            failed = true;
          } else {
            failed = !Visit(run, placed, *child, depth + 1, levelFailed);
          }
        }
      }
      if (failed || run.Aborted()) {
        levelFailed[below] = 1;
        run.majorError = true;
      }
    }
    if (levelFailed[below]) {
      levelFailed[below] = 0;
      levelFailed[depth] = 1;
      run.majorError = true;
      return false;
    }
  }
  return ImportCell(run, name) == ImportResult::kStored;
}

// Whether the source holds anything named CELLS.REF: a file that cannot be
// read is still the cell list the user gave, and its fault is reported.
bool CellsRefPresent(const PxfRun& run) {
  try {
    platform::ResolveExisting(run.params.sourceDir + std::string(pxfformat::kCellsRefFile));
    return true;
  } catch (const platform::RunTimeError&) {
    return false;
  }
}

// Without CELLS.REF, job 3 takes every PXF file of the source folder, each
// cell named by its file and ranked by its header, as strmin writes them
// (strmin makes no CELLS.REF). The names come first; the headers are read
// once the operator has agreed to the replacement.
std::optional<std::vector<std::string>> ListPxfFiles(PxfRun& run) {
  console::Console& c = *run.console;
  std::vector<std::string> files;
  if (!console::RunStep(c, kStepOther, [&] { files = platform::FilesWithExtension(run.params.sourceDir, ".PXF"); })) {
    run.cellListError = true;
    return std::nullopt;
  }
  if (files.empty()) {
    ShowWarning(c, NoPxfFilesText(run.params.sourceShown));
    run.cellListError = true;
    return std::nullopt;
  }
  const std::string notice = NoCellsRefText(run.params.sourceShown);
  ShowStepLine(run, notice);
  console::ReportNotice(c, notice);
  return files;
}

// The cells of the listed files with the ranks of their headers. A file
// whose name is no cell name, that cannot be read or has no header is named
// and left out.
std::vector<CellsRefEntry> RankPxfFiles(PxfRun& run, const std::vector<std::string>& files) {
  console::Console& c = *run.console;
  std::vector<CellsRefEntry> entries;
  for (const std::string& file : files) {
    console::PollKeys(c);
    if (run.Aborted()) break;
    const std::string name = file.substr(0, file.size() - 4);
    if (!celldb::IsValidCellName(name)) {
      ShowWarning(c, BadCellNameText(name));
      run.cellsSkipped = true;
      continue;
    }
    std::string text;
    if (!ReadFileStep(run, run.params.sourceDir + file, text, MaxPxfFileBytes(run.tables.limits))) {
      run.cellsSkipped = true;
      continue;
    }
    std::optional<PxfHeader> header;
    if (!console::RunStep(c, kStepOther, [&] { header = pxfformat::ReadPxfHeader(text); })) {
      run.cellsSkipped = true;
      continue;
    }
    if (!header) {
      ShowWarning(c, HeaderMissingText(name));
      run.cellsSkipped = true;
      continue;
    }
    // A rank the import refuses is refused there, by name, with its value.
    const std::int64_t rank = std::clamp<std::int64_t>(header->rank, -1, 1000);
    entries.push_back({name, static_cast<int>(rank)});
  }
  return entries;
}

std::optional<std::vector<CellsRefEntry>> ReadCellsRef(PxfRun& run) {
  std::string text;
  if (!ReadFileStep(run, run.params.sourceDir + "CELLS.REF", text, celldb::kMaxCatalogueFileBytes)) {
    run.cellListError = true;
    return std::nullopt;
  }
  pxfformat::CellsRefRead read;
  if (!console::RunStep(*run.console, kStepOther, [&] { read = pxfformat::ParseCellsRef(text); })) {
    run.cellListError = true;
    return std::nullopt;
  }
  switch (read.status) {
    case pxfformat::CellsRefStatus::kRead: return std::move(read.entries);
    case pxfformat::CellsRefStatus::kNoCount: ShowWarning(*run.console, kNoCellCount); break;
    case pxfformat::CellsRefStatus::kWrongCount: ShowWarning(*run.console, kWrongCellCount); break;
    case pxfformat::CellsRefStatus::kTooMany: ShowWarning(*run.console, kTooManyCellsRef); break;
  }
  run.cellListError = true;
  return std::nullopt;
}

// The rank rule against the catalogue as it will stand with this cell
// stored: every cell it places (list 0, just read) ranks below it, and it
// never places itself; when its rank grows, every cell of the drawing that
// places it still ranks above it. Otherwise a cycle could be stored, and
// the cell keeps its old version. False after the message that says why.
bool RanksHold(PxfRun& run, const std::string& name, int target, int rank) {
  const celldb::Catalogue& cat = run.catalogue;
  const auto& placed = run.tables.refLists[static_cast<std::size_t>(kRecordLevel)];
  for (int k = 1; k <= placed.count; ++k) {
    const int index = celldb::CellIndexOf(placed.refs[static_cast<std::size_t>(k)]);
    const celldb::CatalogueEntry& p = cat.slots[static_cast<std::size_t>(index)];
    if (index == target || p.Rank() >= rank) {
      ShowWarning(*run.console, RankOrderText(index == target ? name : p.name, name));
      return false;
    }
  }
  const bool known = target <= cat.count && !cat.slots[static_cast<std::size_t>(target)].name.empty();
  if (!known || rank <= cat.slots[static_cast<std::size_t>(target)].Rank()) return true;
  // The rank grows: read the placements of the cells that may place it.
  if (run.tables.refLists.size() < 2) return true;
  constexpr int kScratchLevel = 1;
  for (int z = 1; z <= std::min(cat.count, celldb::kMaxCatalogueCells); ++z) {
    const celldb::CatalogueEntry& parent = cat.slots[static_cast<std::size_t>(z)];
    if (z == target || parent.refCount <= 0 || parent.Rank() > rank) continue;
    std::vector<celldb::CellRefRecord> refs;
    if (const auto stored = run.outlineParts.find(z); stored != run.outlineParts.end()) {
      refs = stored->second.refs;
    } else {
      celldb::CellFileRead read;
      run.fileInHand = run.params.destDir + parent.name + ".CEL";
      if (!console::RunStep(*run.console, kStepOpenForReading,
                            [&] { read = celldb::ReadCellRefs(run.params.destDir, cat, z, kScratchLevel, run.tables); })) {
        return false;
      }
      const auto& list = run.tables.refLists[kScratchLevel];
      if (read.status == celldb::CellFileStatus::kLoaded) {
        refs.assign(list.refs.begin() + 1, list.refs.begin() + 1 + list.count);
      }
    }
    for (const celldb::CellRefRecord& r : refs) {
      if (celldb::CellIndexOf(r) == target) {
        ShowWarning(*run.console, RankOrderText(name, parent.name));
        return false;
      }
    }
  }
  return true;
}

// Puts the stored cells' files and the catalogue that names them in place
// as one: a run killed part-way leaves the drawing as it was or as the
// whole import makes it, and one that fails to leaves it as it was.
void CommitStoredCells(PxfRun& run) {
  if (run.commit.Empty()) return;
  run.commit.Retag(0, 0);
  run.fileInHand = run.params.destDir;
  if (console::RunStep(*run.console, kStepOther, [&] { run.commit.Commit(); })) return;
  run.majorError = true;
  run.cellsStored = 0;
}

}  // namespace

ImportResult ImportCell(PxfRun& run, const std::string& name) { return ImportCellOf(run, name, {}, nullptr); }

namespace {

ImportResult ImportCellOf(PxfRun& run, const std::string& name, const TakeAhead& takeAhead, TablesPool* pool) {
  console::Console& c = *run.console;
  ShowStepLine(run, DoingConversionsText(name));
  console::PollKeys(c);
  if (run.Aborted()) return ImportResult::kAborted;
  int target = run.catalogue.FindCell(name);
  // Only a cell that would be appended can overflow the catalogue.
  if (target == 0 && run.catalogue.count >= celldb::kMaxCatalogueCells) {
    ShowWarning(c, kTooManyCells);
    run.Abort();
    return ImportResult::kAborted;
  }
  std::optional<ReadAhead> ahead = takeAhead ? takeAhead() : std::nullopt;
  std::optional<OpenedPxf> opened = OpenPxf(run, name, ahead ? &*ahead : nullptr);
  if (!opened) {
    run.cellsSkipped = true;
    return ImportResult::kMissing;
  }
  if (target == 0) target = run.catalogue.count + 1;

  CellRecords rec;
  console::StepOutcome read;
  bool adopted = false;
  if (ahead && ahead->recordsRead &&
      pxfformat::PlaceReferences(run.catalogue, *ahead->tables, kRecordLevel, ahead->placedNames)) {
    AdoptRecords(run.tables, *ahead->tables);
    rec = ahead->rec;
    adopted = true;
  } else {
    read = console::RunStep(c, kStepOther, [&] {
      pxfformat::ReadPxfRecords(opened->text, run.catalogue, run.tables, kRecordLevel, rec,
                                [&] { ShowWarning(c, kLayerError); });
    });
  }
  if (ahead && pool != nullptr) pool->Give(std::move(ahead->tables));
  // A file read past its end is not stored: its cut-off records would replace a whole cell.
  if (!read) {
    run.majorError = true;
    return ImportResult::kNotStored;
  }

  std::int16_t outline[4];
  std::string refusal = RecordRefusalText(rec, name);
  if (refusal.empty() && !HeaderOutline(opened->header, outline)) refusal = OutOfRangeText(name);
  // A full table stops the reading, so its counts differ too and are shown
  // beside the Full line; a refused record says why on its own.
  std::string fullLines[pxfformat::kRecordKinds];
  std::string countLines[pxfformat::kRecordKinds];
  std::string fullDetails[pxfformat::kRecordKinds];
  const celldb::FormLimits& form = run.tables.limits;
  const int formLimit[pxfformat::kRecordKinds] = {form.cell, form.box, form.path, form.vtx};
  for (int k = 0; k < pxfformat::kRecordKinds; ++k) {
    const auto kind = static_cast<pxfformat::RecordKind>(k);
    const std::int64_t said = pxfformat::HeaderCount(opened->header, kind);
    if (rec.TableFull() && rec.stopKind == kind) {
      fullLines[k] = FullLineText(kKindLetters[k], said, rec.counters[k]);
      // Which cell, and which allocation it outgrew.
      fullDetails[k] = FullDetailText(name, kKindKeys[k], formLimit[k]);
    }
    if (refusal.empty() && rec.counters[k] != said) countLines[k] = CountLineText(kKindLetters[k], said, rec.counters[k]);
  }
  ShowWarningLines(c, fullLines, countLines, fullDetails);
  if (rec.TableFull()) {
    run.majorError = true;
    return ImportResult::kNotStored;
  }
  if (!refusal.empty()) {
    ShowWarning(c, refusal);
    run.majorError = true;
    return ImportResult::kNotStored;
  }
  if (!RanksHold(run, name, target, static_cast<int>(opened->header.rank))) {
    run.majorError = true;
    return ImportResult::kNotStored;
  }
  if (!StoreCell(run, name, target, opened->header, rec, outline, adopted ? &ahead->encoded : nullptr,
                 adopted ? &ahead->bounds : nullptr, adopted ? &ahead->geometryFile : nullptr)) {
    run.majorError = true;
    return ImportResult::kNotStored;
  }
  ++run.cellsStored;
  return ImportResult::kStored;
}

}  // namespace

void ImportWithLesser(PxfRun& run, const std::string& name) {
  std::optional<OpenedPxf> opened = OpenPxf(run, name);
  if (!opened) {
    run.majorError = true;
    run.cellsSkipped = true;
    return;
  }
  std::vector<char> levelFailed(static_cast<std::size_t>(run.tables.limits.rank) + 1, 0);
  Visit(run, name, *opened, 0, levelFailed);
  if (levelFailed[0]) run.majorError = true;
}

namespace {

// Job 3's cells in list order. Each cell's file is read, its header found
// and its records read ahead, side by side on the threads the run may use,
// while the cells before it are stored; in its own turn it takes what was
// read. What depends on the cells stored before it (the placed cells'
// entries, the rank rule, the catalogue) is done in its turn, and a cell
// with anything to say (a file missing or refused, no header, a rank
// refused, a record refused, a table full, a layer above 32) is read again
// in its turn as ever, so the screens, messages and files are those of one
// cell after the other.
void ImportAllCells(PxfRun& run) {
  console::Console& c = *run.console;
  const std::vector<std::string>& names = run.params.nameList;
  const int threads = platform::WorkerThreads();
  if (threads < 2 || names.size() < 2) {
    for (const std::string& name : names) {
      if (run.Aborted()) break;
      ImportCell(run, name);
      console::PollKeys(c);
    }
    return;
  }
  TablesPool pool(run.tables.limits);
  const std::string sourceDir = run.params.sourceDir;
  const std::string destDir = run.params.destDir;
  const celldb::FormLimits limits = run.tables.limits;
  const auto job = [&](std::size_t i, std::size_t) -> ReadAhead {
    ReadAhead ahead;
    const std::string& name = names[i];
    if (name.empty() || !celldb::IsValidCellName(name)) return ahead;
    try {
      std::optional<std::string> text = platform::ReadWholeFileUpTo(sourceDir + name + ".PXF", MaxPxfFileBytes(limits));
      if (!text) return ahead;
      std::optional<PxfHeader> header = pxfformat::ReadPxfHeader(*text);
      if (!header || header->rank > limits.rank || header->rank < 1) return ahead;
      ahead.opened = OpenedPxf{std::move(*text), std::move(*header)};
    } catch (const platform::RunTimeError&) {
      return ahead;  // said in its turn, by the trap
    }
    ahead.tables = pool.Take();
    try {
      bool highLayer = false;
      pxfformat::ReadPxfRecordsUnplaced(ahead.opened->text, *ahead.tables, kRecordLevel, ahead.rec, ahead.placedNames,
                                        highLayer);
      ahead.recordsRead = ahead.rec.stop == pxfformat::RecordStop::kNone && !highLayer;
      if (ahead.recordsRead) {
        ahead.encoded = celldb::EncodeGeometry(*ahead.tables);
        ahead.bounds = celldb::OutlinePartsOfLoadedCell(*ahead.tables, false);
      }
    } catch (const platform::RunTimeError&) {
      ahead.recordsRead = false;  // read past the end: its turn reads it again
    }
    if (ahead.recordsRead) {
      // The write of the cell's .BPV too, so that its turn only stages it,
      // its write-back started at once, so that the commit's wait finds it
      // on the disk rather than begin it.
      try {
        ahead.geometryFile = platform::FileCommit::PrepareWritingBack(destDir + name + ".BPV", ahead.encoded);
      } catch (const platform::RunTimeError&) {
        // said in its turn, which writes it as ever
      }
    }
    return ahead;
  };
  // Far enough ahead that the thread reading rarely waits for the turns,
  // and the turns rarely read themselves: each cell ahead holds its text and
  // tables until its turn.
  const std::size_t window = std::min<std::size_t>(static_cast<std::size_t>(threads) * 8, 32);
  platform::OrderedWork<ReadAhead> work(names.size(), threads, window, job);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (run.Aborted()) break;
    ImportCellOf(run, names[i], [&] { return work.Take(i); }, &pool);
    console::PollKeys(c);
  }
}

}  // namespace

void ImportJob(PxfRun& run) {
  console::Console& c = *run.console;
  if (run.params.job == kAllFromPxf && !CellsRefPresent(run)) {
    const std::optional<std::vector<std::string>> files = ListPxfFiles(run);
    if (!files || run.Aborted()) return;
    if (!AskReplaceQuestion(run)) return;
    ShowStepLine(run, kReadingSortingPxfFiles);
    std::vector<CellsRefEntry> entries = RankPxfFiles(run, *files);
    if (run.Aborted()) return;
    pxfformat::SortByRank(entries);
    run.params.nameList.clear();
    for (const CellsRefEntry& e : entries) run.params.nameList.push_back(e.name);
  } else if (run.params.job == kAllFromPxf) {
    std::optional<std::vector<CellsRefEntry>> entries = ReadCellsRef(run);
    if (!entries || run.Aborted()) return;
    if (!AskReplaceQuestion(run)) return;
    for (std::size_t i = 0; i < entries->size();) {
      if (pxfformat::IsCorrectEntry((*entries)[i])) {
        ++i;
        continue;
      }
      ShowWarning(c, kIncorrectCellReference);
      run.cellsSkipped = true;
      entries->erase(entries->begin() + static_cast<std::ptrdiff_t>(i));
    }
    ShowStepLine(run, kReadingSortingCellsRef);
    pxfformat::SortByRank(*entries);
    run.params.nameList.clear();
    for (const CellsRefEntry& e : *entries) run.params.nameList.push_back(e.name);
  }

  bool failed = false;
  const celldb::CatalogueStatus status = LoadCatalogue(run, run.params.destDir, failed);
  if (failed || status == celldb::CatalogueStatus::kRefused) {
    // A destination catalogue that cannot be read must not be replaced by a new one.
    run.cellListError = true;
    return;
  }
  if (status == celldb::CatalogueStatus::kMissing) {
    run.catalogue.Clear();
    ShowStepLine(run, kMakingDestinationCatalogue);
  }
  run.majorError = false;
  if (run.params.job == kNamedFromPxf) {
    for (const std::string& name : run.params.nameList) {
      if (run.Aborted()) break;
      ImportWithLesser(run, name);
      console::PollKeys(c);
    }
  } else {
    ImportAllCells(run);
  }

  // A catalogue that cannot be replaced would leave new cell files beside
  // entries that no longer fit them: then nothing of the run is put in place.
  run.fileInHand = run.params.destDir + "CELLS.DBD";
  if (!run.commit.Empty() &&
      !console::RunStep(c, kStepReplacing, [&] { platform::CheckReplaceable(run.fileInHand); })) {
    run.commit.Discard();
    run.cellsStored = 0;
    run.majorError = true;
    return;
  }
  // The outlines are found before anything is put in place: every cell
  // this run stored is known from its tables, and the others' files stay.
  ShowStepLine(run, kFindingOutlines);
  console::RunStep(c, kStepOther, [&] {
    celldb::ComputeOutlines(
        run.params.destDir, run.catalogue, run.tables, [&] { console::BlinkMarker(c); },
        [&](const std::string& file) { ShowWarning(c, MissingFileText(file)); },
        [&](const celldb::CellFileRead& file) { ShowWarning(c, CellFileRefusedText(file)); },
        &run.outlineParts);
  });
  run.fileInHand = run.params.destDir + "CELLS.DBD";
  if (!console::RunStep(c, kStepOther, [&] {
        run.commit.Stage(run.fileInHand, celldb::FormatCatalogue(run.catalogue));
      })) {
    run.commit.Discard();
    run.cellsStored = 0;
    run.majorError = true;
    return;
  }
  CommitStoredCells(run);
}

}  // namespace pxf
