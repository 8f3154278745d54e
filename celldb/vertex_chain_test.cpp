#include "celldb/vertex_chain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace celldb {
namespace {

// Vertices 1..n with the given links (entry 0 unused).
std::vector<VertexRecord> Links(const std::vector<int>& next) {
  std::vector<VertexRecord> v(next.size() + 1);
  for (std::size_t i = 0; i < next.size(); ++i) {
    v[i + 1] = {1, static_cast<std::int16_t>(i + 1), 0, static_cast<std::int16_t>(next[i])};
  }
  return v;
}

// The rules the tools walk by, by what they do with a damaged chain.
const ChainRule kWhole{};                                            // to a bad link; a loop as many as loaded
const ChainRule kStopAtLoop{.stopAtPassedVertex = true};             // the PXF writer
const ChainRule kCapped{.maxVertices = 3};                           // the stream export's 201, shortened
const ChainRule kOutline{.maxVertices = 4, .stopAtPassedVertex = true, .negativeLinkEnds = true};  // the expander

struct Case {
  const char* what;
  std::vector<int> next;  // links of vertices 1..n
  int first;
  ChainRule rule;
  std::vector<int> chain;
  ChainEnd end;
};

const Case kCases[] = {
    // Good chains: every rule walks them alike.
    {"good", {2, 3, 0}, 1, kWhole, {1, 2, 3}, ChainEnd::kEnd},
    {"good, stop at loop", {2, 3, 0}, 1, kStopAtLoop, {1, 2, 3}, ChainEnd::kEnd},
    {"good, capped at its length", {2, 3, 0}, 1, kCapped, {1, 2, 3}, ChainEnd::kEnd},
    {"good, not contiguous", {0, 4, 1, 0}, 3, kStopAtLoop, {3, 1}, ChainEnd::kEnd},
    {"good, outline", {2, 3, 4, 0}, 1, kOutline, {1, 2, 3, 4}, ChainEnd::kEnd},
    {"no first vertex", {0}, 0, kStopAtLoop, {}, ChainEnd::kEnd},
    // A first vertex outside the table.
    {"first beyond", {0}, 30, kWhole, {}, ChainEnd::kBadLink},
    {"first negative", {0}, -2, kWhole, {}, ChainEnd::kBadLink},
    {"first negative, outline", {0}, -2, kOutline, {}, ChainEnd::kEnd},
    // A link out of the table: the chain holds what came before.
    {"link beyond", {2, 9}, 1, kWhole, {1, 2}, ChainEnd::kBadLink},
    {"link beyond, stop at loop", {2, 9}, 1, kStopAtLoop, {1, 2}, ChainEnd::kBadLink},
    {"link beyond, outline", {2, 9}, 1, kOutline, {1, 2}, ChainEnd::kBadLink},
    {"negative link", {2, -1}, 1, kStopAtLoop, {1, 2}, ChainEnd::kBadLink},
    {"negative link, outline", {2, -1}, 1, kOutline, {1, 2}, ChainEnd::kEnd},
    // A loop: stopped before the vertex passed, or round until the limit.
    {"loop, stop at loop", {2, 3, 2}, 1, kStopAtLoop, {1, 2, 3}, ChainEnd::kLoop},
    {"loop, outline", {2, 3, 2}, 1, kOutline, {1, 2, 3}, ChainEnd::kLoop},
    {"loop, capped", {2, 1}, 1, kCapped, {1, 2, 1}, ChainEnd::kTooLong},
    {"loop, as many as loaded", {2, 3, 2}, 1, kWhole, {1, 2, 3}, ChainEnd::kTooLong},
    // The loop rule finds a loop also where the chain is cut shorter than the table.
    {"short loop in a long table, outline", {2, 1, 0, 0, 0, 0, 0, 0}, 1, kOutline, {1, 2}, ChainEnd::kLoop},
    {"long chain in a long table, outline", {2, 3, 4, 5, 6, 0, 0, 0}, 1, kOutline, {1, 2, 3, 4}, ChainEnd::kTooLong},
    {"self loop, capped", {1}, 1, kCapped, {1, 1, 1}, ChainEnd::kTooLong},
    // Longer than the rule allows.
    {"too long, capped", {2, 3, 4, 0}, 1, kCapped, {1, 2, 3}, ChainEnd::kTooLong},
    {"too long, outline", {2, 3, 4, 5, 0}, 1, kOutline, {1, 2, 3, 4}, ChainEnd::kTooLong},
};

TEST(VertexChainWalker, GoodAndDamagedChainsUnderEachRule) {
  VertexChainWalker walker;  // one walker for all: nothing of one walk stays for the next
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::vector<VertexRecord> v = Links(c.next);
    EXPECT_EQ(walker.Walk(v, c.first, c.rule), c.end);
    EXPECT_EQ(std::vector<int>(walker.Chain().begin(), walker.Chain().end()), c.chain);
  }
}

// The tables' vertices end at nVertices, not at the table's size: a link to
// a slot behind the loaded ones is a bad link.
TEST(VertexChainWalker, TheTablesEndAtTheLoadedVertices) {
  FormLimits limits{5, 10, 10, 10, 10};
  CellTables t(limits);
  t.nVertices = 2;
  t.vertices[1] = {1, 0, 0, 2};
  t.vertices[2] = {1, 0, 0, 3};
  t.vertices[3] = {1, 0, 0, 0};  // a slot of the table, not of the cell
  VertexChainWalker walker;
  EXPECT_EQ(walker.Walk(t, 1, kWhole), ChainEnd::kBadLink);
  EXPECT_EQ(std::vector<int>(walker.Chain().begin(), walker.Chain().end()), (std::vector<int>{1, 2}));
  t.nVertices = 3;
  EXPECT_EQ(walker.Walk(t, 1, kWhole), ChainEnd::kEnd);
}

// Walks under the loop rule that follow each other on the same vertices
// each see a fresh set of marks.
TEST(VertexChainWalker, EveryWalkStartsWithNoVertexPassed) {
  const std::vector<VertexRecord> v = Links({2, 3, 0});
  VertexChainWalker walker(3);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(walker.Walk(v, 1 + i % 3, kStopAtLoop), ChainEnd::kEnd) << i;
    ASSERT_EQ(walker.Chain().size(), static_cast<std::size_t>(3 - i % 3)) << i;
  }
}

}  // namespace
}  // namespace celldb
