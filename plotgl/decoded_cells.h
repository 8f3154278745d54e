#pragma once
// Each cell's files decoded once a run: a plot walks every placement in each
// of up to 32 layer passes, and reading and decoding a cell's .BPV and .CEL
// again each time was most of its work. The drawing's limits bound what is
// kept (255 cells of at most BOX, PATH and VTX entries each).
#include <vector>

#include "celldb/cell_tables.h"

namespace plotgl {

class DecodedCells {
 public:
  // The geometry of `cell` in the tables, as a read of its .BPV leaves it,
  // when it was decoded before: true. Its tables are lent to `t` until the
  // next Reclaim.
  bool LendGeometry(int cell, celldb::CellTables& t);
  // Gives the lent geometry back, so the tables are whole again for a read.
  void Reclaim(celldb::CellTables& t);
  // Keeps the geometry just read into `t` for `cell`.
  void KeepGeometry(int cell, const celldb::CellTables& t);

  // The reference list of `cell` into list `level`, when read before: true.
  bool CopyRefs(int cell, int level, celldb::CellTables& t) const;
  // Keeps list `level`, just read for `cell`.
  void KeepRefs(int cell, int level, const celldb::CellTables& t);

 private:
  struct Geometry {
    bool kept = false;
    std::vector<celldb::BoxRecord> boxes;
    std::vector<celldb::PathRecord> paths;
    std::vector<celldb::VertexRecord> vertices;
    int nBoxes = 0, nPaths = 0, nVertices = 0;
  };
  struct Refs {
    bool kept = false;
    std::vector<celldb::CellRefRecord> refs;  // 1..count, as in the tables
    int count = 0;
  };
  static void Swap(Geometry& g, celldb::CellTables& t);
  std::vector<Geometry> geometry_;  // by catalogue index
  std::vector<Refs> refs_;
  int lent_ = 0;  // whose geometry the tables hold, 0 none
};

}  // namespace plotgl
