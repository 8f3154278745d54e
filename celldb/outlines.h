#pragma once
// Recomputes the outlines of the catalogue entries marked touched.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "celldb/catalogue.h"
#include "celldb/cell_files.h"
#include "celldb/cell_tables.h"

namespace celldb {

// Outline of the cell whose geometry is loaded in `t` (and, when refCount is
// above 0, whose references are in list 0), sums saturating at the 16-bit limits.
void OutlineOfLoadedCell(const Catalogue& cat, const CellTables& t, bool withRefs,
                         std::int16_t outline[4]);

// What an outline is made of, taken from the tables when a cell is stored,
// so that its outline can be found later without reading its files back:
// the bounds of its own geometry and the placements (list 0).
struct OutlineParts {
  int bounds[4] = {32767, 32767, -32767, -32767};  // xmin, ymin, xmax, ymax
  std::vector<CellRefRecord> refs;
};
OutlineParts OutlinePartsOfLoadedCell(const CellTables& t, bool withRefs);
// The outline from those parts and the outlines the catalogue holds now.
void OutlineFromParts(const Catalogue& cat, const OutlineParts& parts, std::int16_t outline[4]);
// Parts by catalogue index, of the cells a run stored.
using KnownOutlineParts = std::unordered_map<int, OutlineParts>;

// For each touched entry of nonzero rank, in index order: reads its files
// from dir and stores the new outline. `afterEach` runs after each cell (the
// blink); `onMissing` gets the full name of a missing .BPV or .CEL (the
// outline is then made from what remains). A file with a list longer than
// its limit goes to `onTooLong` and leaves that entry's outline as it was.
// An entry whose parts are `known` is not read from dir but made from them,
// which gives the same outline as its files would.
void ComputeOutlines(std::string_view dir, Catalogue& cat, CellTables& t,
                     const std::function<void()>& afterEach = {},
                     const std::function<void(const std::string&)>& onMissing = {},
                     const std::function<void(const CellFileRead&)>& onTooLong = {},
                     const KnownOutlineParts* known = nullptr);

}  // namespace celldb
