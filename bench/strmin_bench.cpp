// The stream import tool on a 50 MB stream file written by KLayout: the
// whole program (every hierarchy pass, the DOS names, the conversion and the
// PXF files) beside KLayout reading the same file, in one run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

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

// The program with every answer its default, replacing the files of the
// run before.
void BM_StrminProgram(benchmark::State& state) {
  BenchStream& s = Stream();
  if (!s.made) {
    state.SkipWithError("klayout is not installed or could not write the stream file");
    return;
  }
  testkit::RunOptions o;
  o.cwd = s.dir.path();
  o.input = "OUT\nIN\n\n\n\n\n\n\ny\nn\n";
  o.timeoutSeconds = 900;
  for (auto _ : state) {
    const testkit::RunResult r = testkit::RunProgram(DRAV_STRMIN_PATH, {}, o);
    if (r.exitStatus != 0) {
      state.SkipWithError(("strmin failed: " + r.err).c_str());
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * s.bytes);
  state.counters["structures"] = kStructures + 1;
}
BENCHMARK(BM_StrminProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// KLayout's Layout.read of the same file, timed inside KLayout (its start-up
// left out).
void BM_KLayoutRead(benchmark::State& state) {
  BenchStream& s = Stream();
  if (!s.made) {
    state.SkipWithError("klayout is not installed or could not write the stream file");
    return;
  }
  testkit::RunOptions o;
  o.cwd = s.dir.path();
  o.env["HOME"] = s.dir.path();
  o.timeoutSeconds = 900;
  for (auto _ : state) {
    const testkit::RunResult r = testkit::RunProgram(
        *s.klayout,
        {"-b", "-r", Script("klayout_read_bench.py"), "-rd", "gds=" + (s.dir / "IN.CSF"), "-rd",
         "result=" + (s.dir / "read.txt")},
        o);
    std::istringstream result(testkit::ReadBytes(s.dir / "read.txt"));
    double seconds = 0;
    long cells = 0;
    if (r.exitStatus != 0 || !(result >> seconds >> cells) || cells != kStructures + 1) {
      state.SkipWithError(("klayout failed: " + r.err).c_str());
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(state.iterations() * s.bytes);
}
BENCHMARK(BM_KLayoutRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
