// PXF text converted per second: exporting a large drawing (255 cells near
// the allocation limits) to PXF files, importing those files into a new
// drawing, and, for scale, copying the same bytes from file to file, and
// with `cp` followed by `sync -f`, which makes them durable as pxf does.
// The export and import runs report the median of their wall time as a
// multiple of that cp + sync (x_floor), run before each of their own runs so
// that both meet the same load on a shared disk. pxf has no peer.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_dir.h"

namespace {

constexpr int kLeafCells = 254;
constexpr int kBoxesPerCell = 1000;
constexpr int kPathsPerCell = 250;
constexpr int kVerticesPerPath = 10;
const std::string kForm = "RANK=3\r\nBOX=1024\r\nPATH=256\r\nVTX=2560\r\nCELL=256\r\n";

// The drawing and its PXF files, made once.
struct BenchDrawing {
  testkit::TempDir dir;
  std::int64_t pxfBytes = 0;

  BenchDrawing() {
    testkit::FixtureDrawing d;
    d.form = kForm;
    testkit::FixtureCell top{"TOP", 2, {-1, -1, 1, 1}, {}, {}, {}, 0};
    for (int c = 0; c < kLeafCells; ++c) {
      testkit::FixtureCell cell{"L" + std::to_string(c), 1, {-1, -1, 1, 1}, {}, {}, {}, 0};
      for (int b = 0; b < kBoxesPerCell; ++b) cell.boxes.push_back({1 + b % 32, b, -b, b + 7, 9 - b});
      for (int p = 0; p < kPathsPerCell; ++p) {
        testkit::FixturePath path{1 + p % 32, (p % 3 - 1) * 4, {}};
        for (int v = 0; v < kVerticesPerPath; ++v) path.points.push_back({p * 10 + v, v * v - p});
        cell.paths.push_back(path);
      }
      top.refs.push_back({cell.name, c % 8, c % 2 == 1, c * 100, -c * 50, 0});
      d.cells.push_back(cell);
    }
    d.cells.push_back(top);
    std::filesystem::create_directory(dir / "SRC");
    d.WriteTo(dir / "SRC");
    std::filesystem::create_directory(dir / "PXF");
    Run({"{", "SRC", "PXF"});
    for (const auto& e : std::filesystem::directory_iterator(dir / "PXF")) {
      pxfBytes += static_cast<std::int64_t>(std::filesystem::file_size(e.path()));
    }
  }

  // cp of every PXF file into a fresh folder, then sync -f of that folder.
  double CopyAndSync() const {
    Fresh("CPSYNC");
    const std::string command = "cd '" + dir.path() + "' && cp PXF/* CPSYNC/ && sync -f CPSYNC";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) throw std::runtime_error("cp + sync -f failed");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // An empty folder, with the removal of the old one already on the disk, so
  // that no run pays for the one before it.
  void Fresh(const std::string& name) const {
    std::filesystem::remove_all(dir / name);
    std::filesystem::create_directory(dir / name);
    const std::string command = "sync -f '" + dir.path() + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("sync -f failed");
  }

  void Run(const std::vector<std::string>& args) const {
    testkit::RunOptions o;
    o.cwd = dir.path();
    o.input = "y\n";
    o.env["SOURCE_DATE_EPOCH"] = "795184245";
    o.timeoutSeconds = 600;
    const testkit::RunResult r = testkit::RunProgram(bench::Program(DRAV_PXF_PATH, "pxf"), args, o);
    if (r.exitStatus != 0) throw std::runtime_error("pxf failed: " + r.err);
  }
};

// CPU seconds, in user and in kernel mode, used so far by finished child
// processes. The wall time of a run also holds the waits for each file to
// reach the disk before it replaces the old one; user time is the
// conversion work alone, kernel time the file system's share.
struct ChildCpu {
  double user = 0;
  double system = 0;
};

ChildCpu ChildCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

void ReportChildCpu(benchmark::State& state, const ChildCpu& before) {
  const ChildCpu now = ChildCpuSeconds();
  state.counters["pxf_user_s"] = benchmark::Counter(now.user - before.user, benchmark::Counter::kAvgIterations);
  state.counters["pxf_sys_s"] = benchmark::Counter(now.system - before.system, benchmark::Counter::kAvgIterations);
}

const BenchDrawing& Drawing() {
  static const BenchDrawing d;
  return d;
}

void BM_ExportAllCells(benchmark::State& state) {
  const BenchDrawing& d = Drawing();
  const ChildCpu cpu = ChildCpuSeconds();
  bench::Ratios ratios;
  for (auto _ : state) {
    // Into a fresh folder, as the cp it is compared with.
    ratios.floor.push_back(d.CopyAndSync());
    d.Fresh("EXPORT");
    const double seconds = bench::Seconds([&] { d.Run({"{", "SRC", "EXPORT"}); });
    ratios.program.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  ReportChildCpu(state, cpu);
  ratios.Report(state);
  state.SetBytesProcessed(state.iterations() * d.pxfBytes);
}

void BM_ImportAllCells(benchmark::State& state) {
  const BenchDrawing& d = Drawing();
  const ChildCpu cpu = ChildCpuSeconds();
  bench::Ratios ratios;
  for (auto _ : state) {
    ratios.floor.push_back(d.CopyAndSync());
    d.Fresh("DST");
    std::ofstream(d.dir / "DST/FORM.DBD", std::ios::binary) << kForm;
    const double seconds = bench::Seconds([&] { d.Run({"}", "PXF", "DST"}); });
    ratios.program.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  ReportChildCpu(state, cpu);
  ratios.Report(state);
  state.SetBytesProcessed(state.iterations() * d.pxfBytes);
}

// The floor: the same bytes read and written file by file.
void BM_CopyPxfBytes(benchmark::State& state) {
  const BenchDrawing& d = Drawing();
  std::filesystem::create_directories(d.dir / "COPY");
  for (auto _ : state) {
    for (const auto& e : std::filesystem::directory_iterator(d.dir / "PXF")) {
      std::ifstream in(e.path(), std::ios::binary);
      std::ofstream out(d.dir / ("COPY/" + e.path().filename().string()), std::ios::binary | std::ios::trunc);
      out << in.rdbuf();
    }
  }
  state.SetBytesProcessed(state.iterations() * d.pxfBytes);
}

// The same bytes made durable the way a shell script would.
void BM_CopyAndSyncPxfBytes(benchmark::State& state) {
  const BenchDrawing& d = Drawing();
  for (auto _ : state) d.CopyAndSync();
  state.SetBytesProcessed(state.iterations() * d.pxfBytes);
}

BENCHMARK(BM_ExportAllCells)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_ImportAllCells)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_CopyPxfBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyAndSyncPxfBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
