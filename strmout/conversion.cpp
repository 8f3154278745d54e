#include "strmout/conversion.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "celldb/cell_files.h"
#include "console/error_trap.h"
#include "console/frame.h"
#include "console/report_printer.h"
#include "platform/cached_pages.h"
#include "platform/clock.h"
#include "platform/number_form.h"
#include "platform/ordered_work.h"
#include "platform/threads.h"
#include "stream/records.h"
#include "strmout/dialogue.h"
#include "strmout/export_cell.h"
#include "strmout/messages.h"
#include "strmout/report.h"
#include "strmout/scaled_values.h"

namespace strmout {

namespace {

using stream::RecordType;

constexpr int kPanel = 6;
constexpr int kEndingRow = 16;
constexpr int kEndingCentre = 41;

void DrawWorkingFrame(console::Console& c) {
  c.choices.separatorRows = {11};
  console::DrawScreenFrame(c);
  console::DrawPanelTitle(c, 3, 36, kCounterTitle);
  console::DrawPanelTitle(c, 11, 36, kMessagesTitle);
  console::ShowWorking(c);
}

void DrawRankHeader(StrmoutRun& run, int rank) {
  console::Console& c = *run.console;
  console::WriteAt(c, 5, 6, 10, kPanel, RankLine(rank));
  console::WriteAt(c, 6, 10, 11, kPanel, kStructure);
  console::WriteAt(c, 6, 25, 11, kPanel, kBoundaries);
  console::WriteAt(c, 6, 45, 11, kPanel, kPaths);
  console::WriteAt(c, 6, 65, 11, kPanel, kSrefs);
  console::WriteAt(c, 9, 10, 10, kPanel, kTotals);
  PrintRankHeader(run, rank);
}

void WriteLibraryHeader(StrmoutRun& run) {
  stream::StreamWriter& w = run.writer;
  const platform::CalendarTime now = platform::CalendarNow();
  run.stamp = TimeStamp({now.year, now.month, now.day, now.hour, now.minute, now.second});
  stream::PutInt16Record(w, RecordType::kHeader, 3);
  stream::PutInt16Record(w, RecordType::kBgnLib, run.stamp);
  stream::PutTextRecord(w, RecordType::kLibName, run.job.libraryName);
  stream::PutInt16Record(w, RecordType::kGenerations, 3);
  stream::PutRecordHeader(w, 20, RecordType::kUnits, stream::DataType::kReal8);
  if (run.job.standardUnits) {
    stream::PutReal8Bytes(w, stream::kReal8Milli);
    stream::PutReal8Bytes(w, stream::kReal8Nano);
  } else {
    const UnitsValues units = UnitsFor(run.job);
    stream::PutReal8(w, units.userUnits);
    stream::PutReal8(w, units.metres);
  }
}

bool IsChosen(const StrmoutRun& run, int index, int rank) {
  const celldb::CatalogueEntry& e = run.catalogue.slots[static_cast<std::size_t>(index)];
  if (e.Rank() != rank) return false;
  if (!run.job.namedCells.empty() && !run.namedSet.contains(e.name)) return false;
  // One structure per name: a name the catalogue holds twice is the entry
  // the lookup finds.
  return run.catalogue.FindCell(e.name) == index;
}

// The chosen cells are converted ahead on the run's threads, each into a
// buffer of its own, and written and shown here in order; a cell no thread
// has begun is converted here. What shows, and when the keys are polled,
// is the same whatever the number of threads.
void ConvertRanks(StrmoutRun& run) {
  console::Console& c = *run.console;
  std::vector<int> chosen;
  for (int rank = 1; rank <= run.limits.rank; ++rank) {
    for (int index = 1; index <= run.catalogue.count; ++index) {
      if (IsChosen(run, index, rank)) chosen.push_back(index);
    }
  }
  const CellConversion conversion = ConversionOf(run);
  const int threads = platform::WorkerThreads();
  BufferPool pool;
  // Thread 0 is this one and reads into the run's tables; the others make
  // their own on their first cell.
  std::vector<std::unique_ptr<ConversionScratch>> scratch(static_cast<std::size_t>(threads));
  scratch[0] = std::make_unique<ConversionScratch>(*run.tables);
  const auto convert = [&](std::size_t job, std::size_t thread) {
    std::unique_ptr<ConversionScratch>& own = scratch[thread];
    if (!own) own = std::make_unique<ConversionScratch>(run.limits);
    return ConvertCell(conversion, *own, pool, chosen[job]);
  };
  // The cached pages of the file being replaced are let go of as the new
  // one's are taken: pages freed a moment ago are had at once, where taking
  // as many more costs more than the freeing, and the old version's release
  // at the end is then left only its blocks. Its bytes stay as they are
  // until the rename. With more than one processor this runs on a thread of
  // its own, beside the conversion rather than before it.
  std::optional<platform::OrderedWork<bool>> oldPages;
  if (run.writer.file) {
    const std::string old = run.writer.file->HostPath();
    if (threads > 1) {
      oldPages.emplace(1, 2, 1, [old](std::size_t, std::size_t) {
        platform::DropCachedPages(old);
        return true;
      });
    } else {
      platform::DropCachedPages(old);
    }
  }
  // A few cells a thread ahead: enough to keep every one busy, few enough
  // that an abort drops little.
  platform::OrderedWork<CellExport> work(chosen.size(), threads, 2 * static_cast<std::size_t>(threads), convert);
  std::size_t next = 0;
  for (int rank = 1; rank <= run.limits.rank; ++rank) {
    console::PollKeys(c);
    if (run.Stopping()) break;
    DrawRankHeader(run, rank);
    for (int index = 1; index <= run.catalogue.count; ++index) {
      console::PollKeys(c);
      if (run.Stopping()) break;
      if (!IsChosen(run, index, rank)) continue;
      const std::size_t job = next++;
      std::optional<CellExport> ahead = work.Take(job);
      CellExport cell = ahead ? std::move(*ahead) : convert(job, 0);
      ExportCell(run, cell);
      pool.Give(std::move(cell.bytes));
    }
  }
}

void ShowEnding(StrmoutRun& run, const std::string& text, int foreground) {
  console::Console& c = *run.console;
  console::WriteAt(c, kEndingRow, console::CentringColumn(kEndingCentre, static_cast<int>(text.size())), foreground,
                   kPanel, text);
}

}  // namespace

std::array<std::int16_t, 12> TimeStamp(const StampParts& t) {
  const auto v = [](int x) { return static_cast<std::int16_t>(x); };
  const std::int16_t year = v(t.year % 100);
  return {year, v(t.month), v(t.day), v(t.hour), v(t.minute), v(t.second),
          year, v(t.month), v(t.day), v(t.hour), v(t.minute), v(t.second)};
}

int RunConversion(StrmoutRun& run) {
  console::Console& c = *run.console;
  DrawWorkingFrame(c);
  run.scaled.SetScale(run.job.calmaUnitsPerUnit / static_cast<double>(run.job.dravUnitsPerUnit), run.job.scaleFactor);
  const console::StepOutcome written = console::RunStep(c, kStepWriting, [&] {
    stream::OpenStream(run.writer, run.job.streamName + ".CSF");
    WriteLibraryHeader(run);
    ConvertRanks(run);
    // A library without one structure would replace a good file with
    // nothing: the old file stays as it was.
    if (run.structuresWritten == 0) {
      run.nothingToWrite = true;
      return;
    }
    // Also after an abort or a missing file: the file is a whole library of
    // whole structures.
    stream::PutNoDataRecord(run.writer, RecordType::kEndLib);
    run.streamLength = stream::CloseStream(run.writer);
  });
  if (!written || run.nothingToWrite) stream::AbandonStream(run.writer);

  console::ClearMessageArea(c, 12);
  console::ShowWorking(c);
  std::string ending;
  int status = console::kExitFailed;
  if (!written) {
    // The trap has shown why; the old file, if any, is untouched.
    return status;
  }
  ShowRoundedValues(run);
  if (run.nothingToWrite) {
    if (run.Aborted()) {
      ending = std::string(kAbortedNoFile);
      ShowEnding(run, ending, 14);
    } else {
      ending = std::string(kNothingToWrite);
      console::ShowBoxedMessage(c, ending, 15, 4, kEndingRow);
    }
  } else if (run.missingFile) {
    ending = MissingFileEnding(run.missingFileName);
    console::ShowBoxedMessage(c, ending, 15, 4, kEndingRow);
  } else if (run.Aborted()) {
    ending = AbortedEnding(run.streamLength);
    ShowEnding(run, ending, 14);
  } else {
    ending = FinishedEnding(run.streamLength);
    ShowEnding(run, ending, 10);
    c.frame.runMarker = 2;
    status = run.elementRefused ? console::kExitFailed : console::kExitCompleted;
  }
  PrintEnding(run, ending);
  return status;
}

}  // namespace strmout
