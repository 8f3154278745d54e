// Outlines sized per second: the offset itself, the whole program over a
// large drawing (reading, offsetting and rewriting every cell), and KLayout
// sizing the same polygons, side by side in one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "celldb/catalogue.h"
#include "celldb/cell_files.h"
#include "celldb/cell_tables.h"
#include "celldb/form_limits.h"
#include "sizer/offset_geometry.h"
#include "tests/peers/rectilinear_outlines.h"
#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_dir.h"

namespace {

constexpr int kCells = 48;
constexpr int kOutlinesPerCell = 2500;
constexpr int kOutlines = kCells * kOutlinesPerCell;

// The large drawing, made once: rectilinear outlines of up to 8 grid squares
// of 12 units on layer 5, every feature wider than twice the distance of 5.
struct BenchDrawing {
  testkit::TempDir dir;
  std::string polygonsFile;  // the same polygons, one a line, for KLayout

  BenchDrawing() {
    testkit::FixtureDrawing d;
    d.form = "RANK=5\r\nBOX=10\r\nPATH=4095\r\nVTX=32766\r\nCELL=10\r\n";
    peers::RectilinearOutlines shapes(7, 12, 4);
    std::string text;
    for (int c = 0; c < kCells; ++c) {
      testkit::FixtureCell cell;
      cell.name = "B" + std::to_string(c);
      for (int k = 0; k < kOutlinesPerCell; ++k) {
        // Cells side by side, 8 x 6, so that no two polygons of the drawing overlap.
        const int x0 = (c % 8) * 3000 - 12000 + (k % 50) * 60;
        const int y0 = (c / 8) * 3000 - 9000 + (k / 50) * 60;
        peers::OutlinePoints p = shapes.Next(x0, y0, 8);
        for (std::size_t i = 0; i + 1 < p.size(); ++i)
          text += std::to_string(p[i].first) + "," + std::to_string(p[i].second) + " ";
        text += "\n";
        cell.paths.push_back({5, 0, std::move(p)});
      }
      d.cells.push_back(std::move(cell));
    }
    d.WriteTo(dir.path());
    polygonsFile = dir / "polygons.txt";
    testkit::WriteBytes(polygonsFile, text);
  }
};

BenchDrawing& Drawing() {
  static BenchDrawing drawing;
  return drawing;
}

// The offset alone, on every cell loaded into tables; grown then shrunk in
// turn so that the drawing stays the same from one iteration to the next.
void BM_OffsetOutlines(benchmark::State& state) {
  const std::string dir = Drawing().dir.path() + "/";
  const auto limits = celldb::ReadFormLimits(dir);
  celldb::Catalogue cat;
  celldb::ReadCatalogue(dir, cat);
  std::vector<celldb::CellTables> cells;
  for (int i = 1; i <= cat.count; ++i) {
    cells.emplace_back(*limits);
    celldb::ReadCellGeometry(dir, cat, i, cells.back());
  }
  sizer::OutlineWork work(limits->vtx);
  float sign = 1;
  for (auto _ : state) {
    for (celldb::CellTables& t : cells) {
      sizer::OffsetCounts counts;
      const sizer::OffsetProblem p =
          sizer::OffsetCell(t, {5, static_cast<std::int16_t>(5 * sign), 5 * sign}, work, counts);
      if (p.fault != sizer::OffsetFault::kNone || counts.pathsExpanded != kOutlinesPerCell)
        state.SkipWithError("an outline was not sized");
    }
    sign = -sign;
  }
  state.SetItemsProcessed(state.iterations() * kOutlines);
}
BENCHMARK(BM_OffsetOutlines)->Unit(benchmark::kMillisecond);

// The program over the whole drawing: every .BPV read, sized and replaced.
void BM_SizerProgram(benchmark::State& state) {
  testkit::RunOptions options;
  options.cwd = Drawing().dir.path();
  bool grow = true;
  for (auto _ : state) {
    const testkit::RunResult r = testkit::RunProgram(DRAV_SIZER_PATH, {"5", grow ? "1.25" : "-1.25", "."}, options);
    if (r.exitStatus != 0) state.SkipWithError(("sizer failed: " + r.err).c_str());
    grow = !grow;
  }
  state.SetItemsProcessed(state.iterations() * kOutlines);
}
BENCHMARK(BM_SizerProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

std::optional<std::string> FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::error_code ec;
    const std::filesystem::path candidate = std::filesystem::path(dir) / program;
    if (!dir.empty() && std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
  }
  return std::nullopt;
}

// KLayout's Region.sized on the same polygons, timed inside KLayout (its
// start-up and the reading of the polygons left out).
void BM_KLayoutSized(benchmark::State& state) {
  const std::optional<std::string> klayout = FindOnPath("klayout");
  if (!klayout) {
    state.SkipWithError("klayout is not installed");
    return;
  }
  testkit::TempDir work;
  testkit::RunOptions options;
  options.cwd = work.path();
  options.env["HOME"] = work.path();
  options.timeoutSeconds = 600;
  for (auto _ : state) {
    const testkit::RunResult r = testkit::RunProgram(
        *klayout,
        {"-b", "-r", std::string(DRAV_SOURCE_DIR) + "/tests/peers/klayout_size_bench.py", "-rd",
         "polygons=" + Drawing().polygonsFile, "-rd", "distance=5", "-rd", "result=" + (work / "result.txt")},
        options);
    std::istringstream result(testkit::ReadBytes(work / "result.txt"));
    long polygons = 0;
    double seconds = 0;
    if (r.exitStatus != 0 || !(result >> polygons >> seconds) || polygons != kOutlines) {
      state.SkipWithError(("klayout failed: " + r.err).c_str());
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * kOutlines);
}
BENCHMARK(BM_KLayoutSized)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
