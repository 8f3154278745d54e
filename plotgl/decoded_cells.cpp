#include "plotgl/decoded_cells.h"

#include <algorithm>
#include <utility>

namespace plotgl {

void DecodedCells::Swap(Geometry& g, celldb::CellTables& t) {
  std::swap(g.boxes, t.boxes);
  std::swap(g.paths, t.paths);
  std::swap(g.vertices, t.vertices);
}

bool DecodedCells::LendGeometry(int cell, celldb::CellTables& t) {
  if (cell < 1 || static_cast<std::size_t>(cell) >= geometry_.size() || !geometry_[cell].kept) return false;
  Reclaim(t);
  Geometry& g = geometry_[cell];
  Swap(g, t);
  lent_ = cell;
  t.nBoxes = g.nBoxes;
  t.nPaths = g.nPaths;
  t.nVertices = g.nVertices;
  t.loadedCell = cell;
  return true;
}

void DecodedCells::Reclaim(celldb::CellTables& t) {
  if (lent_ == 0) return;
  Swap(geometry_[lent_], t);
  lent_ = 0;
  t.nBoxes = t.nPaths = t.nVertices = 0;
  t.loadedCell = 0;
}

void DecodedCells::KeepGeometry(int cell, const celldb::CellTables& t) {
  if (cell < 1 || lent_ != 0) return;
  if (static_cast<std::size_t>(cell) >= geometry_.size()) geometry_.resize(static_cast<std::size_t>(cell) + 1);
  Geometry& g = geometry_[cell];
  // Entry 0 stays unused, as in the tables.
  g.boxes.assign(t.boxes.begin(), t.boxes.begin() + t.nBoxes + 1);
  g.paths.assign(t.paths.begin(), t.paths.begin() + t.nPaths + 1);
  g.vertices.assign(t.vertices.begin(), t.vertices.begin() + t.nVertices + 1);
  g.nBoxes = t.nBoxes;
  g.nPaths = t.nPaths;
  g.nVertices = t.nVertices;
  g.kept = true;
}

bool DecodedCells::CopyRefs(int cell, int level, celldb::CellTables& t) const {
  if (cell < 1 || static_cast<std::size_t>(cell) >= refs_.size() || !refs_[cell].kept) return false;
  const Refs& r = refs_[cell];
  celldb::CellTables::RefList& list = t.refLists[static_cast<std::size_t>(level)];
  std::copy(r.refs.begin(), r.refs.end(), list.refs.begin());
  list.count = r.count;
  return true;
}

void DecodedCells::KeepRefs(int cell, int level, const celldb::CellTables& t) {
  if (cell < 1) return;
  if (static_cast<std::size_t>(cell) >= refs_.size()) refs_.resize(static_cast<std::size_t>(cell) + 1);
  const celldb::CellTables::RefList& list = t.refLists[static_cast<std::size_t>(level)];
  Refs& r = refs_[cell];
  r.refs.assign(list.refs.begin(), list.refs.begin() + list.count + 1);
  r.count = list.count;
  r.kept = true;
}

}  // namespace plotgl
