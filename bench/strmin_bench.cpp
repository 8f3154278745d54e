// The stream import tool on a 50 MB stream file written by KLayout: the
// whole program (every hierarchy pass, the DOS names, the conversion and the
// PXF files made durable) beside KLayout reading the same file and beside
// its floor, cp + sync -f of the files it wrote, each iteration running all
// three in turn.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/testkit/peer_program.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_dir.h"

namespace {

constexpr int kStructures = 200;

std::string Script(const std::string& name) { return std::string(DRAV_SOURCE_DIR) + "/tests/peers/" + name; }

// The stream file, written once by KLayout.
struct BenchStream {
  testkit::TempDir dir;
  std::optional<std::string> klayout = testkit::FindOnPath("klayout");
  bool made = false;
  long bytes = 0;

  BenchStream() {
    if (!klayout) return;
    testkit::RunOptions o;
    o.cwd = dir.path();
    o.env["HOME"] = dir.path();  // KLayout keeps its settings there
    o.timeoutSeconds = 900;
    const testkit::RunResult r =
        testkit::RunProgram(*klayout,
                            {"-b", "-r", Script("strmin_bench_library.py"), "-rd", "out=" + (dir / "IN.CSF"), "-rd",
                             "structures=" + std::to_string(kStructures)},
                            o);
    made = r.exitStatus == 0;
    if (made) bytes = static_cast<long>(std::filesystem::file_size(dir / "IN.CSF"));
    std::filesystem::create_directory(dir / "OUT");
  }
};

BenchStream& Stream() {
  static BenchStream s;
  return s;
}

// KLayout's Layout.read of the file, timed inside KLayout (its start-up left
// out); 0 when it failed.
double KLayoutReadSeconds(const BenchStream& s) {
  testkit::RunOptions o;
  o.cwd = s.dir.path();
  o.env["HOME"] = s.dir.path();
  o.timeoutSeconds = 900;
  const testkit::RunResult r = testkit::RunProgram(
      *s.klayout,
      {"-b", "-r", Script("klayout_read_bench.py"), "-rd", "gds=" + (s.dir / "IN.CSF"), "-rd",
       "result=" + (s.dir / "read.txt")},
      o);
  std::istringstream result(testkit::ReadBytes(s.dir / "read.txt"));
  double seconds = 0;
  long cells = 0;
  if (r.exitStatus != 0 || !(result >> seconds >> cells) || cells != kStructures + 1) return 0;
  return seconds;
}

// The program with every answer its default (replacing any file present):
// into an empty destination each time (range 0 = 0), or over the files of
// the run before (1); with the threads the machine gives it (range 1 = 0) or
// with DRAV_THREADS=2, as on a machine of two processors. x_floor is its
// time over cp + sync -f of the files it wrote, x_peer KLayout's reading
// over its time; both timed once the old versions it replaced are freed
// (`release_s`: how long that went on after the program's end).
void BM_StrminProgram(benchmark::State& state) {
  BenchStream& s = Stream();
  if (!s.made) {
    state.SkipWithError("klayout is not installed or could not write the stream file");
    return;
  }
  const bool replacing = state.range(0) != 0;
  testkit::RunOptions o;
  o.cwd = s.dir.path();
  o.input = "OUT\nIN\n\n\n\n\n\n\ny\nn\n";
  o.timeoutSeconds = 900;
  if (state.range(1) != 0) o.env["DRAV_THREADS"] = std::to_string(state.range(1));
  const std::string program = bench::Program(DRAV_STRMIN_PATH, "strmin");
  const std::filesystem::path out = s.dir / "OUT";
  bench::AdoptLeftProcesses();
  if (replacing) {
    bench::FreshFolder(out);
    testkit::RunProgram(program, {}, o);  // the files to replace
  }
  bench::Ratios ratios;
  std::vector<double> released;
  for (auto _ : state) {
    if (!replacing) bench::FreshFolder(out);
    bench::WaitForLeftProcesses();
    testkit::RunResult r;
    const double seconds = bench::Seconds([&] { r = testkit::RunProgram(program, {}, o); });
    released.push_back(bench::WaitForLeftProcesses());
    state.SetIterationTime(seconds);
    // KLayout's top structure places cells beyond 16 bits: those values are
    // limited, and said so with status 1; the run itself is whole.
    if (r.exitStatus != 0 && !(r.exitStatus == 1 && r.err.find(" PXF files made from ") != std::string::npos)) {
      state.SkipWithError(("strmin failed: " + r.err).c_str());
      break;
    }
    ratios.program.push_back(seconds);
    ratios.floor.push_back(bench::CopyAndSync(out.string(), "*", s.dir / "CPSYNC"));
    ratios.peer.push_back(KLayoutReadSeconds(s));
  }
  ratios.Report(state);
  if (!released.empty()) state.counters["release_s"] = bench::Median(released);
  state.SetBytesProcessed(state.iterations() * s.bytes);
  state.counters["structures"] = kStructures + 1;
}
BENCHMARK(BM_StrminProgram)
    ->ArgNames({"replacing", "threads"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// KLayout's Layout.read of the same file, timed inside KLayout (its start-up
// left out).
void BM_KLayoutRead(benchmark::State& state) {
  BenchStream& s = Stream();
  if (!s.made) {
    state.SkipWithError("klayout is not installed or could not write the stream file");
    return;
  }
  for (auto _ : state) {
    const double seconds = KLayoutReadSeconds(s);
    if (seconds <= 0) {
      state.SkipWithError("klayout failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(state.iterations() * s.bytes);
}
BENCHMARK(BM_KLayoutRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
