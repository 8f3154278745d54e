/*
 * Checks the outlines of wide paths by the shapes that reach the plotter commands. Outline feeds a
 * vertex list through OutlineSegment with one OutlineState, logs the encoder's output and has
 * HpglShapes turn it into "seg" and "poly" texts, which the tests compare or take apart. Separate
 * lines, polygons, culled segments, the centre line, a full buffer and the ends of the coordinate
 * range are covered. Expected shapes stand in drawing order, so a change of order in
 * OutlineSegment fails here too.
 */
#include "plotgl/path_outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "plotgl/hpgl_shapes_test_support.h"

namespace plotgl {
namespace {

using Lines = std::vector<std::string>;
using Vertices = std::vector<OutlinePoint>;

// Draws a whole path through OutlineSegment as the walk does when every
// segment is visible; `culled` lists segments (0-based) the walk dropped.
Lines Outline(const Vertices& v, int width, bool polyMode, const std::vector<std::size_t>& culled = {},
              bool centreLine = false, CommandLog* logOut = nullptr) {
  CommandLog log;
  HpglEncoder enc(log, HpglSettings{});
  OutlineState state;
  state.polyMode = polyMode;
  state.centreLine = centreLine;
  ElementStyle style;
  bool skipped = false;
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    if (std::find(culled.begin(), culled.end(), i) != culled.end()) {
      // The next drawn segment reports the gap. The segment before the gap still has hasP3 set, so
      // it ends on its join corners and not on a square cap.
      skipped = true;
      continue;
    }
    OutlineSegmentInput seg;
    seg.p1 = v[i];
    seg.p2 = v[i + 1];
    seg.hasP3 = i + 2 < v.size();
    if (seg.hasP3) seg.p3 = v[i + 2];
    seg.firstVertex = i == 0;
    seg.segmentSkipped = skipped;
    seg.width = static_cast<std::int16_t>(width);
    OutlineSegment(state, seg, style, enc);
    skipped = false;
  }
  // Needed when the last segment was culled: no drawn segment then ended the path, and its outline
  // is still buffered. Otherwise the buffer is already empty and this sends nothing.
  if (polyMode) FlushOutline(state, style, enc);
  if (logOut) *logOut = log;
  return testkit::HpglShapes(log.Texts());
}

TEST(Direction, QuadrantsAndAxes) {
  const float pi = 3.1415925f;
  EXPECT_FLOAT_EQ(Direction(1, 0), 0);
  EXPECT_FLOAT_EQ(Direction(0, 5), pi / 2);
  EXPECT_FLOAT_EQ(Direction(0, -5), 3 * pi / 2);
  // A zero vector has no direction; this pins the value that the dx == 0 branch gives it.
  EXPECT_FLOAT_EQ(Direction(0, 0), 3 * pi / 2);
  EXPECT_FLOAT_EQ(Direction(-1, 0), pi);
  EXPECT_FLOAT_EQ(Direction(1, 1), pi / 4);
  EXPECT_FLOAT_EQ(Direction(-1, -1), 5 * pi / 4);
  EXPECT_FLOAT_EQ(Direction(1, -1), 7 * pi / 4);
}

// Each path starts with its cap, then every segment gives its right and left side, and the last
// cap closes it. In the sharp turn the second segment has ox = 1 and oy = -10, so its right corner
// starts at (100 + 10 + 1, 0 - 1 + 10) = (111,9), and the bevel runs from there to the first
// segment's (110,-10).
TEST(PathOutline, SeparateLines) {
  struct Case {
    const char* what;
    Vertices vertices;
    int width;
    Lines shapes;
  } cases[] = {
      {"straight",
       {{0, 0}, {100, 0}},
       20,
       {"seg 0,-10 0,10", "seg 0,-10 100,-10", "seg 0,10 100,10", "seg 100,-10 100,10"}},
      {"extended ends",
       {{0, 0}, {100, 0}},
       -20,
       {"seg -10,-10 -10,10", "seg -10,-10 110,-10", "seg -10,10 110,10", "seg 110,-10 110,10"}},
      {"left turn of 90 degrees mitred",
       {{0, 0}, {100, 0}, {100, 100}},
       20,
       {"seg 0,-10 0,10", "seg 0,-10 110,-10", "seg 0,10 90,10",  // first segment to the mitre
        "seg 110,-10 110,100", "seg 90,10 90,100", "seg 110,100 90,100"}},
      {"sharp turn cut at the half width",
       {{0, 0}, {100, 0}, {0, 10}},
       20,
       {"seg 0,-10 0,10", "seg 0,-10 110,-10", "seg 0,10 90,10",
        "seg 111,9 110,-10",  // the bevel on the outer side
        "seg 111,9 1,20", "seg 89,-9 -1,0", "seg 1,20 -1,0"}},
      {"width 1 collapses onto the centre line",
       {{0, 0}, {100, 0}},
       1,
       {"seg 0,0 0,0", "seg 0,0 100,0", "seg 0,0 100,0", "seg 100,0 100,0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Outline(c.vertices, c.width, false), c.shapes) << c.what;
}

// Polygons run out along the left side and back along the right. With the middle segment culled,
// the first piece keeps its mitred end (90,10) and (110,-10), while the second starts square at
// (100,90) and (100,110).
TEST(PathOutline, PolygonMode) {
  const Vertices threeSegments = {{0, 0}, {100, 0}, {100, 100}, {200, 100}};
  struct Case {
    const char* what;
    std::vector<std::size_t> culled;
    Lines shapes;
  } cases[] = {
      {"three visible segments: one polygon of 8 points and the closing point",
       {},
       {"poly 0,-10 0,10 90,10 90,110 200,110 200,90 110,90 110,-10 0,-10"}},
      {"culled middle segment: one polygon per visible piece",
       {1},
       {"poly 0,-10 0,10 90,10 110,-10 0,-10", "poly 100,90 100,110 200,110 200,90 100,90"}},
      {"culled last segment: the visible part still goes out",
       {2},
       {"poly 0,-10 0,10 90,10 90,110 110,90 110,-10 0,-10"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Outline(threeSegments, 20, true, c.culled), c.shapes) << c.what;
}

TEST(PathOutline, CentreLineComesDashedBeforeEachOutline) {
  CommandLog log;
  Outline({{0, 0}, {100, 0}, {100, 100}}, 20, false, {}, true, &log);
  const Lines u = log.Texts();
  std::vector<std::size_t> dashed;
  for (std::size_t i = 0; i < u.size(); ++i) {
    if (u[i].rfind("LT2,", 0) == 0) dashed.push_back(i);
  }
  // Asserted, not just expected, because the lines below index into dashed.
  ASSERT_EQ(dashed.size(), 2u);
  // After the line type come the move to the start, one more command and the move to the end,
  // hence the offsets 1 and 3.
  EXPECT_EQ(u[dashed[0] + 1], "PA0,0;");
  EXPECT_EQ(u[dashed[0] + 3], "PA100,0;");
  EXPECT_EQ(u[dashed[1] + 1], "PA100,0;");
  EXPECT_EQ(u[dashed[1] + 3], "PA100,100;");
  // The outline itself is solid, and comes after its segment's centre line.
  EXPECT_EQ(u[dashed[0] + 4], "PU;");
  EXPECT_EQ(u[dashed[0] + 5], "LT;");
}

std::vector<std::string> Split(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The 600 segments give 2 + 1200 points, more than one buffer holds. Each turn stays under 90
// degrees, so no bevel adds further pairs and the count below is exact.
TEST(PathOutline, LongOutlineGoesOutAsSeveralCompletePolygons) {
  Vertices zigzag;
  for (int i = 0; i <= 600; ++i) {
    zigzag.push_back({static_cast<std::int16_t>(i * 50), static_cast<std::int16_t>(i % 2 ? 40 : 0)});
  }
  // Coordinates run past 32767: the corners saturate there.
  const Lines shapes = Outline(zigzag, 10, true);
  ASSERT_EQ(shapes.size(), 2u);
  std::vector<std::vector<std::string>> polys;
  for (const std::string& s : shapes) {
    EXPECT_EQ(s.find("(open)"), std::string::npos);
    polys.push_back(Split(s));
    // Drops the leading shape word, leaving the points alone.
    polys.back().erase(polys.back().begin());
    EXPECT_LE(polys.back().size(), static_cast<std::size_t>(kOutlineBufferPoints) + 1);
    EXPECT_EQ(polys.back().front(), polys.back().back()) << "closed on its first point";
  }
  // 2 start points and 2 per segment, the cut pair counted in both pieces.
  EXPECT_EQ(polys[0].size() - 1 + polys[1].size() - 1, 2u + 2 * 600 + 2);
  // The second piece starts on the last corner pair of the first.
  const std::size_t n = polys[0].size() - 1;
  // In the sent order the left side fills places 1 to n/2 and the right side follows from its far
  // end, so the last pair of the first piece sits at n/2 + 1 (right) and n/2 (left).
  EXPECT_EQ(polys[1][0], polys[0][n / 2 + 1]);
  EXPECT_EQ(polys[1][1], polys[0][n / 2]);
}

// With h = 20 the right side of the first segment would lie at x = 32780. The second segment is
// 65528 long, which also needs the direction worked out from int differences, not 16-bit ones.
TEST(PathOutline, CornersBeyondTheCoordinateRangeSaturate) {
  const Lines shapes = Outline({{32760, -32760}, {32760, 0}, {-32768, 0}}, 40, false);
  for (const std::string& shape : shapes) {
    for (const std::string& point : Split(shape.substr(4))) {
      const int x = std::stoi(point.substr(0, point.find(',')));
      const int y = std::stoi(point.substr(point.find(',') + 1));
      EXPECT_TRUE(x >= -32768 && x <= 32767 && y >= -32768 && y <= 32767) << point;
    }
  }
  // The right side of the rising segment lies beyond x = 32767 and stops there
  // instead of wrapping round to the far left.
  EXPECT_EQ(shapes[1], "seg 32767,-32760 32767,20");
}

}  // namespace
}  // namespace plotgl
