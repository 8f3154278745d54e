#pragma once
// Recomputes the outlines of the catalogue entries marked touched.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "celldb/catalogue.h"
#include "celldb/cell_files.h"
#include "celldb/cell_tables.h"

namespace celldb {

// Outline of the cell whose geometry is loaded in `t` (and, when refCount is
// above 0, whose references are in list 0), sums saturating at the 16-bit limits.
void OutlineOfLoadedCell(const Catalogue& cat, const CellTables& t, bool withRefs,
                         std::int16_t outline[4]);

// For each touched entry of nonzero rank, in index order: reads its files
// from dir and stores the new outline. `afterEach` runs after each cell (the
// blink); `onMissing` gets the full name of a missing .BPV or .CEL (the
// outline is then made from what remains). A file with a list longer than
// its limit goes to `onTooLong` and leaves that entry's outline as it was.
void ComputeOutlines(std::string_view dir, Catalogue& cat, CellTables& t,
                     const std::function<void()>& afterEach = {},
                     const std::function<void(const std::string&)>& onMissing = {},
                     const std::function<void(const CellFileRead&)>& onTooLong = {});

}  // namespace celldb
