#include "plotgl/decoded_cells.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "celldb/vertex_chain.h"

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
  Adopt(cell, FromTables(t));
}

DecodedCells::Geometry DecodedCells::FromTables(const celldb::CellTables& t) {
  Geometry g;
  // Entry 0 stays unused, as in the tables.
  g.boxes.assign(t.boxes.begin(), t.boxes.begin() + t.nBoxes + 1);
  g.paths.assign(t.paths.begin(), t.paths.begin() + t.nPaths + 1);
  g.vertices.assign(t.vertices.begin(), t.vertices.begin() + t.nVertices + 1);
  g.nBoxes = t.nBoxes;
  g.nPaths = t.nPaths;
  g.nVertices = t.nVertices;
  g.kept = true;
  GroupByLayer(g);
  return g;
}

void DecodedCells::Adopt(int cell, Geometry&& g) {
  if (cell < 1 || cell == lent_) return;
  if (static_cast<std::size_t>(cell) >= geometry_.size()) geometry_.resize(static_cast<std::size_t>(cell) + 1);
  geometry_[static_cast<std::size_t>(cell)] = std::move(g);
}

namespace {

// Bit L-1 for each layer L (1 to 32) an element is drawn in.
std::uint32_t LayerBits(std::int16_t maskLow, std::int16_t maskHigh) {
  return static_cast<std::uint32_t>(static_cast<std::uint16_t>(maskLow)) |
         static_cast<std::uint32_t>(static_cast<std::uint16_t>(maskHigh)) << 16;
}

// Each record of `records` (entry 0 unused, as in the tables) into `out`,
// once for every layer its mask holds, by layer: counted first, then placed,
// so that every record is looked at twice, not once for each of 32 layers.
template <typename Record>
void Group(const std::vector<Record>& records, int count, std::vector<Record>& out, std::array<int, 33>& starts) {
  std::array<int, 32> counts{};
  for (int i = 1; i <= count; ++i) {
    const Record& r = records[static_cast<std::size_t>(i)];
    for (std::uint32_t bits = LayerBits(r.maskLow, r.maskHigh); bits != 0; bits &= bits - 1) {
      ++counts[static_cast<std::size_t>(std::countr_zero(bits))];
    }
  }
  starts[0] = 0;
  for (std::size_t l = 0; l < counts.size(); ++l) starts[l + 1] = starts[l] + counts[l];
  out.resize(static_cast<std::size_t>(starts[32]));
  std::array<int, 32> next{};
  std::copy(starts.begin(), starts.begin() + 32, next.begin());
  for (int i = 1; i <= count; ++i) {
    const Record& r = records[static_cast<std::size_t>(i)];
    for (std::uint32_t bits = LayerBits(r.maskLow, r.maskHigh); bits != 0; bits &= bits - 1) {
      out[static_cast<std::size_t>(next[static_cast<std::size_t>(std::countr_zero(bits))]++)] = r;
    }
  }
}

}  // namespace

void DecodedCells::GroupByLayer(Geometry& g) {
  Group(g.boxes, g.nBoxes, g.boxesByLayer, g.boxStarts);
  Group(g.paths, g.nPaths, g.pathsByLayer, g.pathStarts);
  WalkChains(g);
}

void DecodedCells::WalkChains(Geometry& g) {
  // The rule of the pass's own walk: a chain ends at 0 or at a link outside
  // the table, and a looping one is cut at as many vertices as the table
  // holds, and two more.
  const int n = g.nVertices;
  const std::span<const celldb::VertexRecord> table(g.vertices);
  const celldb::ChainRule rule{.maxVertices = n + 2};
  // Sound chains hold each vertex once, for every layer its path is in; far
  // more than that is a damaged file's loops, walked by the pass instead.
  std::size_t most = 4 * (static_cast<std::size_t>(std::max(n, 0)) + 2 * g.pathsByLayer.size()) + 1024;
  celldb::VertexChainWalker walker;
  g.chainStarts.reserve(g.pathsByLayer.size() + 1);
  // A sound table's chains hold each vertex once for every layer of its path:
  // room for one of each saves growing the points by copies.
  g.points.reserve(std::min(most, static_cast<std::size_t>(std::max(n, 0)) + g.pathsByLayer.size()));
  g.chainStarts.push_back(0);
  for (const celldb::PathRecord& path : g.pathsByLayer) {
    const int first = path.firstVertex;
    if (first >= 1 && first <= n) {
      walker.Walk(table, first, rule);
      const std::span<const int> chain = walker.Chain();
      if (g.points.size() + chain.size() > most) {
        g.points = {};
        g.chainStarts = {};
        return;
      }
      for (const int v : chain) {
        const celldb::VertexRecord& r = table[static_cast<std::size_t>(v)];
        g.points.push_back({r.x, r.y, v == first});
      }
    }
    g.chainStarts.push_back(static_cast<std::uint32_t>(g.points.size()));
  }
}

std::optional<LayerElements> DecodedCells::ElementsOfLayer(int cell, int layer) const {
  if (cell < 1 || static_cast<std::size_t>(cell) >= geometry_.size() || layer < 1 || layer > 32) return std::nullopt;
  const Geometry& g = geometry_[static_cast<std::size_t>(cell)];
  if (!g.kept) return std::nullopt;
  const std::size_t l = static_cast<std::size_t>(layer - 1);
  const std::span<const celldb::BoxRecord> boxes(g.boxesByLayer);
  const std::span<const celldb::PathRecord> paths(g.pathsByLayer);
  LayerElements own{
      boxes.subspan(static_cast<std::size_t>(g.boxStarts[l]), static_cast<std::size_t>(g.boxStarts[l + 1] - g.boxStarts[l])),
      paths.subspan(static_cast<std::size_t>(g.pathStarts[l]),
                    static_cast<std::size_t>(g.pathStarts[l + 1] - g.pathStarts[l])),
      {}, {}};
  if (!g.chainStarts.empty()) {
    own.chainStarts = std::span<const std::uint32_t>(g.chainStarts)
                          .subspan(static_cast<std::size_t>(g.pathStarts[l]), own.paths.size() + 1);
    own.points = g.points;
  }
  return own;
}

std::span<const celldb::VertexRecord> DecodedCells::VerticesOf(int cell) const {
  if (cell < 1 || static_cast<std::size_t>(cell) >= geometry_.size() || cell == lent_) return {};
  const Geometry& g = geometry_[static_cast<std::size_t>(cell)];
  if (!g.kept) return {};
  return g.vertices;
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
