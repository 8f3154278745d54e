/*
 * Fills cell tables with random content from the caller's generator. The caller draws counts, or
 * sets its own, and passes them to one of the two fill functions, which check them against the
 * tables before writing anything, so a throw leaves the tables as they were. Slots are numbered
 * from 1 and slot 0 is left alone. Slots above the new counts keep their earlier content, and the
 * counts stored at the end say how much is valid.
 */
#include "tests/testkit/random_cell.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace testkit {
namespace {

std::int16_t AnyWord(std::mt19937& rng) {
  return static_cast<std::int16_t>(std::uniform_int_distribution<int>(-32768, 32767)(rng));
}

std::int16_t NonzeroWord(std::mt19937& rng) {
  std::int16_t w = 0;
  while (w == 0) w = AnyWord(rng);
  return w;
}

int Between(std::mt19937& rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

// The range must be from 0 to 32767: a negative one gives the distribution reversed bounds, and a
// larger one would not survive the cast to 16 bits.
std::int16_t Coordinate(std::mt19937& rng, int range) { return static_cast<std::int16_t>(Between(rng, -range, range)); }

void CheckFits(const RandomCellCounts& c, const celldb::CellTables& t, int level) {
  // Because slot 0 is unused, n entries need a table of at least n + 1: 20 boxes fit a table of
  // size 21 but not one of 20. A count of zero fits even an empty table.
  auto fits = [](int n, std::size_t size) { return n >= 0 && (n == 0 || static_cast<std::size_t>(n) < size); };
  if (!fits(c.boxes, t.boxes.size()) || !fits(c.paths, t.paths.size()) || !fits(c.vertices, t.vertices.size()) ||
      level < 0 || static_cast<std::size_t>(level) >= t.refLists.size() ||
      !fits(c.refs, t.refLists[static_cast<std::size_t>(level)].refs.size())) {
    throw std::invalid_argument("random cell larger than its tables");
  }
}

// Layer with its mask words: bit L-1 of the 32-bit set.
void SetLayer(std::mt19937& rng, std::int16_t& layerWord, std::int16_t& maskHigh, std::int16_t& maskLow) {
  int layer = Between(rng, 1, 32);
  layerWord = static_cast<std::int16_t>(layer);
  // Layers 1 to 16 go to the low word and 17 to 32 to the high word. Layer 3 gives 1 << 2 = 4 in
  // maskLow; layer 20 gives 1 << 3 = 8 in maskHigh. The word not used is written as zero, so no
  // earlier mask survives.
  unsigned bit = 1u << (layer > 16 ? layer - 17 : layer - 1);
  auto word = static_cast<std::int16_t>(static_cast<std::uint16_t>(bit));
  maskHigh = layer > 16 ? word : std::int16_t{0};
  maskLow = layer > 16 ? std::int16_t{0} : word;
}

}  // namespace

RandomCellCounts RandomCounts(std::mt19937& rng, const celldb::FormLimits& limits) {
  RandomCellCounts c;
  c.boxes = Between(rng, 0, limits.box);
  // Capping the paths at half the vertex limit keeps the lower bound of the next draw, 2 * paths,
  // from passing its upper bound. With 40 vertices there are at most 20 paths, whatever the path
  // limit.
  c.paths = Between(rng, 0, std::min<int>(limits.path, limits.vtx / 2));
  c.vertices = Between(rng, 2 * c.paths, limits.vtx);
  c.refs = Between(rng, 0, limits.cell);
  return c;
}

void FillRawCell(std::mt19937& rng, const RandomCellCounts& c, celldb::CellTables& t, int level) {
  CheckFits(c, t, level);
  for (int k = 1; k <= c.boxes; ++k) {
    auto& b = t.boxes[static_cast<std::size_t>(k)];
    // A braced list is evaluated left to right, so the draws reach the fields in a fixed order and
    // the nonzero one is always word 0.
    b = {NonzeroWord(rng), AnyWord(rng), AnyWord(rng), AnyWord(rng), AnyWord(rng), AnyWord(rng), AnyWord(rng)};
  }
  for (int k = 1; k <= c.paths; ++k) {
    t.paths[static_cast<std::size_t>(k)] = {NonzeroWord(rng), AnyWord(rng), AnyWord(rng), AnyWord(rng),
                                            AnyWord(rng)};
  }
  for (int k = 1; k <= c.vertices; ++k) {
    t.vertices[static_cast<std::size_t>(k)] = {NonzeroWord(rng), AnyWord(rng), AnyWord(rng), AnyWord(rng)};
  }
  auto& list = t.refLists[static_cast<std::size_t>(level)];
  for (int k = 1; k <= c.refs; ++k) {
    list.refs[static_cast<std::size_t>(k)] = {NonzeroWord(rng), AnyWord(rng), AnyWord(rng), AnyWord(rng)};
  }
  t.nBoxes = c.boxes;
  t.nPaths = c.paths;
  t.nVertices = c.vertices;
  list.count = c.refs;
}

void FillWellFormedCell(std::mt19937& rng, const RandomCellCounts& c, celldb::CellTables& t, int catalogueCount,
                        int coordinateRange, int level) {
  CheckFits(c, t, level);
  if (c.vertices < 2 * c.paths) throw std::invalid_argument("fewer than two vertices per path");
  // The index has to fit the low eight bits of the reference word, hence the limit of 255. A cell
  // without references may come with an empty catalogue.
  if (c.refs > 0 && (catalogueCount < 1 || catalogueCount > 255)) throw std::invalid_argument("no cell to place");
  for (int k = 1; k <= c.boxes; ++k) {
    auto& b = t.boxes[static_cast<std::size_t>(k)];
    SetLayer(rng, b.layerWord, b.maskHigh, b.maskLow);
    std::int16_t xa = Coordinate(rng, coordinateRange), xb = Coordinate(rng, coordinateRange);
    std::int16_t ya = Coordinate(rng, coordinateRange), yb = Coordinate(rng, coordinateRange);
    // Sorting the two draws puts the lower corner first. Equal draws are kept, so a box may have
    // no width or height.
    b.x1 = std::min(xa, xb);
    b.x2 = std::max(xa, xb);
    b.y1 = std::min(ya, yb);
    b.y2 = std::max(ya, yb);
  }
  // Spread the vertices over the paths, two each at least, each path's
  // chain contiguous as the transfer tool writes them.
  int vertex = 0;
  for (int k = 1; k <= c.paths; ++k) {
    auto& p = t.paths[static_cast<std::size_t>(k)];
    SetLayer(rng, p.layerWord, p.maskHigh, p.maskLow);
    int remainingPaths = c.paths - k;
    // Spare is what remains after reserving two vertices for this path and for each later one.
    // With 10 vertices and 3 paths, the first path sees 10 - 0 - 6 = 4 spare; if it takes one of
    // them, the second sees 10 - 3 - 4 = 3.
    int spare = c.vertices - vertex - 2 * (remainingPaths + 1);
    // The last path takes all the spare vertices, so the total comes out exactly as counted;
    // earlier paths take at most 8 extra.
    int n = 2 + (k == c.paths ? spare : Between(rng, 0, std::min(spare, 8)));
    // Four vertices are the least for a closed triangle, since the last repeats the first. About
    // one in four of the paths long enough becomes a polygon.
    bool polygon = n >= 4 && Between(rng, 0, 3) == 0;
    p.width = polygon ? 0 : static_cast<std::int16_t>(Between(rng, -200, 200));
    // Width 0 marks a polygon, so an open path that happens to draw 0 is given width 1.
    if (!polygon && p.width == 0) p.width = 1;
    p.firstVertex = static_cast<std::int16_t>(vertex + 1);
    for (int i = 0; i < n; ++i) {
      ++vertex;
      auto& v = t.vertices[static_cast<std::size_t>(vertex)];
      v.pathNo = static_cast<std::int16_t>(k);
      v.x = Coordinate(rng, coordinateRange);
      v.y = Coordinate(rng, coordinateRange);
      // A next of 0 ends the chain. A path of three vertices starting at slot 4 links 5, 6, 0.
      v.next = static_cast<std::int16_t>(i + 1 < n ? vertex + 1 : 0);
    }
    if (polygon) {  // a closed polygon repeats its first vertex at the end
      const auto& first = t.vertices[static_cast<std::size_t>(p.firstVertex)];
      auto& last = t.vertices[static_cast<std::size_t>(vertex)];
      last.x = first.x;
      last.y = first.y;
    }
  }
  // Vertices beyond the paths' needs (no paths at all): unreached slots.
  for (; vertex < c.vertices; ++vertex) {
    // The slots belong to no chain, yet their first word is 1 because a used slot must have a
    // nonzero word 0.
    auto& v = t.vertices[static_cast<std::size_t>(vertex + 1)];
    v = {1, Coordinate(rng, coordinateRange), Coordinate(rng, coordinateRange), 0};
  }
  auto& list = t.refLists[static_cast<std::size_t>(level)];
  for (int k = 1; k <= c.refs; ++k) {
    auto& r = list.refs[static_cast<std::size_t>(k)];
    int index = Between(rng, 1, catalogueCount);
    int orientation = Between(rng, 0, 7);
    int outlined = Between(rng, 0, 1);
    // The index sits in the low bits, the orientation in bits 9 to 11 and the outlined flag in bit
    // 12. Index 5, orientation 3, outlined gives 5 + 1536 + 4096 = 5637.
    r.refWord = static_cast<std::int16_t>(index | (orientation << 9) | (outlined << 12));
    r.dx = Coordinate(rng, coordinateRange);
    r.dy = Coordinate(rng, coordinateRange);
    r.reserved = 0;
  }
  t.nBoxes = c.boxes;
  t.nPaths = c.paths;
  t.nVertices = c.vertices;
  list.count = c.refs;
}

}  // namespace testkit
