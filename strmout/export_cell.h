#pragma once
// One cell as one stream structure: its boxes as boundaries, its polygons and
// paths, its references, with the geometry checks and their messages.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "celldb/cell_files.h"
#include "celldb/cell_tables.h"
#include "strmout/strmout_run.h"

namespace strmout {

inline constexpr int kMaxPoints = 200;

// The vertex chain of a path from its head, at most kMaxPoints + 1 entries
// (so a 201st vertex shows), never leaving the loaded vertices or looping.
void WalkVertexChain(const celldb::CellTables& t, int path, std::vector<int>& chain);

// For each point of a list, how many later points equal it, counting only
// points 1 to n-1 (the last point takes part in no pair): the number of
// "Coincident Vertex" messages it gives.
void CoincidentCounts(const std::vector<std::int16_t>& xs, const std::vector<std::int16_t>& ys,
                      std::vector<int>& counts);

// Writes the structure of catalogue cell `index`, whose geometry is in the
// tables, and shows and prints its counters and messages.
void ExportCell(StrmoutRun& run, int index);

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
// Shows a damaged file's message; the file is left out, so the run fails.
void ReportDamagedFile(StrmoutRun& run, const CellFileOutcome& outcome);

}  // namespace strmout
