#pragma once
// Each cell's files decoded once a run: a plot walks every placement in each
// of up to 32 layer passes, and reading and decoding a cell's .BPV and .CEL
// again each time was most of its work. The drawing's limits bound what is
// kept (255 cells of at most BOX, PATH and VTX entries each). Each cell's
// elements are grouped by layer as well, so that a pass walks only its own.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "celldb/cell_tables.h"
#include "plotgl/cell_traversal.h"

namespace plotgl {

class DecodedCells : public DecodedGeometry {
 public:
  // The geometry of `cell` in the tables, as a read of its .BPV leaves it,
  // when it was decoded before: true. Its tables are lent to `t` until the
  // next Reclaim.
  bool LendGeometry(int cell, celldb::CellTables& t);
  // Gives the lent geometry back, so the tables are whole again for a read.
  void Reclaim(celldb::CellTables& t);
  // Keeps the geometry just read into `t` for `cell`.
  void KeepGeometry(int cell, const celldb::CellTables& t);

  // A cell's geometry decoded apart, on any thread, from tables a read of its
  // .BPV filled; kept by Adopt on the thread that owns these cells.
  struct Geometry;
  static Geometry FromTables(const celldb::CellTables& t);
  void Adopt(int cell, Geometry&& g);
  // The elements of `cell` in layer pass `layer` (1 to 32), when its
  // geometry was kept.
  std::optional<LayerElements> ElementsOfLayer(int cell, int layer) const override;
  // The kept vertex table of `cell` (empty while lent or not kept).
  std::span<const celldb::VertexRecord> VerticesOf(int cell) const override;

  // The reference list of `cell` into list `level`, when read before: true.
  bool CopyRefs(int cell, int level, celldb::CellTables& t) const override;
  // Keeps list `level`, just read for `cell`.
  void KeepRefs(int cell, int level, const celldb::CellTables& t);

 public:
  struct Geometry {
    bool kept = false;
    std::vector<celldb::BoxRecord> boxes;
    std::vector<celldb::PathRecord> paths;
    std::vector<celldb::VertexRecord> vertices;
    int nBoxes = 0, nPaths = 0, nVertices = 0;
    // The records again, by layer pass, each pass's side by side: a pass
    // reads its own in one sweep. The boxes of pass L from boxStarts[L-1],
    // its paths from pathStarts[L-1], each up to the next start. An element
    // whose mask holds several layers is in each of them.
    std::vector<celldb::BoxRecord> boxesByLayer;
    std::vector<celldb::PathRecord> pathsByLayer;
    std::array<int, 33> boxStarts{}, pathStarts{};
    // The vertex chain of each path of pathsByLayer, walked as a pass walks
    // it, one after the other: a pass sweeps through its paths' points
    // instead of looking up vertices all over the table. Path i's points
    // from chainStarts[i] to chainStarts[i + 1]; both empty where a damaged
    // file's chains (loops) would take many times the table.
    std::vector<ChainPoint> points;
    std::vector<std::uint32_t> chainStarts;
  };

 private:
  static void GroupByLayer(Geometry& g);
  static void WalkChains(Geometry& g);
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
