#pragma once
// One cell as one stream structure: its boxes as boundaries, its polygons and
// paths, its references, with the geometry checks and their messages.
//
// A cell is converted in two parts. ConvertCell reads the cell's files and
// composes its structure's records and its check messages, touching nothing
// of the run's but what it only reads, so that cells can be converted ahead
// on other threads. ExportCell then writes those records to the stream file
// and shows, prints and counts exactly as if it converted the cell itself,
// in the same order, on the caller's thread.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "celldb/cell_files.h"
#include "celldb/cell_tables.h"
#include "celldb/vertex_chain.h"
#include "platform/run_time_error.h"
#include "strmout/strmout_run.h"

namespace strmout {

inline constexpr int kMaxPoints = 200;

// The vertex chain of a path from its head, at most kMaxPoints + 1 entries
// (so a 201st vertex shows) and at most as many as the loaded vertices, never
// leaving them; held by `walker` until its next walk.
std::span<const int> WalkVertexChain(const celldb::CellTables& t, int path, celldb::VertexChainWalker& walker);

// The points of the chain WalkVertexChain gives, walked once: how many, at
// most kMaxPoints + 1, into xs and ys.
std::size_t ChainPoints(const celldb::CellTables& t, int first, std::int16_t* xs, std::int16_t* ys);

// Finds repeated points of one list without sorting; one per thread, since
// it keeps its table from list to list.
struct RepeatTable {
  static constexpr std::size_t kSlots = 1024;  // more than four times the most points
  std::uint32_t keys[kSlots] = {};
  std::uint32_t stamps[kSlots] = {};
  std::uint32_t stamp = 0;
};

// For each point of a list, how many later points equal it, counting only
// points 1 to n-1 (the last point takes part in no pair): the number of
// "Coincident Vertex" messages it gives. The first form says whether any
// point repeats, and only then fills `counts`.
bool CoincidentCounts(std::span<const std::int16_t> xs, std::span<const std::int16_t> ys, std::vector<int>& counts,
                      RepeatTable& table);
void CoincidentCounts(const std::vector<std::int16_t>& xs, const std::vector<std::int16_t>& ys,
                      std::vector<int>& counts);

// One read of a cell's .BPV or .CEL file, made where no step can run: what it
// read, or the error the step's trap is to see when its caller takes it.
struct CellFileAttempt {
  celldb::CellFileRead read;
  std::optional<platform::RunTimeError> error;
  std::string fileName;
};
CellFileAttempt AttemptCellFile(const std::string& fileName, const std::function<celldb::CellFileRead()>& read);

// What the converting of one cell reads: the same for every cell of a run,
// and never changed while cells are converted, so threads share it.
struct CellConversion {
  const JobParameters* job = nullptr;
  const celldb::Catalogue* catalogue = nullptr;
  std::array<std::int16_t, 12> stamp{};
  ScaledValues scaled;  // the run's scale, before any value is seen
  // The scale as a whole number when every scaled DRAV value is a whole
  // number within 32 bits: values are then multiplied, not rounded. 0 else.
  std::int32_t wholeScale = 0;
};
CellConversion ConversionOf(const StrmoutRun& run);

// What one thread keeps from cell to cell: the tables a cell is read into,
// the vertex walk, the point list of an element.
struct ConversionScratch {
  explicit ConversionScratch(celldb::CellTables& runTables) : tables(&runTables) {}
  explicit ConversionScratch(const celldb::FormLimits& limits)
      : own(std::make_unique<celldb::CellTables>(limits)), tables(own.get()) {}
  std::unique_ptr<celldb::CellTables> own;
  celldb::CellTables* tables;
  std::int16_t xs[kMaxPoints + 1] = {}, ys[kMaxPoints + 1] = {};
  std::vector<int> repeats;
  RepeatTable repeatTable;
  // The cell files are read through this, which keeps its memory from cell
  // to cell: fresh memory for each costs a page fault every 4 KiB.
  std::vector<char> fileBuffer;
};

// One check message of a structure, in the place it takes among its records.
struct CellCheck {
  std::size_t offset = 0;   // bytes of the structure before it
  StructureCounts counts;   // as they stand when it shows
  std::string text;
  int colour = 0;
  bool namesCell = false;   // standard error names the cell with it
  int repeat = 1;           // shown this many times (coincident vertices)
  // Not a message: the read of the cell's .CEL file, whose failure the trap
  // sees here, between the paths and the references.
  std::optional<CellFileAttempt> refsRead;
};

// A cell converted: its structure's records, BGNSTR to ENDSTR, and all that
// shows of it, in order.
struct CellExport {
  int index = 0;
  CellFileAttempt geometry;  // the .BPV read, which comes before the structure
  std::string bytes;          // the first `length` of them
  std::size_t length = 0;
  std::vector<CellCheck> checks;
  StructureCounts counts;    // at ENDSTR
  bool refused = false;      // an element or reference was left out
  bool refsMissing = false;  // the .CEL file was absent or empty
  std::string refsFileName;
  ScaledValues scaled;       // the values this cell scaled
};

// Converted structures' buffers, handed back once written so that the next
// cells reuse them; shared by the threads.
class BufferPool {
 public:
  std::string Take();
  void Give(std::string bytes);

 private:
  std::mutex lock_;
  std::vector<std::string> free_;
};

// Converts catalogue cell `index` into `scratch`'s tables; `pool` gives the
// buffer of its records.
CellExport ConvertCell(const CellConversion& conversion, ConversionScratch& scratch, BufferPool& pool, int index);

// Writes a converted cell's structure and shows, prints and counts it: the
// .BPV read's outcome, the structure with its messages, and after it a
// damaged or refused .BPV file.
void ExportCell(StrmoutRun& run, CellExport& cell);

// The structure's counters and the run's totals on the working screen.
void ShowCounts(StrmoutRun& run);

// A check message in the message list (and on the printer); `detail` goes to
// standard error with it.
void ShowCheckMessage(StrmoutRun& run, const std::string& text, int colour, std::string_view detail = {});

// One read of a cell's .BPV or .CEL file. A file of the drawing that cannot
// be read whole (cut short, a directory, unreadable) is the drawing's fault,
// not the program's: `damage` then names it and the tables hold nothing of it.
struct CellFileOutcome {
  celldb::CellFileRead read;
  std::string damage;
  std::string detail;  // the host's words
};
// The read runs as a step of its own (kStepCellFile), so that a file error
// anywhere in it leaves only the read.
CellFileOutcome ReadCellFile(StrmoutRun& run, const std::string& fileName,
                             const std::function<celldb::CellFileRead()>& read);
// An attempt made elsewhere, taken through the same step.
CellFileOutcome TakeCellFile(StrmoutRun& run, const CellFileAttempt& attempt);
// Shows a damaged file's message; the file is left out, so the run fails.
void ReportDamagedFile(StrmoutRun& run, const CellFileOutcome& outcome);

}  // namespace strmout
