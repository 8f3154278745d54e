// HP-GL instructions per second: the plotter program drawing the large
// drawing of the other benchmarks (250 cells of 1000 boxes and 250 paths,
// placed in every orientation) into a plot file, and hp2xx reading and
// rendering the same plot, side by side in one run. The program runs over
// top cells placing 25 to 250 of the cells, to show that its cost grows
// with the shapes drawn and nothing else; and, in one benchmark, the plot of
// all 250 against its floor (cp + sync -f of the .PGL it wrote) and against
// hp2xx reading that plot.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "plotgl/plot_config.h"
#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/peer_program.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_dir.h"

namespace {

constexpr int kLeafCells = 250;
constexpr int kBoxesPerCell = 1000;
constexpr int kPathsPerCell = 250;
constexpr int kVerticesPerPath = 10;
const std::string kForm = "RANK=3\r\nBOX=1024\r\nPATH=256\r\nVTX=2560\r\nCELL=256\r\n";
constexpr int kTops[] = {25, 50, 100, 250};

std::string TopName(int placed) { return "TOP" + std::to_string(placed); }

struct BenchDrawing {
  testkit::TempDir dir;

  BenchDrawing() {
    testkit::FixtureDrawing d;
    d.form = kForm;
    d.consts = "3.50\r\n 1 \r\nmil\r\nrbgmycwo\r\n";
    std::vector<testkit::FixtureCell> tops;
    for (int placed : kTops) tops.push_back({TopName(placed), 2, {-200, -13000, 25200, 300}, {}, {}, {}, 0});
    for (int c = 0; c < kLeafCells; ++c) {
      testkit::FixtureCell cell{"L" + std::to_string(c), 1, {-10, -1000, 1010, 20}, {}, {}, {}, 0};
      for (int b = 0; b < kBoxesPerCell; ++b) cell.boxes.push_back({1 + b % 32, b, -b, b + 7, 9 - b});
      for (int p = 0; p < kPathsPerCell; ++p) {
        testkit::FixturePath path{1 + p % 32, (p % 3 - 1) * 4, {}};
        for (int v = 0; v < kVerticesPerPath; ++v) path.points.push_back({p * 4 + v, v * v - p});
        cell.paths.push_back(path);
      }
      for (std::size_t t = 0; t < tops.size(); ++t) {
        if (c < kTops[t]) tops[t].refs.push_back({cell.name, 0, false, (c % 25) * 1000, -(c / 25) * 1200, 0});
      }
      d.cells.push_back(cell);
    }
    for (testkit::FixtureCell& top : tops) d.cells.push_back(top);
    d.WriteTo(dir.path());
    plotgl::PlotConfig file;
    file.outputKind = "F";
    file.layerLine[2] = "3";
    file.layerFill[3] = "R";
    testkit::WriteBytes(dir / "PLOT_1.PCF", plotgl::FormatPlotConfig(file));
  }

  // Plots `top` into its .PGL; the number of instructions, or nothing.
  // `seconds`, when given, gets the time of the program's run alone.
  std::optional<std::int64_t> Plot(const std::string& top, double* seconds = nullptr) const {
    testkit::RunOptions o;
    o.cwd = dir.path();
    o.input = "\n\ny\n";
    o.timeoutSeconds = 600;
    testkit::RunResult r;
    const double run =
        bench::Seconds([&] { r = testkit::RunProgram(bench::Program(DRAV_PLOTGL_PATH, "plotgl"), {top}, o); });
    if (seconds != nullptr) *seconds = run;
    if (r.exitStatus != 0) return std::nullopt;
    const std::string plot = testkit::ReadBytes(dir / (top + ".PGL"));
    return static_cast<std::int64_t>(std::count(plot.begin(), plot.end(), '\n'));
  }
};

BenchDrawing& Drawing() {
  static BenchDrawing drawing;
  return drawing;
}

// The whole program: the drawing read cell by cell in 32 layer passes, the
// plot written; items are the instructions in the plot file.
void BM_PlotglProgram(benchmark::State& state) {
  const std::string top = TopName(static_cast<int>(state.range(0)));
  std::int64_t instructions = 0;
  for (auto _ : state) {
    double seconds = 0;
    const std::optional<std::int64_t> n = Drawing().Plot(top, &seconds);
    if (!n) {
      state.SkipWithError("plotgl failed");
      return;
    }
    state.SetIterationTime(seconds);
    instructions = *n;
  }
  state.SetItemsProcessed(state.iterations() * instructions);
  state.counters["instructions"] = static_cast<double>(instructions);
  state.SetComplexityN(instructions);
}
BENCHMARK(BM_PlotglProgram)
    ->Arg(25)->Arg(50)->Arg(100)->Arg(250)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2)->Complexity(benchmark::oN);

// hp2xx reading the plot of all 250 cells and rendering it to a bitmap.
void BM_Hp2xxReading(benchmark::State& state) {
  const std::optional<std::string> hp2xx = testkit::FindOnPath("hp2xx");
  if (!hp2xx) {
    state.SkipWithError("hp2xx is not installed");
    return;
  }
  const std::string top = TopName(250);
  const std::optional<std::int64_t> instructions = Drawing().Plot(top);
  if (!instructions) {
    state.SkipWithError("plotgl failed");
    return;
  }
  testkit::RunOptions o;
  o.cwd = Drawing().dir.path();
  o.timeoutSeconds = 600;
  for (auto _ : state) {
    const testkit::RunResult r =
        testkit::RunProgram(*hp2xx, {"-q", "-m", "pbm", "-f", "bench.pbm", top + ".PGL"}, o);
    if (r.exitStatus != 0) state.SkipWithError(("hp2xx failed: " + r.err).c_str());
  }
  state.SetItemsProcessed(state.iterations() * *instructions);
  state.counters["instructions"] = static_cast<double>(*instructions);
}
BENCHMARK(BM_Hp2xxReading)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// All 250 cells: in every iteration the program, its floor and hp2xx in turn;
// the medians of x_floor (program over cp + sync -f of its .PGL) and x_peer
// (hp2xx over the program).
void BM_PlotglAgainstFloorAndPeer(benchmark::State& state) {
  const std::optional<std::string> hp2xx = testkit::FindOnPath("hp2xx");
  const std::string top = TopName(250);
  const BenchDrawing& d = Drawing();
  testkit::RunOptions o;
  o.cwd = d.dir.path();
  o.timeoutSeconds = 600;
  bench::Ratios ratios;
  std::optional<std::int64_t> instructions;
  std::vector<double> released;
  // The plot of the iteration before is replaced: the floor and the next
  // run are timed once its old version is freed.
  bench::AdoptLeftProcesses();
  for (auto _ : state) {
    double program = 0;
    bench::WaitForLeftProcesses();
    instructions = d.Plot(top, &program);
    if (!instructions) {
      state.SkipWithError("plotgl failed");
      return;
    }
    released.push_back(bench::WaitForLeftProcesses());
    ratios.program.push_back(program);
    ratios.floor.push_back(bench::CopyAndSync(d.dir.path(), bench::Quoted(top + ".PGL"), d.dir / "CPSYNC"));
    if (hp2xx) {
      ratios.peer.push_back(bench::Seconds([&] {
        const testkit::RunResult r =
            testkit::RunProgram(*hp2xx, {"-q", "-m", "pbm", "-f", "bench.pbm", top + ".PGL"}, o);
        if (r.exitStatus != 0) state.SkipWithError(("hp2xx failed: " + r.err).c_str());
      }));
    }
    state.SetIterationTime(program);
  }
  ratios.Report(state);
  state.counters["release_s"] = bench::Median(released);
  state.SetItemsProcessed(state.iterations() * *instructions);
}
BENCHMARK(BM_PlotglAgainstFloorAndPeer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
