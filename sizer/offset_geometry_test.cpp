/*
 * Checks the offsetting of boxes, wide paths and closed outlines on one layer, and the angle
 * helpers beneath it, against places worked out by hand. The usual route is to build cell tables
 * from short literal lists, run OffsetCell on them in place, then read back the records, the
 * chained vertices and the counters. Records that would become invalid must be reported as a
 * fault, while chains that cannot be followed are only counted as unchanged. Record and vertex
 * numbers start at 1 throughout, because a link of 0 ends a chain.
 */
#include "sizer/offset_geometry.h"

#include <gtest/gtest.h>

#include "tests/testkit/case_names.h"

#include <string>
#include <utility>
#include <vector>

namespace sizer {
namespace {

using Points = std::vector<std::pair<int, int>>;

// Values must fit 16 bits: MakeTables narrows them with plain casts and does not check. The limits
// -32768 and 32767 are used on purpose by the refusal cases.
struct Box {
  int layer, x1, y1, x2, y2;
};
// The width selects the treatment expected: with 0 the points are an outline whose vertices move,
// and with any other value only the width changes and the points stay.
struct Path {
  int layer, width;
  Points points;  // vertices, chained in order
};

// Tables holding the given records, vertices contiguous in path order.
celldb::CellTables MakeTables(const std::vector<Box>& boxes, const std::vector<Path>& paths) {
  celldb::CellTables t;
  // One extra slot per table, since slot 0 is left empty and record i of the list lands in slot i
  // + 1.
  t.boxes.resize(boxes.size() + 1);
  t.paths.resize(paths.size() + 1);
  std::size_t nv = 0;
  for (const Path& p : paths) nv += p.points.size();
  t.vertices.resize(nv + 1);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    t.boxes[i + 1] = {static_cast<std::int16_t>(b.layer), 0, 0, static_cast<std::int16_t>(b.x1),
                      static_cast<std::int16_t>(b.y1), static_cast<std::int16_t>(b.x2),
                      static_cast<std::int16_t>(b.y2)};
  }
  // v is the last vertex slot filled and runs on across paths. Paths of 2 and 3 points take slots
  // 1-2 and 3-5, with first vertices 1 and 3 and links 2, 0, 4, 5, 0.
  int v = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const Path& p = paths[i];
    // A path without points gets first vertex 0, so that ChainOf returns an empty list instead of
    // running into the next path's vertices.
    t.paths[i + 1] = {static_cast<std::int16_t>(p.layer), 0, 0, static_cast<std::int16_t>(p.width),
                      static_cast<std::int16_t>(p.points.empty() ? 0 : v + 1)};
    for (std::size_t k = 0; k < p.points.size(); ++k) {
      ++v;
      const bool last = k + 1 == p.points.size();
      t.vertices[static_cast<std::size_t>(v)] = {
          static_cast<std::int16_t>(i + 1), static_cast<std::int16_t>(p.points[k].first),
          static_cast<std::int16_t>(p.points[k].second), static_cast<std::int16_t>(last ? 0 : v + 1)};
    }
  }
  // The counts leave out slot 0, so each is also the highest valid index in its table.
  t.nBoxes = static_cast<int>(boxes.size());
  t.nPaths = static_cast<int>(paths.size());
  t.nVertices = v;
  return t;
}

// Follows the links until one is 0 or less. It has no guard against a loop, so call it only on
// chains known to end; the damaged-chain tests compare raw vertices for that reason.
Points ChainOf(const celldb::CellTables& t, int path) {
  Points out;
  for (int v = t.paths[static_cast<std::size_t>(path)].firstVertex; v > 0;
       v = t.vertices[static_cast<std::size_t>(v)].next)
    out.emplace_back(t.vertices[static_cast<std::size_t>(v)].x, t.vertices[static_cast<std::size_t>(v)].y);
  return out;
}

// Layer 5 is the one being sized in all these tests. Boxes and widths are checked against the
// whole distance and outlines against the float one, which is why both are passed.
OffsetParams Params(int distanceI, float distanceF) {
  return {5, static_cast<std::int16_t>(distanceI), distanceF};
}

// The same corners in both directions. A positive distance must enlarge either square, so the
// outward side has to come from the winding and not from a fixed side of each edge. The first
// point is repeated at the end, which is what closes an outline.
const Points kSquareCcw = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
const Points kSquareCw = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};

struct OutlineCase {
  std::string name;
  float distanceF;
  Points before;
  Points after;  // equal to before when left unchanged
  // Kept apart from the comparison of before and after: at 0.4 units the points come back the
  // same, yet the path still counts as expanded.
  bool expanded;
};
DRAV_PRINT_CASE_AS_NAME(OutlineCase)


class OutlineTable : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(OutlineTable, MovesEveryVertexAsTheRulesSay) {
  const OutlineCase& c = GetParam();
  celldb::CellTables t = MakeTables({}, {{5, 0, c.before}});
  OutlineWork w(t.nVertices);
  OffsetCounts counts;
  const int distanceI = static_cast<int>(c.distanceF);  // whole distances, or 0 for 0.4
  const OffsetProblem problem = OffsetCell(t, Params(distanceI, c.distanceF), w, counts);
  EXPECT_EQ(problem.fault, OffsetFault::kNone);
  EXPECT_EQ(ChainOf(t, 1), c.after);
  // The table holds a single path, so exactly one of the two counters must be 1.
  EXPECT_EQ(counts.pathsExpanded, c.expanded ? 1 : 0);
  EXPECT_EQ(counts.pathsUnchanged, c.expanded ? 0 : 1);
}

// Expected places worked out by hand from the corner rule: a right-angle
// corner moves distanceF along both normals, an acute one only 1.414213 x
// distanceF along its bisector.
INSTANTIATE_TEST_SUITE_P(
    Sizer, OutlineTable,
    ::testing::Values(
        OutlineCase{"SquareCcwGrows", 2, kSquareCcw, {{-2, -2}, {12, -2}, {12, 12}, {-2, 12}, {-2, -2}}, true},
        OutlineCase{"SquareCcwShrinks", -2, kSquareCcw, {{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}}, true},
        OutlineCase{"SquareCwGrows", 2, kSquareCw, {{-2, -2}, {-2, 12}, {12, 12}, {12, -2}, {-2, -2}}, true},
        OutlineCase{"LShapeInnerCornerMovesIn", 2,
                    {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}, {0, 0}},
                    {{-2, -2}, {22, -2}, {22, 12}, {12, 12}, {12, 22}, {-2, 22}, {-2, -2}}, true},
        // (0,20): turn of 1.768 > pi/2, so the capped factor: direction 2.2575,
        // moved by (-4.486, 5.466).
        OutlineCase{"AcuteTriangleCapped", 5, {{0, 0}, {100, 0}, {0, 20}, {0, 0}},
                    {{-5, -5}, {107, -1}, {-4, 25}, {-5, -5}}, true},
        OutlineCase{"OpenOutlineUnchanged", 2, {{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}, false},
        OutlineCase{"FigureOfEightUnchanged", 2, {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}},
                    {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}, false},
        OutlineCase{"SinglePointUnchanged", 2, {{3, 4}}, {{3, 4}}, false},
        OutlineCase{"TwoEdgeSliverUnchanged", 2, {{0, 0}, {10, 0}, {0, 0}}, {{0, 0}, {10, 0}, {0, 0}}, false},
        // A repeated point is an edge of direction 3*pi/2. After a rightward
        // edge it turns by -pi/2 then -pi: the turn sum comes to 0.
        OutlineCase{"RepeatedPointCancelsWinding", 2, {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
                    {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, false},
        // After an upward edge it turns by +pi then -pi/2: still counter-
        // clockwise, but the two copies of (10,10) get the factors of their
        // odd neighbours: one moves 1.414213 x 2 straight up, one to (8,12).
        OutlineCase{"RepeatedPointBendsCorners", 2,
                    {{0, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 0}},
                    {{-2, -2}, {12, -2}, {10, 13}, {8, 12}, {-2, 12}, {-2, -2}}, true},
        // 0.4 units: every vertex moves by less than a half and comes back.
        OutlineCase{"DistanceBelowHalfUnit", 0.4f, kSquareCcw, kSquareCcw, true}),
    [](const ::testing::TestParamInfo<OutlineCase>& param) { return param.param.name; });

TEST(OffsetCell, BoxesAndWidthsByDistanceI) {
  // Each side moves by the distance, so a width changes by twice that amount: 10 + 2 * 2 = 14, and
  // 10 - 2 * 2 = 6. A negative width changes in magnitude, -10 to -14. The box side at x2 = 10
  // moves once, to 12.
  struct Case {
    int distanceI;
    Box box;
    Box expected;
    int width, expectedWidth;
  };
  const Case cases[] = {
      {2, {5, 0, 0, 10, 5}, {5, -2, -2, 12, 7}, 10, 14},
      {2, {5, 0, 0, 10, 5}, {5, -2, -2, 12, 7}, -10, -14},  // extended ends keep their sign
      {-2, {5, 0, 0, 10, 5}, {5, 2, 2, 8, 3}, 10, 6},
      {-2, {5, 0, 0, 10, 5}, {5, 2, 2, 8, 3}, -10, -6},
      {0, {5, 0, 0, 10, 5}, {5, 0, 0, 10, 5}, 10, 10},  // counted although unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distanceI);
    // Record 2 of each table is on layer 6 and acts as the control: it must come through unchanged
    // and leave the counters at 1.
    celldb::CellTables t =
        MakeTables({c.box, {6, 0, 0, 10, 5}}, {{5, c.width, {{0, 0}, {50, 0}}}, {6, 10, {{0, 0}, {5, 0}}}});
    OutlineWork w(t.nVertices);
    OffsetCounts counts;
    ASSERT_EQ(OffsetCell(t, Params(c.distanceI, static_cast<float>(c.distanceI)), w, counts).fault,
              OffsetFault::kNone);
    const celldb::BoxRecord& b = t.boxes[1];
    EXPECT_EQ((std::vector<int>{b.x1, b.y1, b.x2, b.y2}),
              (std::vector<int>{c.expected.x1, c.expected.y1, c.expected.x2, c.expected.y2}));
    EXPECT_EQ(t.paths[1].width, c.expectedWidth);
    // Other layers are neither changed nor counted; path vertices never move.
    EXPECT_EQ(t.boxes[2].x1, 0);
    EXPECT_EQ(t.boxes[2].x2, 10);
    EXPECT_EQ(t.paths[2].width, 10);
    EXPECT_EQ(ChainOf(t, 1), (Points{{0, 0}, {50, 0}}));
    EXPECT_EQ(counts.boxesExpanded, 1);
    EXPECT_EQ(counts.pathsExpanded, 1);
    EXPECT_EQ(counts.pathsUnchanged, 0);
  }
}

// 37 is 32 + 5, so a mask of only five bits would wrongly take it for layer 5. The word 69 must
// also keep its 64 bit after the box has been sized.
TEST(OffsetCell, LayerIsTheLowSixBitsOfTheLayerWord) {
  celldb::CellTables t = MakeTables({{64 + 5, 0, 0, 10, 10}, {37, 0, 0, 10, 10}}, {});
  OutlineWork w;
  OffsetCounts counts;
  OffsetCell(t, Params(1, 1), w, counts);
  EXPECT_EQ(t.boxes[1].x1, -1);  // 69 AND 63 = 5
  EXPECT_EQ(t.boxes[2].x1, 0);   // 37 AND 63 = 37
  EXPECT_EQ(counts.boxesExpanded, 1);
  EXPECT_EQ(t.boxes[1].layerWord, 69);
}

// A record that cannot be offset is named, and is itself left untouched.
TEST(OffsetCell, RefusesResultsThatWouldBreakTheRecord) {
  struct Case {
    std::string name;
    int distanceI;
    std::vector<Box> boxes;
    std::vector<Path> paths;
    // In order: fault, whether the record is a box, whether an outline's vertices were at fault,
    // and the 1-based record number. Boxes and paths are numbered separately, so the number means
    // nothing without the box flag.
    OffsetProblem expected;
  };
  // Each case goes just over its limit: 32767 + 1 and 32766 + 2 * 1 both give 32768, and -32768 -
  // 1 gives -32769. Shrinking x from 0..4 by 2 makes both sides 2, and y from 0..5 by 3 gives 3
  // and 2, which cross. Width 4 - 4 is 0, 3 - 4 is -1, and -3 + 4 is 1.
  const Case cases[] = {
      {"BoxPastTop", 1, {{5, 0, 0, 10, 10}, {5, 0, 0, 32767, 10}}, {}, {OffsetFault::kOutOfRange, true, false, 2}},
      {"BoxPastBottom", 1, {{5, -32768, 0, 10, 10}}, {}, {OffsetFault::kOutOfRange, true, false, 1}},
      {"BoxCornersMeet", -2, {{5, 0, 0, 4, 10}}, {}, {OffsetFault::kCornersMeet, true, false, 1}},
      {"BoxCornersCross", -3, {{5, 0, 0, 10, 5}}, {}, {OffsetFault::kCornersMeet, true, false, 1}},
      {"WidthReachesZero", -2, {}, {{5, 4, {{0, 0}, {9, 0}}}}, {OffsetFault::kWidthCollapses, false, false, 1}},
      {"WidthChangesSign", -2, {}, {{5, 10, {{0, 0}, {9, 0}}}, {5, 3, {{0, 0}, {9, 0}}}},
       {OffsetFault::kWidthCollapses, false, false, 2}},
      {"ExtendedWidthChangesSign", -2, {}, {{5, -3, {{0, 0}, {9, 0}}}}, {OffsetFault::kWidthCollapses, false, false, 1}},
      {"WidthPastTop", 1, {}, {{5, 32766, {{0, 0}, {9, 0}}}}, {OffsetFault::kOutOfRange, false, false, 1}},
      {"OutlinePastTop", 2, {}, {{5, 0, {{0, 0}, {32766, 0}, {32766, 10}, {0, 10}, {0, 0}}}},
       {OffsetFault::kOutOfRange, false, true, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    celldb::CellTables t = MakeTables(c.boxes, c.paths);
    const celldb::CellTables before = t;
    OutlineWork w(t.nVertices);
    OffsetCounts counts;
    const OffsetProblem p = OffsetCell(t, Params(c.distanceI, static_cast<float>(c.distanceI)), w, counts);
    EXPECT_EQ(p.fault, c.expected.fault);
    EXPECT_EQ(p.isBox, c.expected.isBox);
    EXPECT_EQ(p.outline, c.expected.outline);
    EXPECT_EQ(p.record, c.expected.record);
    const std::size_t r = static_cast<std::size_t>(p.record);
    // Only the named record is compared. Records ahead of it, such as the first box in BoxPastTop,
    // may already have been changed, so a caller cannot take a fault to mean that the whole cell
    // is as it was.
    if (p.isBox) {
      EXPECT_EQ(t.boxes[r].x1, before.boxes[r].x1);
      EXPECT_EQ(t.boxes[r].x2, before.boxes[r].x2);
      EXPECT_EQ(t.boxes[r].y1, before.boxes[r].y1);
      EXPECT_EQ(t.boxes[r].y2, before.boxes[r].y2);
    } else {
      EXPECT_EQ(t.paths[r].width, before.paths[r].width);
      EXPECT_EQ(ChainOf(t, p.record), ChainOf(before, p.record));
    }
  }
}

// A bottom edge of `points` collinear vertices closed by three more edges.
Points LongOutline(int bottomEdges) {
  // n bottom edges give n + 4 points and n + 3 edges in total, so 497 makes exactly 500 edges and
  // 498 makes 501, one on each side of the limit.
  Points p;
  for (int x = 0; x <= bottomEdges; ++x) p.emplace_back(x, 0);
  p.insert(p.end(), {{bottomEdges, 10}, {0, 10}, {0, 0}});
  return p;
}

TEST(OffsetCell, ChainsTheTablesCannotHoldAreLeftAsTheyWere) {
  // 500 edges fit the working tables.
  {
    celldb::CellTables t = MakeTables({}, {{5, 0, LongOutline(497)}});
    OutlineWork w(t.nVertices);
    OffsetCounts counts;
    OffsetCell(t, Params(2, 2), w, counts);
    EXPECT_EQ(counts.pathsExpanded, 1);
    const Points chain = ChainOf(t, 1);
    EXPECT_EQ(chain[200], (std::pair<int, int>{200, -2}));  // straight through: along the normal
    EXPECT_EQ(chain.front(), (std::pair<int, int>{-2, -2}));
  }
  struct Case {
    std::string name;
    Points points;
    void (*damage)(celldb::CellTables&);
  };
  // The square fills vertices 1 to 5. Link 6 is therefore the first slot past the loaded ones, and
  // first vertex 9 is the last slot that exists once four more are added to the table.
  const Case cases[] = {
      {"MoreThan500Edges", LongOutline(498), [](celldb::CellTables&) {}},
      {"LinkBackToFirst", kSquareCcw, [](celldb::CellTables& t) { t.vertices[5].next = 1; }},
      {"LinkBackToItself", kSquareCcw, [](celldb::CellTables& t) { t.vertices[3].next = 3; }},
      {"LinkPastLoadedVertices", kSquareCcw, [](celldb::CellTables& t) { t.vertices[4].next = 6; }},
      {"FirstVertexPastLoaded", kSquareCcw, [](celldb::CellTables& t) { t.paths[1].firstVertex = 9; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    celldb::CellTables t = MakeTables({}, {{5, 0, c.points}});
    c.damage(t);
    // nVertices stays at 5, so the bound under test is the loaded count and not the size of the
    // vector. Without these slots a stray link would index outside the vector.
    t.vertices.resize(t.vertices.size() + 4);  // slots past the loaded ones exist but are not loaded
    // Copied after the damage and the resize, so that any difference found below comes from
    // OffsetCell alone.
    const std::vector<celldb::VertexRecord> before = t.vertices;
    OutlineWork w(t.nVertices);
    OffsetCounts counts;
    // A chain that cannot be followed is no fault: the cell goes on and the path is counted as
    // unchanged.
    EXPECT_EQ(OffsetCell(t, Params(2, 2), w, counts).fault, OffsetFault::kNone);
    EXPECT_EQ(counts.pathsUnchanged, 1);
    EXPECT_EQ(counts.pathsExpanded, 0);
    for (std::size_t v = 1; v < before.size(); ++v) {
      EXPECT_EQ(t.vertices[v].x, before[v].x);
      EXPECT_EQ(t.vertices[v].y, before[v].y);
    }
  }
}

TEST(OffsetCell, OutlinesAfterARefusedChainStillMove) {
  celldb::CellTables t = MakeTables({}, {{5, 0, kSquareCcw}, {5, 0, kSquareCcw}});
  t.vertices[5].next = 1;  // the first loops for ever
  // One work object serves both outlines, so anything left in it by the looping first chain must
  // not affect the second.
  OutlineWork w(t.nVertices);
  OffsetCounts counts;
  OffsetCell(t, Params(2, 2), w, counts);
  EXPECT_EQ(counts.pathsUnchanged, 1);
  EXPECT_EQ(counts.pathsExpanded, 1);
  // Only path 2 is read back, because walking path 1 would never end.
  EXPECT_EQ(ChainOf(t, 2), (Points{{-2, -2}, {12, -2}, {12, 12}, {-2, 12}, {-2, -2}}));
}

TEST(Angles, EdgeDirectionAndWrap) {
  EXPECT_EQ(EdgeDirection(0, 5), kHalfPi);
  EXPECT_EQ(EdgeDirection(0, -5), kThreeHalfPi);
  EXPECT_EQ(EdgeDirection(0, 0), kThreeHalfPi);  // a repeated point
  EXPECT_EQ(EdgeDirection(3, 0), 0.0f);
  EXPECT_EQ(EdgeDirection(-3, 0), kPi);
  EXPECT_FLOAT_EQ(EdgeDirection(1, 1), kPi / 4);
  EXPECT_FLOAT_EQ(EdgeDirection(-1, -1), 5 * kPi / 4);
  EXPECT_FLOAT_EQ(EdgeDirection(1, -1), 7 * kPi / 4);
  // The strict upper bound matters for edges pointing slightly below rightward, such as (1,
  // -0.25), whose direction is just under a full turn.
  for (float dx : {1.0f, -1.0f, 0.5f, -7.0f})
    for (float dy : {0.0f, 1.0f, -1.0f, 3.0f, -0.25f}) {
      const float a = EdgeDirection(dx, dy);
      EXPECT_GE(a, 0.0f);
      EXPECT_LT(a, kTwoPi);
    }
  // Both half turns keep their sign, and the repeated-point outlines depend on it. After a
  // rightward edge the turns are -pi/2, -pi and three of +pi/2, which sum to 0, so no winding is
  // found. After an upward edge +pi and -pi/2 join three of +pi/2 to make 2 * pi, a full
  // counter-clockwise turn.
  EXPECT_EQ(WrapAngle(kPi), kPi);
  EXPECT_EQ(WrapAngle(-kPi), -kPi);
  EXPECT_FLOAT_EQ(WrapAngle(kThreeHalfPi), -kHalfPi);
  EXPECT_FLOAT_EQ(WrapAngle(-kThreeHalfPi), kHalfPi);
  EXPECT_FLOAT_EQ(WrapAngle(kTwoPi + 1), 1.0f);
}

}  // namespace
}  // namespace sizer
