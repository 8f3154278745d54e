// Peer check of the outline offset: random rectilinear outlines sized by the
// program must cover exactly the region KLayout gives for the same polygons
// sized by the same distance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "celldb/catalogue.h"
#include "celldb/cell_files.h"
#include "celldb/cell_tables.h"
#include "celldb/form_limits.h"
#include "tests/peers/rectilinear_outlines.h"
#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/peer_program.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_dir.h"

namespace {

using peers::OutlinePoints;

// The outlines of every path of one cell as the program left them.
std::vector<OutlinePoints> ReadOutlines(const std::string& dir, const std::string& cell) {
  const auto limits = celldb::ReadFormLimits(dir);
  celldb::Catalogue cat;
  celldb::ReadCatalogue(dir, cat);
  celldb::CellTables t(*limits);
  const int index = cat.FindCell(cell);
  EXPECT_EQ(celldb::ReadCellGeometry(dir, cat, index, t).status, celldb::CellFileStatus::kLoaded);
  std::vector<OutlinePoints> out;
  for (int p = 1; p <= t.nPaths; ++p) {
    OutlinePoints pts;
    for (int v = t.paths[static_cast<std::size_t>(p)].firstVertex; v > 0 && pts.size() <= 1000;
         v = t.vertices[static_cast<std::size_t>(v)].next)
      pts.emplace_back(t.vertices[static_cast<std::size_t>(v)].x, t.vertices[static_cast<std::size_t>(v)].y);
    out.push_back(pts);
  }
  return out;
}

std::string PointsText(const OutlinePoints& p) {
  std::string s;
  // The closing repeat of the first point is left out: KLayout closes polygons itself.
  for (std::size_t i = 0; i + 1 < p.size(); ++i)
    s += " " + std::to_string(p[i].first) + "," + std::to_string(p[i].second);
  return s;
}

TEST(KLayoutPeer, RectilinearOutlinesSizeAsKLayoutSizes) {
  const std::optional<std::string> klayout = testkit::FindOnPath("klayout");
  if (!klayout) {
    if (testkit::PeersRequired()) FAIL() << "klayout is not installed";
    GTEST_SKIP() << "klayout is not installed";
  }
  constexpr int kStep = 12;          // every feature and gap is at least 12 units wide
  constexpr int kCellsPerRun = 5;
  constexpr int kOutlinesPerCell = 40;
  // 1.25 um at 4 units per um: 5 units, less than half the narrowest feature.
  const struct {
    const char* word;
    int units;
  } distances[] = {{"1.25", 5}, {"-1.25", -5}};

  peers::RectilinearOutlines shapes(20261220, kStep, 7);
  std::string cases;
  int id = 0;
  for (const auto& distance : distances) {
    testkit::TempDir dir;
    testkit::FixtureDrawing d;
    d.form = "RANK=5\r\nBOX=10\r\nPATH=4095\r\nVTX=32766\r\nCELL=10\r\n";
    for (int c = 0; c < kCellsPerRun; ++c) {
      testkit::FixtureCell cell;
      cell.name = "R" + std::to_string(c);
      for (int k = 0; k < kOutlinesPerCell; ++k)
        cell.paths.push_back({5, 0, shapes.Next((k % 8) * 150 - 600, (k / 8) * 150 - 400, 24)});
      d.cells.push_back(cell);
    }
    d.WriteTo(dir.path());
    testkit::RunOptions options;
    options.cwd = dir.path();
    const testkit::RunResult ran = testkit::RunProgram(DRAV_TOOL_PATH, {"5", distance.word, "."}, options);
    ASSERT_EQ(ran.exitStatus, 0) << ran.err;
    for (const testkit::FixtureCell& cell : d.cells) {
      const std::vector<OutlinePoints> sized = ReadOutlines(dir.path() + "/", cell.name);
      ASSERT_EQ(sized.size(), cell.paths.size());
      for (std::size_t k = 0; k < sized.size(); ++k) {
        ASSERT_EQ(sized[k].size(), cell.paths[k].points.size());
        cases += std::to_string(++id) + " " + std::to_string(distance.units) + " |" +
                 PointsText(cell.paths[k].points) + " |" + PointsText(sized[k]) + "\n";
      }
    }
  }

  testkit::TempDir work;
  testkit::WriteBytes(work / "cases.txt", cases);
  testkit::RunOptions options;
  options.cwd = work.path();
  options.timeoutSeconds = 300;
  options.env["HOME"] = work.path();  // KLayout keeps its settings there
  const testkit::RunResult peer = testkit::RunProgram(
      *klayout,
      {"-b", "-r", std::string(DRAV_SOURCE_DIR) + "/tests/peers/klayout_sized.py", "-rd",
       "cases=" + (work / "cases.txt"), "-rd", "result=" + (work / "result.txt")},
      options);
  ASSERT_EQ(peer.exitStatus, 0) << peer.err << peer.out;
  EXPECT_EQ(testkit::ReadBytes(work / "result.txt"), "checked " + std::to_string(id) + "\n");
}

}  // namespace
