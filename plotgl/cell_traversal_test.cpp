/*
 * Plots small drawings held in memory and checks what the layer passes send to the encoder, what
 * they load and in which order, and what they count. MemDrawing plays the host: it owns the
 * catalogue and the tables, and its loads fill the very tables the walk then reads. PlotCell runs
 * one plot, ends it and turns the logged HP-GL units into shapes, which most expectations are
 * written in. The later tests draw the same cells in two ways and require equal units; for this,
 * classes derived step by step from MemDrawing add second layers, grouping by layer, damaged
 * vertex links and the lending of decoded cells to other threads. Random data comes from fixed
 * seeds, and closing checks on totals make sure the rounds really drew something.
 */
#include "plotgl/cell_traversal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "plotgl/decoded_cells.h"
#include "plotgl/hpgl_shapes_test_support.h"

namespace plotgl {
namespace {

using Lines = std::vector<std::string>;

// Tests fill this by position, layer first and then two corners. The values are narrowed to 16
// bits when the geometry is loaded, so they have to lie between -32768 and 32767.
struct MemBox {
  int layer, x1, y1, x2, y2;
};
// The points are chained in the order given. A negative width marks an extended path, and the
// culling margin is the width without its sign.
struct MemPath {
  int layer, width;
  std::vector<std::pair<int, int>> points;
};
// The placed cell is given by name and looked up only when the reference list is loaded, so cells
// may refer to each other, or to themselves, whatever their order in the drawing.
struct MemRef {
  std::string cell;
  int orient = 0;
  int dx = 0, dy = 0;
  bool outlined = false;
};
// A cell's place in the drawing, counted from 1, is its catalogue index. The outline is given by
// hand and not worked out from the contents: placements are culled by it, so a cell whose outline
// is too small can vanish although its boxes would be visible.
struct MemCell {
  std::string name;
  int rank = 1;
  std::array<int, 4> outline{0, 0, 0, 0};  // xmin, ymin, xmax, ymax
  std::vector<MemBox> boxes;
  std::vector<MemPath> paths;
  std::vector<MemRef> refs;
};

// A drawing held in memory; loads go into the tables as the cell files would
// and are logged, so tests see what the walk reads.
class MemDrawing : public TraversalHost {
 public:
  // Only the catalogue is filled here; geometry and reference lists stay unread until the walk
  // asks for them, which is what lets the tests check the loads. A cell has to fit the table
  // limits given here, as the loads do not check them.
  explicit MemDrawing(std::vector<MemCell> cells)
      : cells_(std::move(cells)), tables(celldb::FormLimits{15, 100, 100, 2000, 50}) {
    for (const MemCell& c : cells_) {
      // Counted up before use, so the first cell gets entry 1 and entry 0 stays unused. Cell()
      // takes the 1 off again.
      const int i = ++catalogue.count;
      catalogue.SetName(i, c.name);
      celldb::CatalogueEntry& e = catalogue.slots[static_cast<std::size_t>(i)];
      e.rankWord = static_cast<std::int16_t>(c.rank);
      for (int k = 0; k < 4; ++k)
        e.outline[k] = static_cast<std::int16_t>(c.outline[static_cast<std::size_t>(k)]);
      e.refCount = static_cast<std::int16_t>(c.refs.size());
    }
  }

  // With abortAfterPolls at 7 the first seven polls answer false and the eighth true. The request
  // then stays set, however often it is polled again; a negative limit never aborts.
  bool PollAbort() override {
    ++polls;
    if (abortAfterPolls >= 0 && polls > abortAfterPolls) aborted = true;
    return aborted;
  }
  // Replaces the list of this level: the count is cleared first and the entries are written from 1
  // on. The level goes into the log as well, so tests can tell how deep the walk was when it read
  // the list.
  bool LoadCellRefs(int cell, int level) override {
    loads.push_back("refs " + Cell(cell).name + " " + std::to_string(level));
    celldb::CellTables::RefList& list = tables.refLists[static_cast<std::size_t>(level)];
    list.count = 0;
    for (const MemRef& r : Cell(cell).refs) {
      celldb::CellRefRecord& rec = list.refs[static_cast<std::size_t>(++list.count)];
      // The catalogue index sits in the low nine bits, the orientation 0 to 7 in bits 9 to 11 and
      // the outline flag in bit 12. Entry 1 in orientation 1, outlined, gives 1 + 512 + 4096 =
      // 4609. An index of 512 or more would run into the orientation.
      rec.refWord =
          static_cast<std::int16_t>(catalogue.FindCell(r.cell) | (r.orient << 9) | (r.outlined ? 4096 : 0));
      rec.dx = static_cast<std::int16_t>(r.dx);
      rec.dy = static_cast<std::int16_t>(r.dy);
    }
    return true;
  }
  // Sets the three counts back to 0 and fills the tables from entry 1. Records of an earlier,
  // larger cell may remain behind the new counts, so only the counts say what is valid.
  void LoadCellGeometry(int cell) override {
    const MemCell& c = Cell(cell);
    loads.push_back("bpv " + c.name);
    tables.nBoxes = tables.nPaths = tables.nVertices = 0;
    for (const MemBox& b : c.boxes) {
      celldb::BoxRecord& r = tables.boxes[static_cast<std::size_t>(++tables.nBoxes)];
      // The layer is stored twice, as a number in the layer word and as a bit in one of the masks.
      // The masks decide in which passes the record is drawn, so both have to be set.
      const celldb::LayerMasks m = celldb::MasksForLayer(b.layer);
      r = {static_cast<std::int16_t>(b.layer),
           m.maskHigh,
           m.maskLow,
           static_cast<std::int16_t>(b.x1),
           static_cast<std::int16_t>(b.y1),
           static_cast<std::int16_t>(b.x2),
           static_cast<std::int16_t>(b.y2)};
    }
    for (const MemPath& p : c.paths) {
      const int pathNo = ++tables.nPaths;
      celldb::PathRecord& r = tables.paths[static_cast<std::size_t>(pathNo)];
      const celldb::LayerMasks m = celldb::MasksForLayer(p.layer);
      // The path's first vertex is the entry the loop below fills next, so each path needs at
      // least one point; without one it would begin at a vertex that is not its own.
      r = {static_cast<std::int16_t>(p.layer), m.maskHigh, m.maskLow, static_cast<std::int16_t>(p.width),
           static_cast<std::int16_t>(tables.nVertices + 1)};
      for (std::size_t k = 0; k < p.points.size(); ++k) {
        const int v = ++tables.nVertices;
        // Each vertex links to the one stored after it and the last one holds 0, which ends the
        // chain. Three points put into an empty table get the links 2, 3 and 0.
        tables.vertices[static_cast<std::size_t>(v)] = {
            static_cast<std::int16_t>(pathNo), static_cast<std::int16_t>(p.points[k].first),
            static_cast<std::int16_t>(p.points[k].second),
            static_cast<std::int16_t>(k + 1 < p.points.size() ? v + 1 : 0)};
      }
    }
    // The walk goes by this to see that a cell is still loaded and need not be read again, as when
    // one cell is placed twice in a row.
    tables.loadedCell = cell;
  }
  void BeginLayerPass(int layer) override { passes.push_back(layer); }
  void ShowPlacedCell(int cell) override { shown.push_back(Cell(cell).name); }

  // Takes a catalogue index, which starts at 1; index 0 names no cell.
  const MemCell& Cell(int index) const { return cells_[static_cast<std::size_t>(index - 1)]; }

  std::vector<MemCell> cells_;
  celldb::Catalogue catalogue;
  celldb::CellTables tables;
  int polls = 0;
  // The number of polls answered with false before the abort; -1 for a plot that runs to its end.
  int abortAfterPolls = -1;
  bool aborted = false;
  Lines loads;
  std::vector<int> passes;
  Lines shown;
};

// Selects layer 1 alone and gives layers 1 to 32 pens from 1 to 8 by layer % 8 + 1: layer 1 gets
// pen 2, layer 8 pen 1 and layer 20 pen 5. Entries 0 and 33 to 63 keep the default style.
TraversalSettings Window(float l, float r, float b, float t) {
  TraversalSettings s;
  s.selectLow = 1;  // layer 1
  s.windowLeft = l;
  s.windowRight = r;
  s.windowBottom = b;
  s.windowTop = t;
  for (int layer = 1; layer <= 32; ++layer)
    s.layers[static_cast<std::size_t>(layer)].pen = static_cast<std::int16_t>(layer % 8 + 1);
  return s;
}

// Far larger than the drawings used with it, so that nothing is culled and a test sees the order
// and style of the drawing alone.
const TraversalSettings kWide = Window(-30000, 30000, -30000, 30000);

struct Plot {
  CommandLog log;
  TraversalResult result;
  Lines shapes;
};

// The drawing is passed both as the tables and as the host, so a load shows up in the tables the
// walk reads. The plot is ended before the shapes are formed, because the end also closes a
// polygon that an abort left open. Counters and logs in the drawing go on from plot to plot; use a
// new drawing where they matter.
Plot PlotCell(MemDrawing& d, const std::string& cell, const TraversalSettings& settings) {
  Plot p;
  HpglEncoder enc(p.log, HpglSettings{});
  p.result = PlotAllLayers(d.catalogue, d.tables, cell, settings, enc, d);
  enc.EmitPlotEnd(p.result.aborted);
  p.shapes = testkit::HpglShapes(p.log.Texts());
  return p;
}

// The path in B has the same point twice, so its one segment shows where a single point lands. At
// each level the point is turned first and then moved by the offset. In the mirrored case (10, 1)
// becomes (1, 10) by orientation 5, (8, 13) with B's offset, and (8, -13) by orientation 4. In the
// third, x is 100 + 700 + 32000 = 32800 and y is -1000 - 32000 = -33000, and both are held at the
// ends of the 16-bit range.
TEST(CellTraversal, PointsOfNestedPlacementsAreMappedIntoThePlottedCell) {
  struct Case {
    const char* what;
    MemRef aInTop, bInA;
    std::pair<int, int> point;
    std::string shape;
  } cases[] = {
      // Orientation 1 gives (0, 10), orientation 2 (0, -10); B's offset mapped
      // by orientation 2 is (-100, 0); with A's (0, 50): (-100, 40).
      {"the worked example", {"A", 2, 0, 50}, {"B", 1, 100, 0}, {10, 0}, "seg -100,40 -100,40"},
      {"mirrored", {"A", 4, 0, 0}, {"B", 5, 7, 3}, {10, 1}, "seg 8,-13 8,-13"},
      {"offsets past the range saturate",
       {"A", 0, 32000, 0},
       {"B", 0, 700, -32000},
       {100, -1000},
       "seg 32767,-32768 32767,-32768"},
      {"negation of -32768 saturates", {"A", 2, 0, 0}, {"B", 0, 0, 0}, {-32768, 5}, "seg 32767,-5 32767,-5"},
  };
  for (const Case& c : cases) {
    MemDrawing d({
        {"B", 1, {-32768, -32768, 32767, 32767}, {}, {{1, 0, {c.point, c.point}}}, {}},
        {"A", 2, {-32768, -32768, 32767, 32767}, {}, {}, {c.bInA}},
        {"TOP", 3, {-100, -100, 100, 100}, {}, {}, {c.aInTop}},
    });
    // Wider than the 16-bit range on all sides, so that points held at its ends still lie inside
    // and are drawn.
    TraversalSettings s = Window(-40000, 40000, -40000, 40000);
    const Plot p = PlotCell(d, "TOP", s);
    EXPECT_EQ(p.shapes, Lines{c.shape}) << c.what;
  }
}

// A box is dropped when it lies wholly beyond one side, and also when all four of its edges lie
// outside the window, since no line of it would be seen. Touching counts as inside: the box up to
// y = 100 covers three sides, but its top edge falls on the window's and it is drawn. Boxes are
// not clipped; what is drawn at all is drawn whole.
TEST(CellTraversal, BoxesOutsideTheWindowOrOverItAllAreNotDrawn) {
  struct Case {
    const char* what;
    MemBox box;
    bool drawn;
  } cases[] = {
      {"inside", {1, 10, 10, 20, 20}, true},
      {"wholly left", {1, -50, 10, -1, 20}, false},
      {"wholly right", {1, 101, 10, 150, 20}, false},
      {"wholly below", {1, 10, -20, 20, -1}, false},
      {"wholly above", {1, 10, 101, 20, 120}, false},
      {"reaching in from the left, drawn whole", {1, -50, 10, 5, 20}, true},
      {"on the window edge", {1, 100, 10, 130, 20}, true},
      {"covering the whole window", {1, -1, -1, 101, 101}, false},
      {"covering three sides", {1, -1, -1, 101, 100}, true},
      {"another layer", {2, 10, 10, 20, 20}, false},
  };
  for (const Case& c : cases) {
    MemDrawing d({{"TOP", 1, {0, 0, 100, 100}, {c.box}, {}, {}}});
    const Plot p = PlotCell(d, "TOP", Window(0, 100, 0, 100));
    // Five points, because the shape names the starting corner again where the rectangle closes.
    const std::string rect = "rect " + std::to_string(c.box.x1) + "," + std::to_string(c.box.y1) + " " +
                             std::to_string(c.box.x2) + "," + std::to_string(c.box.y1) + " " +
                             std::to_string(c.box.x2) + "," + std::to_string(c.box.y2) + " " +
                             std::to_string(c.box.x1) + "," + std::to_string(c.box.y2) + " " +
                             std::to_string(c.box.x1) + "," + std::to_string(c.box.y1);
    EXPECT_EQ(p.shapes, c.drawn ? Lines{rect} : Lines{}) << c.what;
    EXPECT_EQ(p.result.counts.boxesDrawn, c.drawn ? 1 : 0) << c.what;
  }
}

// A segment counts as outside only when it lies beyond the window by more than the path's width.
// With width 10 the lower limit is -10, so y = -5 stays and y = -11 goes; with width -10 the right
// limit is 110, so a segment starting at x = 111 goes too. The counter is checked and not the
// shapes, as a wide path is sent as an outline of many lines.
TEST(CellTraversal, SegmentsAreCulledWithAMarginOfThePathWidth) {
  struct Case {
    const char* what;
    MemPath path;
    std::int64_t segmentsDrawn;
  } cases[] = {
      {"zero width inside", {1, 0, {{10, 10}, {20, 20}}}, 1},
      {"zero width just below", {1, 0, {{10, -5}, {20, -5}}}, 0},
      {"within one width below", {1, 10, {{10, -5}, {20, -5}}}, 1},
      {"beyond one width below", {1, 10, {{10, -11}, {20, -11}}}, 0},
      {"extended path beyond one width right", {1, -10, {{111, 0}, {120, 50}}}, 0},
      {"crossing the window", {1, 0, {{-50, 50}, {150, 50}}}, 1},
      {"first of three segments wholly outside", {1, 0, {{-50, -50}, {-40, -50}, {50, 50}, {200, 300}}}, 2},
  };
  for (const Case& c : cases) {
    MemDrawing d({{"TOP", 1, {0, 0, 100, 100}, {}, {c.path}, {}}});
    const Plot p = PlotCell(d, "TOP", Window(0, 100, 0, 100));
    EXPECT_EQ(p.result.counts.segmentsDrawn, c.segmentsDrawn) << c.what;
    // Every path starts with the pen up, drawn or not.
    EXPECT_EQ(p.log.units.at(0).text, "PU;") << c.what;
  }
}

// A placement is judged by the cell's outline in the catalogue before anything is read. LEAF moved
// by -11 covers x from -11 to -1 and misses the window that starts at 0. SUB at (20, 20) is
// visible: its list is read at level 1, the cells inside it are drawn first, and its own geometry
// comes last.
TEST(CellTraversal, PlacementsOutsideTheWindowAreNotRead) {
  MemDrawing d({
      {"LEAF", 1, {0, 0, 10, 10}, {{1, 0, 0, 10, 10}}, {}, {}},
      {"SUB", 2, {0, 0, 10, 10}, {}, {}, {{"LEAF", 0, 0, 0}}},
      {"TOP", 3, {0, 0, 1000, 1000}, {}, {}, {{"SUB", 0, 500, 500}, {"SUB", 0, 20, 20}, {"LEAF", 0, -11, 0}}},
  });
  const Plot p = PlotCell(d, "TOP", Window(0, 100, 0, 100));
  // The placement at (500, 500) and the one ending left of the window read nothing.
  EXPECT_EQ(d.loads, (Lines{"refs TOP 0", "refs SUB 1", "bpv LEAF", "bpv SUB", "bpv TOP"}));
  EXPECT_EQ(p.shapes, (Lines{"rect 20,20 30,20 30,30 20,30 20,20"}));
  EXPECT_EQ(d.shown, (Lines{"LEAF", "SUB"}));
}

// The second pass draws nothing, as no element is on layer 3, but it still walks the whole tree.
// The two placements therefore count in both passes, which gives 4.
TEST(CellTraversal, PlacedCellsComeFirstBoxesBeforePathsAndFilesAreReadOncePerLevel) {
  MemDrawing d({
      {"LEAF", 1, {0, 0, 10, 10}, {{1, 0, 0, 10, 10}}, {{1, 0, {{0, 0}, {10, 0}}}}, {}},
      {"TOP",
       2,
       {0, 0, 1000, 1000},
       {{1, 500, 500, 600, 600}},
       {},
       {{"LEAF", 0, 100, 0}, {"LEAF", 0, 200, 0}}},
  });
  TraversalSettings s = kWide;
  s.selectLow = 1 | 4;  // layers 1 and 3
  const Plot p = PlotCell(d, "TOP", s);
  EXPECT_EQ(p.shapes, (Lines{"rect 100,0 110,0 110,10 100,10 100,0", "seg 100,0 110,0",
                             "rect 200,0 210,0 210,10 200,10 200,0", "seg 200,0 210,0",
                             "rect 500,500 600,500 600,600 500,600 500,500"}));
  // The second placement of LEAF finds its geometry loaded; the plotted
  // cell's own is read in every pass, and so are the reference lists.
  EXPECT_EQ(d.loads, (Lines{"refs TOP 0", "bpv LEAF", "bpv TOP", "refs TOP 0", "bpv LEAF", "bpv TOP"}));
  EXPECT_EQ(d.passes, (std::vector<int>{1, 3}));
  EXPECT_EQ(p.result.counts.placementsDrawn, 4);
}

// Bit 8 of the low word is layer 9 and bit 3 of the high word is layer 17 + 3 = 20. The boxes on
// layers 1 and 5 show that layers not selected draw nothing.
TEST(CellTraversal, ALayerListWithoutLayerOneStartsWithTheFirstSelectedLayer) {
  MemDrawing d({{"TOP",
                 1,
                 {0, 0, 100, 100},
                 {{1, 0, 0, 1, 1}, {5, 0, 0, 5, 5}, {9, 0, 0, 9, 9}, {20, 0, 0, 20, 20}},
                 {},
                 {}}});
  TraversalSettings s = kWide;
  s.selectLow = static_cast<std::int16_t>(1 << 8);   // layer 9
  s.selectHigh = static_cast<std::int16_t>(1 << 3);  // layer 20
  const Plot p = PlotCell(d, "TOP", s);
  EXPECT_EQ(d.passes, (std::vector<int>{9, 20}));
  EXPECT_EQ(p.shapes, (Lines{"rect 0,0 9,0 9,9 0,9 0,0", "rect 0,0 20,0 20,20 0,20 0,0"}));
  // Pens of layers 9 and 20.
  EXPECT_EQ(p.log.units.at(0).text, "SP2;");
}

// Two layers are selected, yet the rectangle may appear only once in the whole plot. The outline
// (0, 0) to (10, 20) turned by orientation 1 covers x from -20 to 0 and y from 0 to 10, and the
// offset of 100 moves x to 80 up to 100. LEAF must not show up among the loads, since the
// catalogue already holds its outline.
TEST(CellTraversal, OutlinedPlacementIsItsRectangleOnceInTheOutlinePen) {
  MemDrawing d({
      {"LEAF", 1, {0, 0, 10, 20}, {{2, 0, 0, 10, 10}, {3, 0, 0, 10, 10}}, {}, {}},
      {"TOP", 2, {0, 0, 1000, 1000}, {}, {}, {{"LEAF", 1, 100, 0, true}}},
  });
  TraversalSettings s = kWide;
  s.selectLow = 2 | 4;          // layers 2 and 3
  // Set so that any dash or fill of the layer would show in the units: the rectangle has to come
  // in the outline pen with a solid line.
  s.layers[2] = {3, '4', 'R'};  // a dashed, filled layer
  s.outlinePen = 6;
  s.fullyDrawOutlined = false;
  Plot p = PlotCell(d, "TOP", s);
  // Orientation 1 turns (10, 20) into (-20, 10).
  EXPECT_EQ(p.shapes, (Lines{"rect 80,0 100,0 100,10 80,10 80,0"}));
  EXPECT_EQ(p.log.Texts().at(0), "SP6;");
  EXPECT_EQ(p.log.Texts().at(1), "LT;");
  EXPECT_EQ(d.loads, (Lines{"refs TOP 0", "bpv TOP", "refs TOP 0", "bpv TOP"}));

  // With the setting on, the same placement is drawn like any other: one box in each of the two
  // passes and no rectangle. A new drawing is used so that nothing loaded by the first plot is
  // left in the tables.
  s.fullyDrawOutlined = true;
  MemDrawing full(d.cells_);
  p = PlotCell(full, "TOP", s);
  EXPECT_EQ(p.result.counts.outlinesDrawn, 0);
  EXPECT_EQ(p.result.counts.boxesDrawn, 2);
}

// A cell of rank 0 is passed over without reading its file. A cell that places itself passes every
// cull, so only the depth of the reference lists stops it; the 15 boxes agree with the first limit
// that MemDrawing gives its tables.
TEST(CellTraversal, RankZeroCellsAndSelfPlacingCellsEndTheWalk) {
  MemDrawing d({
      {"NONE", 0, {0, 0, 10, 10}, {{1, 0, 0, 10, 10}}, {}, {}},
      {"LOOP", 2, {0, 0, 10, 10}, {{1, 1, 1, 2, 2}}, {}, {{"LOOP", 0, 0, 0}}},
      {"TOP", 3, {0, 0, 100, 100}, {}, {}, {{"NONE", 0, 0, 0}, {"LOOP", 0, 0, 0}}},
  });
  const Plot p = PlotCell(d, "TOP", kWide);
  // LOOP nests as deep as the tables allow, each level drawing its box once.
  EXPECT_EQ(p.result.counts.boxesDrawn, 15);
  for (const std::string& load : d.loads) EXPECT_EQ(load.find("NONE"), std::string::npos);
}

// Leaving out a segment beyond the window would change the area the polygon fills, so all vertices
// are sent as soon as one segment is visible. In the square the side from (200, 10) to (200, 90)
// is outside and still kept. A path of two vertices repeats its last one to have the three points
// of a polygon.
TEST(CellTraversal, ZeroWidthPathsInPolygonModeStayWholePolygons) {
  const MemPath square{1, 0, {{10, 10}, {200, 10}, {200, 90}, {10, 90}, {10, 10}}};
  struct Case {
    const char* what;
    MemPath path;
    Lines shapes;
  } cases[] = {
      {"all inside", {1, 0, {{10, 10}, {90, 10}, {90, 90}, {10, 10}}}, {"poly 10,10 90,10 90,90 10,10"}},
      {"a segment outside the window does not break the polygon",
       square,
       {"poly 10,10 200,10 200,90 10,90 10,10"}},
      {"two vertices", {1, 0, {{10, 10}, {90, 10}}}, {"poly 10,10 90,10 90,10"}},
      {"wholly outside", {1, 0, {{200, 10}, {300, 10}, {300, 90}}}, {}},
  };
  for (const Case& c : cases) {
    MemDrawing d({{"TOP", 1, {0, 0, 100, 100}, {}, {c.path}, {}}});
    TraversalSettings s = Window(0, 100, 0, 100);
    s.polyMode = true;
    const Plot p = PlotCell(d, "TOP", s);
    EXPECT_EQ(p.shapes, c.shapes) << c.what;
  }
}

// Neighbouring visible segments share one closed polygon, and a culled segment ends it. In the
// second case the margin reaches to x = 120, so the segment at x = 300 is dropped while those
// before and after it still reach into the window: two polygons. A culled segment at the end only
// ends the polygon early, and no second one may be started.
TEST(CellTraversal, WidePathInPolygonModeSendsItsVisiblePieces) {
  struct Case {
    const char* what;
    MemPath path;
    std::size_t polygons;
  } cases[] = {
      {"all visible", {1, 20, {{10, 50}, {50, 50}, {50, 80}, {90, 80}}}, 1},
      {"middle segment culled", {1, 20, {{10, 50}, {40, 50}, {300, 50}, {300, 60}, {90, 60}}}, 2},
      {"last segment culled", {1, 20, {{10, 50}, {50, 50}, {300, 50}, {300, 400}}}, 1},
  };
  for (const Case& c : cases) {
    MemDrawing d({{"TOP", 1, {0, 0, 100, 100}, {}, {c.path}, {}}});
    TraversalSettings s = Window(0, 100, 0, 100);
    s.polyMode = true;
    const Plot p = PlotCell(d, "TOP", s);
    EXPECT_EQ(p.shapes.size(), c.polygons) << c.what;
    for (const std::string& shape : p.shapes) {
      EXPECT_EQ(shape.rfind("poly ", 0), 0u) << c.what;
      EXPECT_EQ(shape.find("(open)"), std::string::npos) << c.what;
    }
  }
}

// The eighth poll asks for the abort, just before the third segment of the path. The polygon
// therefore holds two segments and lacks the return to (0, 0), and the pass of layer 2, though
// selected, never begins.
TEST(CellTraversal, AnAbortStopsAtTheNextElementAndSkipsTheRemainingPasses) {
  MemDrawing d({{"TOP",
                 1,
                 {0, 0, 100, 100},
                 {{1, 0, 0, 1, 1}, {1, 0, 0, 2, 2}, {1, 0, 0, 3, 3}, {2, 0, 0, 4, 4}},
                 {{1, 0, {{0, 0}, {5, 5}, {9, 9}, {0, 0}}}},
                 {}}});
  TraversalSettings s = kWide;
  s.selectLow = 3;
  s.polyMode = true;
  d.abortAfterPolls = 7;  // the pass, three boxes, the path, two of its segments
  const Plot p = PlotCell(d, "TOP", s);
  EXPECT_TRUE(p.result.aborted);
  EXPECT_EQ(p.result.counts.boxesDrawn, 3);
  EXPECT_EQ(d.passes, (std::vector<int>{1}));
  // The polygon cut short is still closed, so the plotter leaves polygon mode.
  EXPECT_EQ(p.shapes.back(), "poly 0,0 5,5 9,9");
  const Lines texts = p.log.Texts();
  EXPECT_EQ(Lines(texts.end() - 4, texts.end()), (Lines{";PM2;", "\x1b.K", "LT;", "SP0;"}));
}

// The fill 'X' is none of the known letters and has to give an unfilled style, just as '-' does.
TEST(CellTraversal, LayerStyles) {
  TraversalSettings s;
  s.layers[4] = {7, '3', 'L'};
  s.layers[5] = {2, '-', 'X'};
  const ElementStyle dashedFilled = StyleOfLayer(s, 4);
  EXPECT_EQ(dashedFilled.pen, 7);
  EXPECT_TRUE(dashedFilled.dashed);
  EXPECT_TRUE(dashedFilled.filled);
  EXPECT_EQ(dashedFilled.fillAngle, -45);
  const ElementStyle plain = StyleOfLayer(s, 5);
  EXPECT_FALSE(plain.dashed);
  EXPECT_FALSE(plain.filled);
  // Layers beyond 32 (the layer word holds up to 63) draw in the plain style.
  EXPECT_EQ(StyleOfLayer(s, 40), ElementStyle{});
}

}  // namespace
}  // namespace plotgl

namespace plotgl {
namespace {

// Every coordinate written by a PA, RA, EA, PD or polygon vertex unit.
std::vector<long> Coordinates(const Lines& units) {
  // Picks the numbers out of the units that carry coordinates and passes over all others, so pen
  // numbers and the like are not taken for positions. "PA10,-20;" gives 10 and -20.
  std::vector<long> out;
  for (const std::string& u : units) {
    std::size_t i = 0;
    if (u.rfind("PA", 0) == 0 || u.rfind("RA", 0) == 0 || u.rfind("EA", 0) == 0 ||
        (u.rfind("PD", 0) == 0 && u != "PD;")) {
      i = 2;
    } else if (u.rfind(",", 0) == 0) {
      i = 1;
    } else {
      continue;
    }
    std::string number;
    // Runs one step past the last character so that a number without a separator after it is
    // stored too. Empty stretches between separators are skipped.
    for (; i <= u.size(); ++i) {
      if (i == u.size() || u[i] == ',' || u[i] == ';') {
        if (!number.empty()) out.push_back(std::stol(number));
        number.clear();
      } else {
        number += u[i];
      }
    }
  }
  return out;
}

// Checks two rules for whatever is drawn: polygons open and close strictly in turn, and no
// coordinate leaves the 16-bit range, even where offsets, widths and turns push beyond it.
TEST(CellTraversal, ExtremeGeometryGivesCompletePolygonsAndCoordinatesInRange) {
  std::mt19937 random(20261221);
  const auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  // Holds both ends of the range, among them -32768, whose size without the sign does not fit in
  // 16 bits. Zero stands twice, so that paths sent as plain polygons come up more often.
  const int widths[] = {0, 0, 1, -1, 20, -20, 32767, -32767, -32768};
  int polygons = 0, coordinates = 0;
  for (int round = 0; round < 40; ++round) {
    MemCell leaf{"LEAF", 1, {-32768, -32768, 32767, 32767}, {}, {}, {}};
    for (int i = 0; i < 10; ++i) {
      leaf.boxes.push_back(
          {1, any(-32768, 32767), any(-32768, 32767), any(-32768, 32767), any(-32768, 32767)});
      MemPath path{1, widths[any(0, 8)], {}};
      const int n = any(1, 12);
      for (int k = 0; k < n; ++k) {
        // Runs of equal points and points on the range's ends.
        if (k > 0 && any(0, 4) == 0) {
          // A repeated point gives a segment of no length and so no direction for an outline to
          // follow, and a path may also consist of a single point.
          path.points.push_back(path.points.back());
        } else if (any(0, 3) == 0) {
          path.points.push_back({any(0, 1) ? 32767 : -32768, any(-32768, 32767)});
        } else {
          path.points.push_back({any(-32768, 32767), any(-32768, 32767)});
        }
      }
      leaf.paths.push_back(path);
    }
    MemCell top{"TOP", 2, {-32768, -32768, 32767, 32767}, {}, {}, {}};
    for (int r = 0; r < 3; ++r)
      top.refs.push_back({"LEAF", any(0, 7), any(-32768, 32767), any(-32768, 32767)});
    MemDrawing d({leaf, top});
    const float a = static_cast<float>(any(-40000, 40000));
    const float b = static_cast<float>(any(-40000, 40000));
    TraversalSettings s =
        Window(std::min(a, b), std::max(a, b), -20000, static_cast<float>(any(-20000, 40000)));
    s.polyMode = any(0, 1) == 1;
    s.centreLine = any(0, 1) == 1;
    // About every fourth round is cut short at a random poll, as the polygon rules have to hold
    // for aborted plots too.
    if (any(0, 3) == 0) d.abortAfterPolls = any(0, 200);
    CommandLog log;
    HpglSettings hs;
    hs.rotate = any(0, 1) == 1;
    HpglEncoder enc(log, hs);
    const TraversalResult result = PlotAllLayers(d.catalogue, d.tables, "TOP", s, enc, d);
    enc.EmitPlotEnd(result.aborted);
    const Lines units = log.Texts();
    // Is 0 or 1 throughout when the units are right. It has to be back at 0 after the plot's end,
    // otherwise the plotter would be left in polygon mode.
    int open = 0;
    for (const std::string& u : units) {
      if (u == "PM0;") {
        EXPECT_EQ(open, 0) << "polygon inside a polygon, round " << round;
        ++open;
        ++polygons;
      } else if (u == ";PM2;") {
        EXPECT_EQ(open, 1) << "polygon end without a start, round " << round;
        --open;
      }
    }
    EXPECT_EQ(open, 0) << "round " << round;
    for (long v : Coordinates(units)) {
      ASSERT_TRUE(v >= -32768 && v <= 32767) << v << " in round " << round;
      ++coordinates;
    }
  }
  // The rounds did draw, polygons among it.
  EXPECT_GT(polygons, 20);
  EXPECT_GT(coordinates, 5000);
}

// The drawing with every other element on a second layer as well (a mask
// may hold several layers).
class MaskedDrawing : public MemDrawing {
 public:
  using MemDrawing::MemDrawing;
  // Widens every second record, starting with the first, so a cell holds elements of one layer
  // next to elements of two. It depends only on the record's number and layer, so loading a cell
  // again gives the same masks.
  void LoadCellGeometry(int cell) override {
    MemDrawing::LoadCellGeometry(cell);
    for (int i = 1; i <= tables.nBoxes; i += 2) Widen(tables.boxes[static_cast<std::size_t>(i)], i);
    for (int i = 1; i <= tables.nPaths; i += 2) Widen(tables.paths[static_cast<std::size_t>(i)], i);
  }

 private:
  // Adds one more layer to the masks and leaves the layer word alone. Layer 1 in record 1 gives (1
  // + 7) % 32 + 1 = 9, so the element is drawn in the passes of layers 1 and 9. In record 9 the
  // sum comes back to the element's own layer and nothing changes.
  template <typename Record>
  static void Widen(Record& r, int i) {
    const celldb::LayerMasks m = celldb::MasksForLayer((celldb::LayerOf(r.layerWord) + 7 * i) % 32 + 1);
    r.maskLow = static_cast<std::int16_t>(r.maskLow | m.maskLow);
    r.maskHigh = static_cast<std::int16_t>(r.maskHigh | m.maskHigh);
  }
};

// As the driver keeps it: each cell decoded once, its elements grouped by layer.
class GroupedDrawing : public MaskedDrawing {
 public:
  using MaskedDrawing::MaskedDrawing;
  // Runs while both sides still exist: the decoded cells, a member of this class, are destroyed
  // before the tables of the base class.
  ~GroupedDrawing() override { decoded.Reclaim(tables); }
  void LoadCellGeometry(int cell) override {
    // A cell decoded earlier ends the load here, so the base class reads and logs each cell once.
    // Otherwise the tables are reclaimed before the base class writes into them, and the new
    // geometry is kept only when complete.
    if (decoded.LendGeometry(cell, tables)) return;
    decoded.Reclaim(tables);
    MaskedDrawing::LoadCellGeometry(cell);
    decoded.KeepGeometry(cell, tables);
  }
  // Answers for the cell loaded last, so the geometry has to be loaded before its elements are
  // asked for. The count lets a test prove that the grouped way was taken at all.
  std::optional<LayerElements> ElementsOfLayer(int layer) override {
    ++groupedPasses;
    return decoded.ElementsOfLayer(tables.loadedCell, layer);
  }
  DecodedCells decoded;
  int groupedPasses = 0;
};

// TOP placing MID and `leaves` leaf cells, MID placing the leaves (some of
// them outlined when asked), each leaf `elements` boxes and paths on any
// layer: drawn from `any` in one fixed order, so a seed gives one drawing.
std::vector<MemCell> RandomHierarchy(const std::function<int(int, int)>& any, int leaves, int elements,
                                     bool someOutlined) {
  // The random values stand in separate statements or in braces, which are evaluated from left to
  // right; as arguments of an ordinary call their order would be open. The leaves take the first
  // catalogue entries, then come MID and TOP, so TOP is always the last cell.
  std::vector<MemCell> cells;
  MemCell top{"TOP", 3, {-30000, -30000, 30000, 30000}, {}, {}, {}};
  MemCell mid{"MID", 2, {-30000, -30000, 30000, 30000}, {}, {}, {}};
  for (int c = 0; c < leaves; ++c) {
    MemCell leaf{"L" + std::to_string(c), 1, {-2000, -2000, 2000, 2000}, {}, {}, {}};
    for (int i = 0; i < elements; ++i) {
      const int x = any(-1000, 1000), y = any(-1000, 1000);
      leaf.boxes.push_back({any(1, 32), x, y, x + any(0, 300), y + any(0, 300)});
      MemPath path{any(1, 32), any(0, 2) == 0 ? 0 : any(-20, 20), {}};
      for (int k = any(1, 6); k > 0; --k) path.points.push_back({any(-1000, 1000), any(-1000, 1000)});
      leaf.paths.push_back(path);
    }
    MemRef placed{leaf.name, any(0, 7), any(-5000, 5000), any(-5000, 5000)};
    // Draws a value only when outlines are asked for, so the same seed gives another drawing with
    // the flag than without. Only placements inside MID can be outlined; those in TOP never are.
    if (someOutlined) placed.outlined = any(0, 5) == 0;
    mid.refs.push_back(placed);
    top.refs.push_back({leaf.name, any(0, 7), any(-5000, 5000), any(-5000, 5000)});
    cells.push_back(leaf);
  }
  top.refs.push_back({"MID", any(0, 7), any(-5000, 5000), any(-5000, 5000)});
  top.boxes.push_back({any(1, 32), -10, -10, 10, 10});
  cells.push_back(mid);
  cells.push_back(top);
  return cells;
}

// One drawing leaves the pass to look at all elements and test their masks, the other hands it the
// elements of the layer. Units and counts must agree, also for elements on two layers, which
// belong to two groups but keep their order in each.
TEST(CellTraversal, PassesOverElementsGroupedByLayerDrawWhatLookingAtEveryElementDraws) {
  std::mt19937 random(22);
  const auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int round = 0; round < 20; ++round) {
    const std::vector<MemCell> cells = RandomHierarchy(any, 3, 40, false);
    TraversalSettings s = Window(static_cast<float>(any(-8000, 0)), static_cast<float>(any(0, 8000)), -6000, 6000);
    s.selectLow = static_cast<std::int16_t>(any(-32768, 32767));
    s.selectHigh = static_cast<std::int16_t>(any(-32768, 32767));
    s.polyMode = any(0, 1) == 1;
    s.centreLine = any(0, 1) == 1;
    s.layers[static_cast<std::size_t>(any(1, 32))].fill = 'R';
    s.layers[static_cast<std::size_t>(any(1, 32))].line = '3';
    MaskedDrawing scanned(cells);
    GroupedDrawing grouped(cells);
    const Plot a = PlotCell(scanned, "TOP", s);
    const Plot b = PlotCell(grouped, "TOP", s);
    EXPECT_EQ(a.log.Texts(), b.log.Texts()) << "round " << round;
    EXPECT_EQ(a.result.counts.boxesDrawn, b.result.counts.boxesDrawn) << "round " << round;
    EXPECT_EQ(a.result.counts.segmentsDrawn, b.result.counts.segmentsDrawn) << "round " << round;
    EXPECT_GT(grouped.groupedPasses, 0);
    // Only the passes' own elements were looked at: far fewer polls.
    EXPECT_LT(grouped.polls, scanned.polls) << "round " << round;
  }
}

// Damaged vertex links (a loop back into the path, a link to no vertex, one
// to a vertex of another path) on every third path of each cell.
class DamagedDrawing : public GroupedDrawing {
 public:
  // With `grouped` false the pass follows the links in the vertex table itself; with true it is
  // given the chains walked when the cell was decoded. Both see the same damage.
  DamagedDrawing(std::vector<MemCell> cells, bool grouped) : GroupedDrawing(std::move(cells)), grouped_(grouped) {}
  void LoadCellGeometry(int cell) override {
    if (grouped_ && decoded.LendGeometry(cell, tables)) return;
    decoded.Reclaim(tables);
    MaskedDrawing::LoadCellGeometry(cell);
    for (int p = 1; p <= tables.nPaths; p += 3) {
      const celldb::PathRecord& path = tables.paths[static_cast<std::size_t>(p)];
      // Goes to the end of the path's own chain, which is still whole at this point, as only its
      // last link is about to be changed.
      int last = path.firstVertex;
      while (tables.vertices[static_cast<std::size_t>(last)].next != 0) last = tables.vertices[static_cast<std::size_t>(last)].next;
      // Picks by path and cell, so both drawings and each reload get the same damage. In cell 1,
      // path 1 takes (0 + 1) % 5 = 1, the link -3; path 4 takes the one past the last vertex, path
      // 7 vertex 1, path 10 stays whole and path 13 loops to its own start.
      const int links[] = {path.firstVertex, -3, tables.nVertices + 5, 1, 0};
      tables.vertices[static_cast<std::size_t>(last)].next = static_cast<std::int16_t>(links[(p / 3 + cell) % 5]);
    }
    // Has to follow the damage, since the chains to compare are those of the damaged links.
    if (grouped_) decoded.KeepGeometry(cell, tables);
  }
  std::optional<LayerElements> ElementsOfLayer(int layer) override {
    if (!grouped_) return std::nullopt;
    return GroupedDrawing::ElementsOfLayer(layer);
  }

 private:
  bool grouped_;
};

// Both ways must stop at the same vertex of a broken chain and go round a loop alike, so the units
// are compared in full and not only the counts.
TEST(CellTraversal, ChainsWalkedOnceWhenDecodedDrawWhatTheWalkThroughTheTableDraws) {
  std::mt19937 random(6);
  const auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  std::int64_t segments = 0;
  for (int round = 0; round < 16; ++round) {
    const std::vector<MemCell> cells = RandomHierarchy(any, 3, 30, false);
    TraversalSettings s = Window(static_cast<float>(any(-8000, 0)), static_cast<float>(any(0, 8000)), -6000, 6000);
    // All bits set: every layer from 1 to 32 is drawn, so no damaged path is left out.
    s.selectLow = -1;
    s.selectHigh = -1;
    s.polyMode = round % 2 == 1;
    s.centreLine = round % 4 == 3;
    DamagedDrawing walked(cells, false);
    DamagedDrawing decoded(cells, true);
    const Plot a = PlotCell(walked, "TOP", s);
    const Plot b = PlotCell(decoded, "TOP", s);
    EXPECT_EQ(a.log.Texts(), b.log.Texts()) << "round " << round;
    EXPECT_EQ(a.result.counts.segmentsDrawn, b.result.counts.segmentsDrawn) << "round " << round;
    segments += b.result.counts.segmentsDrawn;
  }
  EXPECT_GT(segments, 1000);
}

// What is read ahead of the first pass is what the pass loads, in its order:
// the walk culls as the pass does and never goes inside an outline drawn.
TEST(CellTraversal, TheCellsOfAPassAreThoseItLoadsInTheOrderItLoadsThem) {
  std::mt19937 random(31);
  const auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int round = 0; round < 16; ++round) {
    const std::vector<MemCell> cells = RandomHierarchy(any, 6, 3, true);
    TraversalSettings s = Window(static_cast<float>(any(-8000, 0)), static_cast<float>(any(0, 8000)), -6000, 6000);
    s.fullyDrawOutlined = round % 2 == 0;
    MemDrawing pass(cells);
    PlotCell(pass, "TOP", s);
    Lines loaded;
    for (const std::string& load : pass.loads) {
      // Keeps only the first load of each cell. A pass loads a cell again when another came
      // between, but reading ahead names it once, at its first place.
      if (load.starts_with("bpv ") && std::find(loaded.begin(), loaded.end(), load.substr(4)) == loaded.end()) {
        loaded.push_back(load.substr(4));
      }
    }
    MemDrawing lists(cells);
    Lines refsRead;
    // The reader loads into the drawing's own tables and then copies the list of that level into
    // the tables it was handed, which need not be the same ones.
    const std::vector<int> found = CellsOfAPass(lists.catalogue, lists.tables, "TOP", s,
                                                [&](int cell, int level, celldb::CellTables& t) {
                                                  refsRead.push_back(lists.Cell(cell).name);
                                                  lists.LoadCellRefs(cell, level);
                                                  t.refLists[static_cast<std::size_t>(level)] =
                                                      lists.tables.refLists[static_cast<std::size_t>(level)];
                                                  return true;
                                                });
    Lines names;
    for (int cell : found) names.push_back(lists.Cell(cell).name);
    EXPECT_EQ(names, loaded) << "round " << round;
    EXPECT_EQ(names.back(), "TOP");
    // MID's list is needed only while it is drawn whole.
    const bool midVisibleWhole = std::find(names.begin(), names.end(), "MID") != names.end();
    EXPECT_EQ(std::count(refsRead.begin(), refsRead.end(), "MID") > 0, midVisibleWhole) << "round " << round;
  }
  // A list that cannot be read is one without cells: the pass reads it again.
  MemDrawing d({{"LEAF", 1, {0, 0, 10, 10}, {{1, 0, 0, 5, 5}}, {}, {}},
                {"TOP", 2, {0, 0, 100, 100}, {}, {}, {{"LEAF", 0, 0, 0}}}});
  // TOP is entry 2 and stands alone in the result: LEAF can be known only from the list that was
  // not read, while the plotted cell is drawn in any case.
  const std::vector<int> none =
      CellsOfAPass(d.catalogue, d.tables, "TOP", kWide, [](int, int, celldb::CellTables&) { return false; });
  EXPECT_EQ(none, (std::vector<int>{2}));
}

// As the driver lends its decoded cells after the first pass, with a sink
// that takes units in bulk as a plot file does: the later passes are formed
// ahead on other threads. Screen events are logged in order.
class AheadDrawing : public GroupedDrawing {
 public:
  using GroupedDrawing::GroupedDrawing;
  // A list is read and kept once, whatever the level; later requests copy it to the level asked
  // for.
  bool LoadCellRefs(int cell, int level) override {
    if (decoded.CopyRefs(cell, level, tables)) return true;
    GroupedDrawing::LoadCellRefs(cell, level);
    decoded.KeepRefs(cell, level, tables);
    return true;
  }
  // Takes the geometry back from the tables before lending, because from here on the other threads
  // read the decoded cells and nothing may change them.
  const DecodedGeometry* CellsForPassesAhead() override {
    ++lent;
    decoded.Reclaim(tables);
    return &decoded;
  }
  // With `allAhead`, every cell decoded before the first pass, which is
  // then formed ahead as well.
  const DecodedGeometry* CellsForAllPasses() override {
    if (!allAhead) return nullptr;
    ++lent;
    // Goes through the whole catalogue, placed or not, and reads each list through level 0, as the
    // level matters only when a list is copied out again. The list of the last cell is then
    // cleared from that level, so the tables do not start the plot with it.
    for (int cell = 1; cell <= catalogue.count; ++cell) {
      LoadCellRefs(cell, 0);
      LoadCellGeometry(cell);
    }
    tables.refLists[0].count = 0;
    decoded.Reclaim(tables);
    return &decoded;
  }
  // The three kinds of event go into one log, because their order among each other has to be the
  // same with any number of threads.
  void BeginLayerPass(int layer) override { screen.push_back("pass " + std::to_string(layer)); }
  void ShowPlacedCell(int cell) override { screen.push_back("show " + Cell(cell).name); }
  void PlacedCellDrawn() override { screen.push_back("drawn"); }
  int lent = 0;
  bool allAhead = false;
  Lines screen;
};

struct BulkLog : CommandLog {
  bool TakesCommandsInBulk() const override { return true; }
};

// The run's threads for one plot.
class Threads {
 public:
  // Sets the number of threads through the environment and remembers the former value, which the
  // destructor puts back so that later tests run as they would have.
  explicit Threads(const char* n) {
    if (const char* was = std::getenv("DRAV_THREADS")) saved_ = was;
    ::setenv("DRAV_THREADS", n, 1);
  }
  ~Threads() {
    if (saved_.empty()) {
      ::unsetenv("DRAV_THREADS");
    } else {
      ::setenv("DRAV_THREADS", saved_.c_str(), 1);
    }
  }

 private:
  std::string saved_;
};

struct AheadPlot {
  Lines units;
  Lines screen;
  TraversalResult result;
  int lent = 0;
};

// Forms one plot from a new drawing. The thread setting is made first and, being destroyed last,
// holds for the whole plot. The units are returned with the plot's ending, so a comparison covers
// that as well.
AheadPlot PlotAhead(const std::vector<MemCell>& cells, const TraversalSettings& s, const char* threads,
                    int abortAfterPolls = -1, bool allAhead = false) {
  const Threads t(threads);
  AheadDrawing d(cells);
  d.abortAfterPolls = abortAfterPolls;
  d.allAhead = allAhead;
  BulkLog log;
  HpglEncoder enc(log, HpglSettings{});
  AheadPlot p;
  p.result = PlotAllLayers(d.catalogue, d.tables, "TOP", s, enc, d);
  enc.EmitPlotEnd(p.result.aborted);
  p.units = log.Texts();
  p.screen = d.screen;
  p.lent = d.lent;
  return p;
}

// The plot on one thread is the measure, and runs on 2 and 4 threads, with and without the first
// pass formed ahead, must match its units, screen events and counts.
TEST(CellTraversal, PassesFormedAheadOnOtherThreadsGiveTheUnitsAndScreenOfOnePassAfterAnother) {
  std::mt19937 random(2212);
  const auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  int aheadRounds = 0, aborts = 0;
  for (int round = 0; round < 24; ++round) {
    const std::vector<MemCell> cells = RandomHierarchy(any, 4, 30, true);
    TraversalSettings s = Window(static_cast<float>(any(-8000, 0)), static_cast<float>(any(0, 8000)), -6000, 6000);
    s.selectLow = static_cast<std::int16_t>(any(-32768, 32767));
    s.selectHigh = static_cast<std::int16_t>(any(-32768, 32767));
    s.polyMode = any(0, 1) == 1;
    s.centreLine = any(0, 1) == 1;
    s.fullyDrawOutlined = any(0, 1) == 1;
    // Few pens: a pass often begins in the pen the one before it ended in.
    for (int layer = 1; layer <= 32; ++layer) s.layers[static_cast<std::size_t>(layer)].pen = static_cast<std::int16_t>(any(1, 2));
    s.layers[static_cast<std::size_t>(any(1, 32))].fill = 'R';
    s.layers[static_cast<std::size_t>(any(1, 32))].line = '3';

    const AheadPlot one = PlotAhead(cells, s, "1");
    EXPECT_EQ(one.lent, 0) << "one thread forms every pass itself, round " << round;
    for (const auto& [threads, allAhead] : {std::pair{"2", false}, {"4", false}, {"2", true}, {"4", true}}) {
      // Also with the first pass formed ahead, from cells all decoded before it.
      const AheadPlot many = PlotAhead(cells, s, threads, -1, allAhead);
      EXPECT_EQ(many.units, one.units) << threads << " threads, round " << round;
      EXPECT_EQ(many.screen, one.screen) << threads << " threads, round " << round;
      EXPECT_EQ(many.result.counts.boxesDrawn, one.result.counts.boxesDrawn) << "round " << round;
      EXPECT_EQ(many.result.counts.segmentsDrawn, one.result.counts.segmentsDrawn) << "round " << round;
      EXPECT_EQ(many.result.counts.placementsDrawn, one.result.counts.placementsDrawn) << "round " << round;
      EXPECT_EQ(many.result.counts.outlinesDrawn, one.result.counts.outlinesDrawn) << "round " << round;
      // Counts how often cells were lent, so the check at the end can show that the other runs did
      // not simply plot like the first.
      aheadRounds += many.lent;
    }
    // Aborted at any point, the plot is the whole plot's beginning, then its
    // ending, with no polygon left open.
    const AheadPlot cut = PlotAhead(cells, s, "4", any(0, 400), round % 2 == 0);
    if (!cut.result.aborted) continue;
    ++aborts;
    const Lines ending = {"\x1b.K", "LT;", "SP0;"};
    ASSERT_GE(cut.units.size(), ending.size());
    // The number of units before the ending; only these are compared with the whole plot.
    std::size_t body = cut.units.size() - ending.size();
    EXPECT_TRUE(std::equal(ending.begin(), ending.end(), cut.units.begin() + static_cast<std::ptrdiff_t>(body)))
        << "round " << round;
    // A polygon the abort left open is closed first.
    if (body > 0 && cut.units[body - 1] == ";PM2;") {
      const auto before = cut.units.begin() + static_cast<std::ptrdiff_t>(body - 1);
      // The closing unit is taken off when a polygon was open before it. If the whole plot closes
      // a polygon there as well, nothing is lost, as the shorter beginning still has to match.
      if (std::count(cut.units.begin(), before, "PM0;") > std::count(cut.units.begin(), before, ";PM2;")) --body;
    }
    // Has to hold before the comparison below, which reads that many units of the whole plot.
    ASSERT_LE(body, one.units.size()) << "round " << round;
    EXPECT_TRUE(std::equal(cut.units.begin(), cut.units.begin() + static_cast<std::ptrdiff_t>(body), one.units.begin()))
        << "round " << round;
  }
  // These totals keep the test from passing when no cells were lent or no plot was cut short.
  EXPECT_GT(aheadRounds, 20);
  EXPECT_GT(aborts, 5);
}

}  // namespace
}  // namespace plotgl
