// A drawing exported with strmout, imported with strmin and then with pxf
// holds the same geometry: pxf exports both drawings to the same PXF text.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/testkit/drawing_fixture.h"
#include "strmin/strmin_test_support.h"

#if defined(DRAV_STRMOUT_PATH) && defined(DRAV_PXF_PATH)

namespace {

using namespace strmin_test;

testkit::FixtureDrawing Drawing() {
  testkit::FixtureCell inv;
  inv.name = "INV";
  inv.boxes = {{1, 0, 0, 10, 5}, {5, -3, 2, 4, 8}, {9, -20, -20, -10, 30}};
  inv.paths = {{2, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
               {3, 4, {{0, 0}, {0, 20}}},
               {4, -10, {{0, 0}, {8, 0}, {8, 8}, {20, 8}, {20, 30}, {-5, 30}, {-5, 12}}}};
  inv.outline = {-20, -20, 20, 35};
  testkit::FixtureCell nand;
  nand.name = "NAND2";
  nand.boxes = {{1, 0, 0, 20, 10}};
  nand.paths = {{6, 0, {{0, 0}, {5, 0}, {5, 5}, {2, 5}, {2, 9}, {0, 9}, {0, 0}}}};
  nand.outline = {0, 0, 20, 10};
  testkit::FixtureCell top;
  top.name = "TOP";
  top.rank = 2;
  top.boxes = {{7, 0, 0, 100, 50}};
  top.refs = {{"INV", 0, false, 0, 0},  {"INV", 6, false, 20, -5}, {"NAND2", 1, false, 10, 10},
              {"INV", 5, false, -4, 3}, {"NAND2", 3, false, 40, 40}, {"INV", 7, false, -30, 60}};
  top.outline = {-40, -40, 100, 100};
  testkit::FixtureDrawing d;
  d.cells = {top, inv, nand};
  return d;
}

TEST(RoundTrip, StrmoutThenStrminThenPxfGivesTheSameCells) {
  testkit::TempDir dir;
  const std::string chip = dir / "CHIP", back = dir / "BACK";
  std::filesystem::create_directories(chip);
  std::filesystem::create_directories(back);
  std::filesystem::create_directories(dir / "PXFIN");
  const testkit::FixtureDrawing d = Drawing();
  d.WriteTo(chip);
  testkit::WriteBytes(back + "/FORM.DBD", d.form);
  testkit::WriteBytes(back + "/CONSTS.DBD", d.consts);

  // strmout in the drawing: drawing name, path, stream file, standard units,
  // 4 per um, every layer and datatype, all cells, no report, no pause.
  const auto out = RunTool(DRAV_STRMOUT_PATH, {}, chip, "chip\n\nCHIP\n\n\n\n\n\nn\nn\n");
  ASSERT_EQ(out.exitStatus, 0) << out.err;
  ASSERT_TRUE(testkit::Exists(chip + "/CHIP.CSF"));

  Answers a;
  a.dest = "PXFIN";
  a.stream = "CHIP/CHIP";
  const auto in = RunStrmin(dir, a);
  ASSERT_EQ(in.exitStatus, 0) << in.err;
  // Nothing strmout writes is beyond what a drawing holds: no warning at all.
  EXPECT_EQ(in.err, "strmin: 3 PXF files made from CHIP/CHIP.CSF in PXFIN\\, 0 warnings\n");
  EXPECT_EQ(testkit::ListFolder(dir / "PXFIN"), "INV.PXF NAND2.PXF TOP.PXF");

  const auto import = RunTool(DRAV_PXF_PATH, {"}", "PXFIN", "BACK", "TOP"}, dir.path(), "n\n");
  ASSERT_EQ(import.exitStatus, 0) << import.err;

  for (const char* drawing : {"CHIP", "BACK"}) {
    std::filesystem::create_directories(dir / (std::string(drawing) + "X"));
    const auto exported = RunTool(DRAV_PXF_PATH, {"{", drawing, std::string(drawing) + "X", "TOP"}, dir.path(), "y\n");
    ASSERT_EQ(exported.exitStatus, 0) << drawing << exported.err;
  }
  for (const char* cell : {"INV", "NAND2", "TOP"}) {
    const std::string before = testkit::ReadBytes(dir / ("CHIPX/" + std::string(cell) + ".PXF"));
    const std::string after = testkit::ReadBytes(dir / ("BACKX/" + std::string(cell) + ".PXF"));
    ASSERT_FALSE(before.empty()) << cell;
    // Boxes come back as boxes, paths and polygons as they were, placements
    // where they were; the header's drawing version is that of each drawing.
    auto records = [](const std::string& pxf) { return pxf.substr(pxf.find("=C") < pxf.find("=B") ? pxf.find("=C") : pxf.find("=B")); };
    EXPECT_EQ(records(after), records(before)) << cell;
  }
}

}  // namespace

#endif
