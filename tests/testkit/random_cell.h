#pragma once
// Random cells for tests and benchmarks, filled straight into the cell
// tables. Two kinds: raw cells whose words are arbitrary apart from a nonzero
// word 0 (for the record codec), and well-formed cells that keep the rules of
// the drawing files (layers 1 to 32 with their mask words, ordered box
// corners, vertex chains owned by their paths, references to catalogue cells).
#include <random>

#include "celldb/cell_tables.h"

namespace testkit {

struct RandomCellCounts {
  int boxes = 0;
  int paths = 0;
  int vertices = 0;  // well-formed: at least 2 per path
  int refs = 0;      // placed in reference list `level`
};

// Counts up to the tables' limits (vertices at least two per path).
RandomCellCounts RandomCounts(std::mt19937& rng, const celldb::FormLimits& limits);

// Arbitrary 16-bit words, nonzero where a slot must be nonzero.
void FillRawCell(std::mt19937& rng, const RandomCellCounts& counts, celldb::CellTables& t, int level = 0);

// A cell that keeps the file rules; coordinates within +-coordinateRange,
// references to catalogue indices 1 to catalogueCount.
void FillWellFormedCell(std::mt19937& rng, const RandomCellCounts& counts, celldb::CellTables& t,
                        int catalogueCount, int coordinateRange = 10000, int level = 0);

}  // namespace testkit
