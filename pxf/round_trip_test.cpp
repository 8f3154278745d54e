// Export then import gives back the drawing byte for byte; exporting the
// result again gives the same PXF files.
#include <gtest/gtest.h>

#include <filesystem>

#include "pxf/pxf_test_support.h"

namespace pxf {
namespace {

using namespace pxf::testing;
using testkit::FixtureCell;
using testkit::ReadBytes;

// Catalogue in rank and name order with outlines worked out from the rules,
// lists that fill their records exactly (9 boxes, 16 vertices, 16 references).
testkit::FixtureDrawing RichDrawing() {
  FixtureCell inv{"INV", 1, {-3, -3, 21, 85}, {}, {}, {}, 0};
  for (int k = 0; k < 9; ++k) inv.boxes.push_back({k + 1, 0, 10 * k, 10, 10 * k + 5});
  inv.paths.push_back({10, 0, {{0, 0}, {20, 0}, {20, 20}, {0, 0}}});
  inv.paths.push_back({17, -4, {{5, 5}, {15, 5}}});
  testkit::FixturePath flush{32, 6, {}};
  for (int k = 0; k < 10; ++k) flush.points.push_back({2 * k, 0});
  inv.paths.push_back(flush);
  FixtureCell nand{"NAND2", 1, {0, 0, 30, 40}, {{2, 0, 0, 30, 40}}, {}, {}, 0};
  FixtureCell top{"TOP", 2, {-50, -85, 1500, 105}, {{1, -50, -50, -40, -40}}, {}, {}, 0};
  for (int i = 0; i < 16; ++i) {
    top.refs.push_back({i % 2 == 0 ? "INV" : "NAND2", i % 8, i % 2 == 1, 100 * i, 10 * (i % 3), i});
  }
  testkit::FixtureDrawing d;
  d.cells = {inv, nand, top};
  return d;
}

TEST(RoundTrip, ExportThenImportGivesTheSameFiles) {
  testkit::TempDir dir;
  for (const char* sub : {"SRC", "PXF", "COPY", "PXF2"}) std::filesystem::create_directory(dir / sub);
  const testkit::FixtureDrawing d = RichDrawing();
  d.WriteTo(dir / "SRC");
  testkit::WriteBytes(dir / "COPY/FORM.DBD", d.form);
  testkit::WriteBytes(dir / "COPY/CONSTS.DBD", d.consts);

  ASSERT_EQ(RunTool(dir.path(), {"{", "SRC", "PXF"}, "y\n").exitStatus, 0);
  const testkit::RunResult in = RunTool(dir.path(), {"}", "PXF", "COPY"}, "y\n");
  ASSERT_EQ(in.exitStatus, 0) << in.out;
  for (const FixtureCell& c : d.cells) {
    EXPECT_EQ(ReadBytes(dir / ("COPY/" + c.name + ".BPV")), ReadBytes(dir / ("SRC/" + c.name + ".BPV"))) << c.name;
    EXPECT_EQ(ReadBytes(dir / ("COPY/" + c.name + ".CEL")), ReadBytes(dir / ("SRC/" + c.name + ".CEL"))) << c.name;
  }
  EXPECT_EQ(ReadBytes(dir / "COPY/CELLS.DBD"), ReadBytes(dir / "SRC/CELLS.DBD"));

  ASSERT_EQ(RunTool(dir.path(), {"{", "COPY", "PXF2"}, "y\n").exitStatus, 0);
  for (const char* f : {"INV.PXF", "NAND2.PXF", "TOP.PXF", "CELLS.REF"}) {
    EXPECT_EQ(ReadBytes(dir / (std::string("PXF2/") + f)), ReadBytes(dir / (std::string("PXF/") + f))) << f;
  }
  EXPECT_EQ(testkit::ListFolder(dir / "PXF2"), "CELLS.REF INV.PXF NAND2.PXF TOP.PXF");
}

}  // namespace
}  // namespace pxf

namespace pxf {
namespace {

// The sample drawing is consistent: imported into a new drawing, its
// catalogue (outlines recomputed) is its CELLS.REF again.
TEST(RoundTrip, TheSampleDrawingImportsAsItsCellList) {
  testkit::TempDir dir;
  std::filesystem::create_directory(dir / "DRAWING");
  const std::string samples = std::string(DRAV_SOURCE_DIR) + "/samples/";
  testkit::WriteBytes(dir / "DRAWING/FORM.DBD", ReadBytes(samples + "FORM.DBD"));
  const testkit::RunResult r = RunTool(dir.path(), {"}", samples, "DRAWING"}, "y\n");
  EXPECT_EQ(r.exitStatus, 0) << r.out;
  EXPECT_EQ(ReadBytes(dir / "DRAWING/CELLS.DBD"), ReadBytes(samples + "CELLS.REF"));
}

}  // namespace
}  // namespace pxf
