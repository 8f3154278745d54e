#include "strmin/hierarchy.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "console/error_trap.h"
#include "console/frame.h"
#include "console/report_printer.h"
#include "platform/dos_path.h"
#include "platform/files.h"
#include "platform/number_form.h"
#include "platform/ordered_work.h"
#include "platform/run_time_error.h"
#include "platform/text_case.h"
#include "platform/threads.h"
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
  if (k != 0 && run.table[k].seenInPass == run.reading.passNumber) {
    // A second structure of a name already read in this pass: the first is
    // the one kept, as a reader that builds a table by name keeps it; the
    // later one adds nothing to the hierarchy and is not converted.
    h.processed = false;
    StructureEntry& e = run.table[k];
    run.duplicateStructures = true;
    if (!e.duplicateSaid) {
      e.duplicateSaid = true;
      const console::Message m = DuplicateStructureMessage(name);
      ShowPausedMessage(run, m);
      console::PrintReportLine(*run.console, m.text);
    }
    return;
  }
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
  run.table[k].seenInPass = run.reading.passNumber;
  h.currentIndex = k;
  console::Console& c = *run.console;
  console::PrintCentredLine(c, kStructureRow, 14, StructureLine(name));
  console::PrintCentredLine(c, kRankRow, 14, PresentRankLine(h.currentRank));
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
  // The raised rank is the structure's only once its ENDSTR stores it; the
  // pass asks for another when the table changes, not before, so that a
  // raise that is never stored cannot ask for passes for ever.
  const int r = run.table[k].rank;
  if (r >= h.currentRank) h.currentRank = r + 1;
}

void HierarchyStructureEnd(StrminRun& run) {
  HierarchyState& h = run.hierarchy;
  if (!h.processed) return;
  h.processed = false;
  const int k = FindStructure(run.table, h.currentName);
  run.lastLookedUp = h.currentName;
  if (k == 0) return;
  if (run.table[k].rank != h.currentRank) {
    run.table[k].rank = h.currentRank;
    h.anotherPass = true;
  }
}

bool ReportRunawayRanks(StrminRun& run) {
  int deepest = 0;
  for (int k = 1; k <= run.table.structureCount; ++k)
    if (run.table[k].rank > kMaxRank && (deepest == 0 || run.table[k].rank > run.table[deepest].rank)) deepest = k;
  if (deepest == 0) return false;
  const std::vector<std::string> cycle = FindPlacementCycle(run.table);
  const console::Message m =
      cycle.empty() ? NestingTooDeepMessage(run.table[deepest].structName) : PlacementCycleMessage(cycle);
  ShowPausedMessage(run, m);
  console::PrintReportLine(*run.console, m.text);
  return true;
}

namespace {

// What probing one file that may be present found, on whichever thread;
// the main thread takes the outcomes in table order, so every message, trap
// and line comes out as if the files were read one by one.
struct Probe {
  ProbeResult found;
  std::exception_ptr error;
  bool notPresent = false;  // the error only says no file is there to probe
};

// The tail first, where this tool puts the header; the whole file only when
// the tail holds none. Each thread reads into a buffer of its own, kept from
// file to file: the files are small, and fresh memory (or a mapping made and unmapped for each,
// with several threads running) costs more than the copy.
Probe ProbeFile(const std::string& dosPath, std::vector<char>& buffer) {
  Probe p;
  if (dosPath.empty()) return p;  // not there: nothing found
  try {
    ProbeResult inTail;
    const platform::FileText read = platform::ReadFileTailFirst(
        dosPath, kProbeTailBytes, buffer,
        [&](std::string_view tail) {
          inTail = ProbePxfTail(tail);
          return inTail.found;
        },
        kMaxPresentPxfBytes);
    p.found = read.whole ? ProbePxfHeader(read.text) : inTail;
  } catch (const platform::RunTimeError& e) {
    p.error = std::current_exception();
    // A file longer than any PXF file is none, as a file without a header is none.
    p.notPresent = e.code == platform::kFileNotFound || e.code == platform::kPathFileAccessError ||
                   e.code == platform::kFileTooLarge;
  } catch (...) {
    p.error = std::current_exception();
  }
  return p;
}

// Files are read and searched on as many threads as the run may use (this
// one, which probes too, among them), fewer for a few files.
int ProbeThreads(int files) { return 1 + std::max(0, std::min(platform::WorkerThreads() - 1, files / 4)); }

}  // namespace

bool SearchPresentFiles(StrminRun& run) {
  console::Console& c = *run.console;
  console::PrintCentredLine(c, kPassRow, 11, kSearchingPresentFiles);
  bool exists = false;
  console::RunStep(c, kStepOther, [&] { exists = platform::DirectoryExists(run.params.destPath); });
  if (!exists) {
    // The screen's words cannot say which path.
    ShowPausedMessage(run, PathIncorrectMessage(), NoSuchDirectoryText(run.params.destPath));
    return false;
  }
  const auto count = static_cast<std::size_t>(std::max(run.table.structureCount, 0));
  // The folder read once tells which PXF files are there at all: looking for
  // one that is not costs a failed look-up and its error, file after file.
  // Where it cannot be read, every file is looked for as before.
  std::optional<std::unordered_set<std::string>> there;
  try {
    there.emplace();
    for (const std::string& name : platform::FilesWithExtension(run.params.destPath, ".PXF"))
      there->insert(platform::UpperCase(name));
  } catch (const platform::RunTimeError&) {
    there.reset();
  }
  std::vector<std::string> paths(count);  // empty for a file not there
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = run.table[static_cast<int>(i) + 1].dosName + ".PXF";
    if (!there || there->count(platform::UpperCase(name)) > 0) paths[i] = run.params.destPath + name;
  }
  const int threads = ProbeThreads(static_cast<int>(count));
  std::vector<std::vector<char>> buffers(static_cast<std::size_t>(threads));  // one a thread, by its number
  platform::OrderedWork<Probe> ahead(count, threads, count, [&](std::size_t i, std::size_t thread) {
    return ProbeFile(paths[i], buffers[thread]);
  });
  for (std::size_t i = 0; i < count; ++i) {
    StructureEntry& e = run.table[static_cast<int>(i) + 1];
    std::optional<Probe> done = ahead.Take(i);
    const Probe p = done ? std::move(*done) : ProbeFile(paths[i], buffers[0]);
    // Its trap may end the program: the other threads are stopped first.
    if (p.error && !p.notPresent) ahead.Stop();
    ProbeResult found;
    console::RunStep(c, kStepProbing, [&] {
      if (p.error) std::rethrow_exception(p.error);
      found = p.found;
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

namespace {

// Refused although each of its characters is one a DOS name may hold (tried
// beside a letter): the name itself is reserved, a device's.
bool IsReservedDosName(std::string_view name) {
  if (name.empty() || name.size() > static_cast<std::size_t>(kDosNameLength) || CheckDosName(name)) return false;
  for (const char ch : name)
    if (!CheckDosName(std::string{ch, 'A'})) return false;
  return true;
}

}  // namespace

bool BuildHierarchy(StrminRun& run, stream::StreamReader& reader) {
  console::Console& c = *run.console;
  run.reading.passNumber = 1;
  run.hierarchy.anotherPass = true;
  for (;;) {
    while (run.hierarchy.anotherPass) {
      if (run.reading.passNumber > kMaxHierarchyPasses) {
        // Cannot happen: every pass that asks for another has added a name
        // or raised a stored rank, and both are bounded. Should it all the
        // same, the run ends rather than read the file for ever.
        const console::Message m = HierarchyNotSettledMessage(kMaxHierarchyPasses);
        ShowPausedMessage(run, m);
        console::PrintReportLine(c, m.text);
        return false;
      }
      run.hierarchy.anotherPass = false;
      console::PaintPanelRow(c, kStructureRow);
      console::PaintPanelRow(c, kRankRow);
      if (!RunPass(run, reader, PassKind::kHierarchy)) return false;
      if (ReportRunawayRanks(run)) return false;
    }
    console::PrintCentredLine(c, kPassRow, 11, kMakingDosNames);
    const std::vector<NamingFailure> failures = MakeDosNames(run.table);
    for (const NamingFailure& f : failures) {
      const console::Message m = f.kind == NamingFailure::kRenaming ? RenamingFailureMessage(f.structName, f.dosName)
                                                                 : IllegalDosCharacterMessage(f.structName, f.dosName);
      // The screen's words say "character" for a reserved name too.
      const bool reserved = f.kind != NamingFailure::kRenaming && IsReservedDosName(f.dosName);
      ShowPausedMessage(run, m, reserved ? kReservedNameDetail : "");
      console::PrintReportLine(c, m.text);
    }
    if (!failures.empty()) return false;
    if (!SearchPresentFiles(run)) return false;
    console::BlinkMarker(c);
    if (!run.hierarchy.anotherPass) return true;
  }
}

void ListCollection(StrminRun& run) {
  console::Console& c = *run.console;
  StructureTable& t = run.table;
  console::DrawScreenFrame(c);
  const std::string count = CollectionCountLine(t.structureCount);
  if (c.printing) {
    console::PrintReportLine(c, "");
    console::PrintReportLine(c, count);
  } else {
    console::WriteAt(c, 5, 6, 11, c.frame.panelBackground, count);
  }
  SortByRank(t);
  if (c.printing) {
    console::PrintReportLine(c, "");
    console::PrintReportLine(c, kReportListingHeading);
    for (int k = 1; k <= t.structureCount; ++k) {
      std::string line = t[k].dosName;
      PadToColumn(line, 10);
      line += platform::PrintedNumber(RankBits(t[k].rank));
      PadToColumn(line, 18);
      line += YesNoColumn(t[k].inStream);
      PadToColumn(line, 24);
      line += YesNoColumn(t[k].pxfPresent);
      PadToColumn(line, 30);
      line += t[k].structName;
      console::PrintReportLine(c, line);
    }
    console::PrintReportLine(c, "");
    console::PrintReportLine(c, "");
    return;
  }
  const int bg = c.frame.panelBackground;
  console::WriteAt(c, 7, 10, 15, bg, kListingHeading);
  int row = 7;
  for (int k = 1; k <= t.structureCount; ++k) {
    ++row;
    // Names are cut at the panel's edge so the frame is never overwritten.
    std::string name = t[k].structName.substr(0, 36);
    console::WriteAt(c, row, 10, 10, bg, t[k].dosName);
    console::WriteAt(c, row, 20, 10, bg, platform::PrintedNumber(RankBits(t[k].rank)));
    console::WriteAt(c, row, 28, 10, bg, YesNoColumn(t[k].inStream));
    console::WriteAt(c, row, 34, 10, bg, YesNoColumn(t[k].pxfPresent));
    console::WriteAt(c, row, 40, 10, bg, name);
    if (row == 22 && k < t.structureCount) {
      console::ShowPausedContinue(c);
      console::DrawScreenFrame(c);
      console::WriteAt(c, 5, 10, 15, bg, kListingHeading);
      row = 5;
    }
  }
  console::ShowPausedContinue(c);
}

}  // namespace strmin
