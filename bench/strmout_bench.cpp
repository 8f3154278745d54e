// Stream files written per second: the whole program over a large drawing
// (255 cells near the FORM.DBD limits) beside KLayout writing the same
// geometry as GDS and beside its floor, cp + sync -f of the stream file it
// wrote, each iteration running all three in turn; and the system calls the program makes for
// its output against the bytes it writes in 64 KiB pieces.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/peer_program.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_dir.h"

namespace {

constexpr int kLeafCells = 200;
constexpr int kMidCells = 50;
constexpr int kTopCells = 5;

// Answers: drawing name, this folder, the stream file, standard units, no
// relocated layer, datatype 0, all cells, no report, no pause.
const std::string kAnswers = "BENCH\n\nBENCH\n\n\n\n\n\nn\nn\n";

struct BenchDrawing {
  testkit::TempDir dir;
  std::int64_t elements = 0;

  explicit BenchDrawing(int leafBoxes, int leafPaths, int pathVertices) {
    testkit::FixtureDrawing d;
    d.form = "RANK=5\r\nBOX=4680\r\nPATH=4095\r\nVTX=32766\r\nCELL=2000\r\n";
    for (int c = 0; c < kLeafCells; ++c) {
      testkit::FixtureCell cell;
      cell.name = "L" + std::to_string(c);
      for (int k = 0; k < leafBoxes; ++k) {
        const int x = (k % 70) * 40 - 1400, y = (k / 70) * 40 - 1400;
        cell.boxes.push_back({1 + k % 32, x, y, x + 10 + c % 7, y + 20});
      }
      for (int k = 0; k < leafPaths; ++k) {
        testkit::FixturePath p{1 + k % 32, k % 3 == 0 ? 0 : (k % 3 == 1 ? 6 : -6), {}};
        for (int v = 0; v < pathVertices; ++v) p.points.push_back({k * 3 + (v % 2) * 5, v * 7 - 100});
        if (p.width == 0) p.points.back() = p.points.front();
        cell.paths.push_back(std::move(p));
      }
      elements += leafBoxes + leafPaths;
      d.cells.push_back(std::move(cell));
    }
    for (int c = 0; c < kMidCells; ++c) {
      testkit::FixtureCell cell;
      cell.name = "M" + std::to_string(c);
      cell.rank = 2;
      for (int k = 0; k < 40; ++k) cell.refs.push_back({"L" + std::to_string((c * 4 + k) % kLeafCells), k % 8, false, k * 100, c});
      elements += 40;
      d.cells.push_back(std::move(cell));
    }
    for (int c = 0; c < kTopCells; ++c) {
      testkit::FixtureCell cell;
      cell.name = "T" + std::to_string(c);
      cell.rank = 3;
      for (int k = 0; k < kMidCells; ++k) cell.refs.push_back({"M" + std::to_string(k), 0, false, 0, k * 3000});
      elements += kMidCells;
      d.cells.push_back(std::move(cell));
    }
    d.WriteTo(dir.path());
  }
};

// Near the limits: 4000 boxes and 1000 paths of 30 vertices in each leaf cell.
BenchDrawing& Large() {
  static BenchDrawing drawing(4000, 1000, 30);
  return drawing;
}

// CPU seconds used so far by finished child processes, user and kernel.
double ChildCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// KLayout's figures of the last run, for the ratios of the program's run.
double klayoutWriteSeconds = 0;
double klayoutSyncedSeconds = 0;

testkit::RunResult RunStrmout(const std::string& dir) {
  testkit::RunOptions options;
  options.cwd = dir;
  options.input = kAnswers;
  options.env["SOURCE_DATE_EPOCH"] = "0";
  options.timeoutSeconds = 600;
  return testkit::RunProgram(bench::Program(DRAV_STRMOUT_PATH, "strmout"), {}, options);
}

// The whole program: FORM.DBD, CELLS.DBD and every cell's files read, the
// stream file written and, before it replaces an old one, synced to the disk.
void BM_StrmoutProgram(benchmark::State& state) {
  BenchDrawing& d = Large();
  const double cpuBefore = ChildCpuSeconds();
  double wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const testkit::RunResult r = RunStrmout(d.dir.path());
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (r.exitStatus != 0) state.SkipWithError(("strmout failed: " + r.err).c_str());
  }
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(d.dir / "BENCH.CSF"));
  const double n = static_cast<double>(state.iterations());
  const double cpu = (ChildCpuSeconds() - cpuBefore) / n;
  state.SetItemsProcessed(state.iterations() * d.elements);
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["cpu_s"] = cpu;
  // Against KLayout's writing alone (measured first, in the same run): how
  // many times faster the whole program is, by its CPU time and by the wall
  // time of the run against KLayout's writing and syncing the same file.
  if (klayoutWriteSeconds > 0) {
    state.counters["x_klayout_write_cpu"] = klayoutWriteSeconds / cpu;
    state.counters["x_klayout_synced_wall"] = klayoutSyncedSeconds / (wall / n);
  }
}

// KLayout writing the file the program wrote, as GDS: its reading and its
// start-up are left out, so only the writing is compared.
void BM_KLayoutWritesGds(benchmark::State& state) {
  const std::optional<std::string> klayout = testkit::FindOnPath("klayout");
  if (!klayout) {
    state.SkipWithError("klayout is not installed");
    return;
  }
  BenchDrawing& d = Large();
  if (!testkit::Exists(d.dir / "BENCH.CSF") && RunStrmout(d.dir.path()).exitStatus != 0) {
    state.SkipWithError("strmout failed");
    return;
  }
  testkit::TempDir work;
  testkit::RunOptions options;
  options.cwd = work.path();
  options.env["HOME"] = work.path();
  options.timeoutSeconds = 600;
  std::int64_t bytes = 0;
  double written = 0, synced = 0;
  for (auto _ : state) {
    const testkit::RunResult r = testkit::RunProgram(
        *klayout,
        {"-b", "-r", std::string(DRAV_SOURCE_DIR) + "/tests/peers/klayout_write_bench.py", "-rd",
         "stream=" + (d.dir / "BENCH.CSF"), "-rd", "out=" + (work / "klayout.gds"), "-rd",
         "result=" + (work / "result.txt")},
        options);
    std::istringstream result(testkit::ReadBytes(work / "result.txt"));
    double w = 0, s = 0;
    if (r.exitStatus != 0 || !(result >> w >> s >> bytes)) {
      state.SkipWithError(("klayout failed: " + r.err).c_str());
      break;
    }
    written += w;
    synced += s;
    state.SetIterationTime(w);
  }
  const double n = static_cast<double>(state.iterations());
  klayoutWriteSeconds = written / n;
  klayoutSyncedSeconds = synced / n;
  state.SetItemsProcessed(state.iterations() * d.elements);
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["synced_s"] = klayoutSyncedSeconds;
}
BENCHMARK(BM_KLayoutWritesGds)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_StrmoutProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Write system calls of one whole run (strace), against the stream file's
// bytes in 64 KiB pieces, for a small and the large drawing: the calls follow
// the bytes, not the records.
void BM_StrmoutWriteCalls(benchmark::State& state) {
  const std::optional<std::string> strace = testkit::FindOnPath("strace");
  if (!strace) {
    state.SkipWithError("strace is not installed");
    return;
  }
  static BenchDrawing small(100, 20, 10);
  BenchDrawing& d = state.range(0) == 0 ? small : Large();
  testkit::RunOptions options;
  options.cwd = d.dir.path();
  options.input = kAnswers;
  options.env["SOURCE_DATE_EPOCH"] = "0";
  options.timeoutSeconds = 600;
  double calls = 0, pieces = 0;
  for (auto _ : state) {
    const std::string log = d.dir / "strace.txt";
    const testkit::RunResult r = testkit::RunProgram(
        *strace, {"-f", "-e", "trace=write,writev,pwrite64", "-o", log, bench::Program(DRAV_STRMOUT_PATH, "strmout")},
        options);
    if (r.exitStatus != 0) state.SkipWithError(("strmout failed: " + r.err).c_str());
    const std::string text = testkit::ReadBytes(log);
    calls = 0;
    std::istringstream lines(text);
    std::string line;
    // Calls on the stream file only: its temporary is the one descriptor
    // written that is not standard output or error.
    while (std::getline(lines, line)) {
      if (line.find("write") != std::string::npos && line.find("(1,") == std::string::npos &&
          line.find("(2,") == std::string::npos)
        ++calls;
    }
    pieces = static_cast<double>(testkit::ReadBytes(d.dir / "BENCH.CSF").size()) / 65536.0;
  }
  state.counters["file_write_calls"] = calls;
  state.counters["bytes_per_64KiB"] = pieces;
  state.counters["records"] = static_cast<double>(d.elements);
}
// KLayout writing `stream` again as GDS and syncing it, timed inside
// KLayout (its reading and start-up left out); 0 when it failed.
double KLayoutSyncedWriteSeconds(const std::string& klayout, const std::string& stream, const testkit::TempDir& work) {
  testkit::RunOptions options;
  options.cwd = work.path();
  options.env["HOME"] = work.path();
  options.timeoutSeconds = 600;
  const testkit::RunResult r = testkit::RunProgram(
      klayout,
      {"-b", "-r", std::string(DRAV_SOURCE_DIR) + "/tests/peers/klayout_write_bench.py", "-rd", "stream=" + stream,
       "-rd", "out=" + (work / "klayout.gds"), "-rd", "result=" + (work / "result.txt")},
      options);
  std::istringstream result(testkit::ReadBytes(work / "result.txt"));
  double w = 0, s = 0;
  long bytes = 0;
  if (r.exitStatus != 0 || !(result >> w >> s >> bytes)) return 0;
  return s;
}

// The whole program writing a new stream file (range 0 = 0) or replacing the
// one of the run before (1); in every iteration also its floor, cp + sync -f
// of the file it wrote, and KLayout writing and syncing the same file. Each
// of the three starts on a synced file system, and the floor only once the
// old version the program replaced is freed (`release_s`: how long that
// went on after the program's end).
void BM_StrmoutAgainstFloorAndPeer(benchmark::State& state) {
  BenchDrawing& d = Large();
  const bool replacing = state.range(0) != 0;
  const std::optional<std::string> klayout = testkit::FindOnPath("klayout");
  testkit::TempDir work;
  const std::filesystem::path stream = d.dir / "BENCH.CSF";
  bench::AdoptLeftProcesses();
  if (replacing && !testkit::Exists(stream)) RunStrmout(d.dir.path());
  bench::Ratios ratios;
  std::vector<double> released;
  for (auto _ : state) {
    if (!replacing) std::filesystem::remove(stream);
    bench::WaitForLeftProcesses();
    bench::Shell("sync -f " + bench::Quoted(d.dir.path()));
    testkit::RunResult r;
    const double seconds = bench::Seconds([&] { r = RunStrmout(d.dir.path()); });
    if (r.exitStatus != 0) {
      state.SkipWithError(("strmout failed: " + r.err).c_str());
      return;
    }
    released.push_back(bench::WaitForLeftProcesses());
    state.SetIterationTime(seconds);
    ratios.program.push_back(seconds);
    ratios.floor.push_back(bench::CopyAndSync(d.dir.path(), "BENCH.CSF", work / "CPSYNC"));
    if (klayout) ratios.peer.push_back(KLayoutSyncedWriteSeconds(*klayout, stream.string(), work));
  }
  ratios.Report(state);
  state.counters["release_s"] = bench::Median(released);
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(stream));
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_StrmoutAgainstFloorAndPeer)
    ->ArgName("replacing")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

BENCHMARK(BM_StrmoutWriteCalls)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
