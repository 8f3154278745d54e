/*
 * Checks how cell outlines, held as x1, y1, x2, y2, are recomputed from a drawing's files. Except
 * for the last, each test describes a fixture drawing, hands it to an OutlineRun, which writes and
 * reloads it, then calls Run and compares outlines by catalogue index. Whatever a test changes
 * between construction and Run, such as a deleted file or a cleared mark, is what the computation
 * meets. The last test fills the tables by hand and calls the outline function directly.
 */
#include "celldb/outlines.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <vector>

#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/temp_dir.h"

namespace celldb {
namespace {

using Outline = std::array<int, 4>;

Outline OutlineOf(const CatalogueEntry& e) { return {e.outline[0], e.outline[1], e.outline[2], e.outline[3]}; }

// Writes the drawing, reads its catalogue back, marks every cell touched and
// recomputes; returns the outlines by index.
class OutlineRun {
 public:
  explicit OutlineRun(const testkit::FixtureDrawing& d) {
    d.WriteTo(dir_.path());
    EXPECT_EQ(ReadCatalogue(prefix(), cat_).status, CatalogueStatus::kLoaded);
    // Catalogue indices start at 1, so slot 0 is left alone.
    for (int i = 1; i <= cat_.count; ++i) {
      cat_.slots[static_cast<std::size_t>(i)].rankWord |= kTouchedBit;
    }
  }
  void Run() {
    ComputeOutlines(prefix(), cat_, t_, [this] { ++blinks_; },
                    [this](const std::string& name) { missing_.push_back(name); },
                    [this](const CellFileRead& r) { tooLong_.push_back(std::string(FormKey(r.exceeded))); });
  }
  Outline operator[](int index) const { return OutlineOf(cat_.slots[static_cast<std::size_t>(index)]); }
  // Ends in a slash because file names are appended to it directly, as in prefix() + "TOP.CEL".
  std::string prefix() const { return dir_.path() + "/"; }

  testkit::TempDir dir_;
  Catalogue cat_;
  CellTables t_{FormLimits{5, 200, 200, 2000, 200}};
  int blinks_ = 0;
  std::vector<std::string> missing_;
  std::vector<std::string> tooLong_;
};

testkit::FixtureCell Cell(const std::string& name, int rank, Outline outline = {-1, -1, 1, 1}) {
  testkit::FixtureCell c;
  c.name = name;
  c.rank = rank;
  c.outline = outline;
  return c;
}

TEST(Outlines, BoxAndRotatedReference) {
  testkit::FixtureDrawing d;
  testkit::FixtureCell leaf = Cell("LEAF", 1, {0, 0, 5, 3});
  leaf.boxes = {{1, 0, 0, 5, 3}};
  testkit::FixtureCell top = Cell("TOP", 2);
  top.boxes = {{1, 0, 0, 10, 20}};
  // Code 1 maps (x, y) to (-y, x), so LEAF's 0,0 to 5,3 becomes -3,0 to 0,5 and, moved by 100,
  // 97,0 to 100,5. Joined with the box this gives 0,0 to 100,20.
  top.refs = {{"LEAF", 1, false, 100, 0}};
  d.cells = {leaf, top};
  OutlineRun run(d);
  run.Run();
  EXPECT_EQ(run[2], (Outline{0, 0, 100, 20}));
  EXPECT_EQ(run.blinks_, 2);
  EXPECT_TRUE(run.missing_.empty());
  EXPECT_TRUE(run.cat_.slots[2].Touched());  // only the catalogue writer clears the mark
}

struct PathCase {
  const char* label;
  int width;
  std::pair<int, int> vertex;
  std::vector<testkit::FixtureBox> boxes;
  Outline expected;
};

// h is half the width taken to the nearest integer, halves to even; a
// negative width narrows.
TEST(Outlines, PathWidthsWidenByHalfRoundedToEven) {
  // Half of 7 is 3.5 and h is 4, so a vertex at 10 gives 6 to 14; half of 5 is 2.5 and h is 2.
  // Width -4 makes h -2: a vertex at 30 reaches only 28, yet a lone one at 10 still gives ordered
  // bounds, 8 to 12.
  const PathCase cases[] = {
      {"width3", 3, {10, 10}, {}, {8, 8, 12, 12}},
      {"width5", 5, {10, 10}, {}, {8, 8, 12, 12}},
      {"width7", 7, {10, 10}, {}, {6, 6, 14, 14}},
      {"width1", 1, {10, 10}, {}, {10, 10, 10, 10}},
      {"polygon", 0, {10, 10}, {}, {10, 10, 10, 10}},
      {"negativeInsideBox", -4, {10, 10}, {{1, 0, 0, 20, 20}}, {0, 0, 20, 20}},
      {"negativeOutsideBox", -4, {30, 30}, {{1, 0, 0, 20, 20}}, {0, 0, 28, 28}},
      {"negativeAlone", -4, {10, 10}, {}, {8, 8, 12, 12}},
      {"negativeOdd1", -1, {10, 10}, {}, {10, 10, 10, 10}},
      {"negativeOdd3", -3, {10, 10}, {}, {8, 8, 12, 12}},
      {"negativeOdd5", -5, {10, 10}, {}, {8, 8, 12, 12}},
      {"negativeOdd7", -7, {10, 10}, {}, {6, 6, 14, 14}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    testkit::FixtureDrawing d;
    testkit::FixtureCell cell = Cell("C", 1);
    cell.boxes = c.boxes;
    cell.paths = {{1, c.width, {c.vertex}}};
    d.cells = {cell};
    OutlineRun run(d);
    run.Run();
    EXPECT_EQ(run[1], c.expected);
  }
}

TEST(Outlines, EmptyCellsAndUntouchedEntries) {
  testkit::FixtureDrawing d;
  d.cells = {Cell("EMPTY", 1, {7, 7, 9, 9}), Cell("KEEP", 1, {3, 4, 5, 6}), Cell("RANK0", 0, {3, 4, 5, 6})};
  d.cells[1].boxes = {{1, 0, 0, 1, 1}};
  d.cells[2].boxes = {{1, 0, 0, 1, 1}};
  OutlineRun run(d);
  // Overwriting the word drops the mark the constructor set, so KEEP holds its old outline
  // although its box is 0,0 to 1,1. RANK0 stays marked and keeps its outline because its rank is
  // 0.
  run.cat_.slots[2].rankWord = 1;  // not touched
  // The empty cell needs no file at all.
  std::remove((run.dir_ / "EMPTY.BPV").c_str());
  run.Run();
  EXPECT_EQ(run[1], (Outline{-1, -1, 1, 1}));
  EXPECT_EQ(run[2], (Outline{3, 4, 5, 6}));
  EXPECT_EQ(run[3], (Outline{3, 4, 5, 6}));
  EXPECT_EQ(run.blinks_, 1);
  EXPECT_TRUE(run.missing_.empty());
}

// In index order: a placed cell before the placing one has its new outline,
// one after it still the outline it had.
TEST(Outlines, IndexOrderDecidesWhichOutlineAPlacedCellGives) {
  testkit::FixtureDrawing d;
  testkit::FixtureCell before = Cell("BEFORE", 1, {0, 0, 1, 1});
  before.boxes = {{1, 0, 0, 50, 50}};
  testkit::FixtureCell top = Cell("TOP", 2);
  // TOP has index 2, between the two cells it places. AFTER's old 0,0 to 7,7 turns into -7,-7 to
  // 0,0; its new outline would have reached -90.
  top.refs = {{"BEFORE", 0, false, 0, 0}, {"AFTER", 2, false, 0, 0}};
  testkit::FixtureCell after = Cell("AFTER", 1, {0, 0, 7, 7});
  after.boxes = {{1, 0, 0, 90, 90}};
  d.cells = {before, top, after};
  OutlineRun run(d);
  run.Run();
  EXPECT_EQ(run[1], (Outline{0, 0, 50, 50}));
  EXPECT_EQ(run[2], (Outline{-7, -7, 50, 50}));  // AFTER rotated by 180 degrees, old outline
  EXPECT_EQ(run[3], (Outline{0, 0, 90, 90}));
}

TEST(Outlines, SumsBeyondSixteenBitsSaturate) {
  testkit::FixtureDrawing d;
  testkit::FixtureCell wide = Cell("WIDE", 1);
  wide.boxes = {{1, -32768, -32768, 32767, 32767}};
  // Here h is 10, so the vertex reaches x 32770 and y -32770, past both ends of a 16-bit word.
  wide.paths = {{1, 20, {{32760, -32760}}}};
  testkit::FixtureCell top = Cell("TOP", 2);
  top.refs = {{"WIDE", 2, false, 0, 0}, {"WIDE", 0, false, 30000, -30000}};
  d.cells = {wide, top};
  OutlineRun run(d);
  run.Run();
  EXPECT_EQ(run[1], (Outline{-32768, -32768, 32767, 32767}));
  // Turned by 180 degrees, -32768 becomes 32768 and saturates; the offset copy
  // reaches y -62768.
  EXPECT_EQ(run[2], (Outline{-32767, -32768, 32767, 32767}));

  // Placed far off: every bound saturates on the same side instead of wrapping round.
  d.cells[0].boxes = {{1, 1000, 1000, 2000, 2000}};
  d.cells[0].paths.clear();
  // The box lands at 33000 to 34000 on both axes; wrapped to 16 bits that would read -32536 to
  // -31536.
  d.cells[1].refs = {{"WIDE", 0, false, 32000, 32000}};
  OutlineRun far(d);
  far.Run();
  EXPECT_EQ(far[2], (Outline{32767, 32767, 32767, 32767}));
}

TEST(Outlines, MissingFilesAreReportedAndTheRestCounts) {
  testkit::FixtureDrawing d;
  testkit::FixtureCell leaf = Cell("LEAF", 1, {0, 0, 4, 4});
  leaf.boxes = {{1, 0, 0, 4, 4}};
  testkit::FixtureCell top = Cell("TOP", 2);
  top.boxes = {{1, 10, 10, 20, 20}};
  top.refs = {{"LEAF", 0, false, 0, 0}};
  d.cells = {leaf, top};
  OutlineRun run(d);
  // Deleted only after the constructor has written and catalogued the drawing. The boxes still
  // count, but the reference to LEAF is lost; with it the outline would start at 0,0.
  std::remove((run.dir_ / "TOP.CEL").c_str());
  run.Run();
  ASSERT_EQ(run.missing_.size(), 1u);
  EXPECT_EQ(run.missing_[0], run.prefix() + "TOP.CEL");
  EXPECT_EQ(run[2], (Outline{10, 10, 20, 20}));
  EXPECT_FALSE(testkit::Exists(run.dir_ / "TOP.CEL"));
}

TEST(Outlines, CellLongerThanTheLimitKeepsItsOutline) {
  testkit::FixtureDrawing d;
  testkit::FixtureCell big = Cell("BIG", 1, {1, 2, 3, 4});
  // One box more than the 200 the tables take; if they were counted, the outline would be 0,0 to
  // 201,201.
  for (int i = 0; i < 201; ++i) big.boxes.push_back({1, i, i, i + 1, i + 1});
  d.cells = {big};
  OutlineRun run(d);
  run.Run();
  EXPECT_EQ(run[1], (Outline{1, 2, 3, 4}));
  EXPECT_EQ(run.tooLong_, std::vector<std::string>{"BOX"});
}

// The low 12 bits of pathNo name the path; a vertex naming no loaded path has no width.
TEST(Outlines, VertexPathNumberUsesLowTwelveBits) {
  CellTables t(FormLimits{5, 10, 10, 10, 10});
  t.nPaths = 1;
  t.paths[1].width = 10;
  t.nVertices = 2;
  // 4097 AND 4095 is 1, so this vertex takes path 1's width of 10 and spans -5 to 5. The next
  // names path 7 where only one is loaded, and counts as the bare point 100,100.
  t.vertices[1] = {static_cast<std::int16_t>(4096 + 1), 0, 0, 0};
  t.vertices[2] = {7, 100, 100, 0};
  Catalogue cat;
  std::int16_t o[4];
  OutlineOfLoadedCell(cat, t, false, o);
  EXPECT_EQ((Outline{o[0], o[1], o[2], o[3]}), (Outline{-5, -5, 100, 100}));
}

}  // namespace
}  // namespace celldb
