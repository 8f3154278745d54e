#pragma once
// The geometry tables of one cell at a time and the reference lists per
// nesting level, sized once from FORM.DBD. Entry 0 of every table is unused.
#include <string>
#include <vector>

#include "celldb/form_limits.h"
#include "celldb/records.h"

namespace celldb {

struct CellTables {
  FormLimits limits;
  std::vector<BoxRecord> boxes;        // 1..BOX
  std::vector<PathRecord> paths;       // 1..PATH
  std::vector<VertexRecord> vertices;  // 1..VTX
  int nBoxes = 0;
  int nPaths = 0;
  int nVertices = 0;
  int loadedCell = 0;  // catalogue index whose geometry is in the tables, 0 none

  struct RefList {
    std::vector<CellRefRecord> refs;   // 1..CELL
    int count = 0;
  };
  std::vector<RefList> refLists;             // levels 0..RANK-1
  std::vector<std::vector<std::string>> nameLists;  // levels 0..RANK-1, up to CELL names each

  // Sizes every table from the clamped limits.
  explicit CellTables(const FormLimits& formLimits);
  CellTables() = default;
};

}  // namespace celldb
