// The vertex walk and the coincident vertex check on their own.
#include "strmout/export_cell.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace strmout {
namespace {

// Counts belong to the earlier point of an equal pair. In "three equal" the point (1,1) stands at
// 0, 1 and 3, so point 0 counts two later ones, point 1 counts one and point 3 none. The closed
// square gives all zeros, because its only repeat is the last point, which takes no part.
TEST(CoincidentCounts, EachPointCountsTheLaterEqualPointsButTheLastTakesNoPart) {
  using V = std::vector<std::int16_t>;
  struct Case { const char* name; V xs, ys; std::vector<int> counts; };
  std::vector<Case> cases = {
      {"closed square", {0, 1, 1, 0, 0}, {0, 0, 1, 1, 0}, {0, 0, 0, 0, 0}},
      {"first and last equal", {2, 4, 2}, {2, 4, 2}, {0, 0, 0}},
      {"first two equal", {6, 6, 20}, {8, 8, 8}, {1, 0, 0}},
      {"three equal", {1, 1, 5, 1, 9}, {1, 1, 5, 1, 9}, {2, 1, 0, 0, 0}},
      {"same x only", {1, 1, 1}, {1, 2, 3}, {0, 0, 0}},
      {"two points", {3, 3}, {3, 3}, {0, 0}},
  };
  // Long lists take the sorting way; equal points far apart.
  Case longList{"200 points, 0 and 150 equal", {}, {}, {}};
  for (int i = 0; i < 200; ++i) {
    longList.xs.push_back(static_cast<std::int16_t>(i));
    longList.ys.push_back(static_cast<std::int16_t>(-i));
    longList.counts.push_back(0);
  }
  // Point 150 becomes (0,0), the same as point 0. It is not the last of the 200, so the pair
  // counts and point 0 expects 1.
  longList.xs[150] = 0;
  longList.ys[150] = 0;
  longList.counts[0] = 1;
  cases.push_back(longList);
  for (const Case& c : cases) {
    // Names the case in a failure's output, since all cases share the one EXPECT_EQ below.
    SCOPED_TRACE(c.name);
    std::vector<int> counts;
    CoincidentCounts(c.xs, c.ys, counts);
    EXPECT_EQ(counts, c.counts);
  }
}

TEST(WalkVertexChain, StopsAtTheEndOutsideTheTableAfter201AndOnALoop) {
  celldb::FormLimits limits{5, 10, 10, 300, 10};
  celldb::CellTables t(limits);
  t.nPaths = 3;
  t.nVertices = 260;
  // Each vertex links to the one after it in the table, so vertex 260 links to 261, one past the
  // loaded vertices.
  for (int v = 1; v <= 260; ++v) t.vertices[static_cast<std::size_t>(v)] = {1, 0, 0, static_cast<std::int16_t>(v + 1)};
  t.vertices[250].next = 0;
  t.paths[1].firstVertex = 1;    // a chain of 250
  t.paths[2].firstVertex = 255;  // 255 .. 260, then 261 is outside the table
  t.paths[3].firstVertex = 0;    // no chain
  celldb::VertexChainWalker walker;
  EXPECT_EQ(WalkVertexChain(t, 1, walker).size(), 201u) << "a 201st vertex is seen, no more";
  const std::span<const int> chain = WalkVertexChain(t, 2, walker);
  EXPECT_EQ(std::vector<int>(chain.begin(), chain.end()), (std::vector<int>{255, 256, 257, 258, 259, 260}));
  EXPECT_TRUE(WalkVertexChain(t, 3, walker).empty());
  t.vertices[3].next = 2;  // 2 -> 3 -> 2 ...
  t.paths[1].firstVertex = 2;
  EXPECT_EQ(WalkVertexChain(t, 1, walker).size(), 201u);
  // The walk is now bounded by the 3 loaded vertices instead of by 201, so the loop gives 2, 3, 2
  // and stops.
  t.nVertices = 3;  // a loop of a cell with fewer vertices: as many as it has
  const std::span<const int> loop = WalkVertexChain(t, 1, walker);
  EXPECT_EQ(std::vector<int>(loop.begin(), loop.end()), (std::vector<int>{2, 3, 2}));
}

// WalkVertexChain serves as the reference here: for each random table, ChainPoints has to give the
// same number of points, with the same coordinates in the same order.
TEST(ChainPoints, TakesThePointsOfTheChainTheWalkGives) {
  // Runs in table order broken by jumps, loops, links to 0, to negative
  // vertices and past the loaded ones, chains longer than 201.
  std::mt19937 rng(7);
  celldb::FormLimits limits{5, 10, 10, 600, 10};
  celldb::CellTables t(limits);
  celldb::VertexChainWalker walker;
  for (int round = 0; round < 400; ++round) {
    t.nPaths = 1;
    // All 600 records are filled whatever this number is, so a walk that runs past the loaded
    // vertices finds plausible points there and shows up as a wrong count.
    t.nVertices = std::uniform_int_distribution<int>(0, 600)(rng);
    const int jumps = std::uniform_int_distribution<int>(0, 40)(rng);
    for (int v = 1; v <= 600; ++v) {
      std::int16_t next = static_cast<std::int16_t>(v + 1);
      // About `jumps` of the 600 links are broken on average; with 0 jumps the chain runs straight
      // through the table.
      if (std::uniform_int_distribution<int>(0, 599)(rng) < jumps) {
        next = static_cast<std::int16_t>(std::uniform_int_distribution<int>(-3, 620)(rng));
      }
      // The coordinates are the vertex's own number and its negative, so a point taken from the
      // wrong vertex cannot match by chance.
      t.vertices[static_cast<std::size_t>(v)] = {1, static_cast<std::int16_t>(v), static_cast<std::int16_t>(-v), next};
    }
    t.paths[1].firstVertex = static_cast<std::int16_t>(std::uniform_int_distribution<int>(-1, 601)(rng));
    const std::span<const int> chain = WalkVertexChain(t, 1, walker);
    std::int16_t xs[kMaxPoints + 1], ys[kMaxPoints + 1];
    const std::size_t n = ChainPoints(t, t.paths[1].firstVertex, xs, ys);
    // This has to be an ASSERT: the loop below indexes `chain` up to n, which would leave the span
    // if n were larger.
    ASSERT_EQ(n, chain.size()) << "round " << round;
    for (std::size_t i = 0; i < n; ++i) {
      const celldb::VertexRecord& v = t.vertices[static_cast<std::size_t>(chain[i])];
      ASSERT_EQ(xs[i], v.x) << "round " << round << ", point " << i;
      ASSERT_EQ(ys[i], v.y) << "round " << round << ", point " << i;
    }
  }
}

}  // namespace
}  // namespace strmout
