#pragma once
// What the whole-run benchmarks share: the program to time (this build's,
// or another build's when DRAV_BENCH_BUILD names its build folder, so that
// two versions meet the same benchmark), wall-clock timing, medians, and the
// floor of every writing program: `cp` of the same bytes into a fresh
// folder followed by `sync -f` of it.
//
// Each benchmark runs its program, its floor and its peer in turn within
// every iteration, so that all three meet the same load on a shared
// machine, and reports the median ratios:
//   x_floor  the program's time over its floor's (1.0 is the floor),
//   x_peer   the peer's time over the program's (above 1: faster than it).
#include <benchmark/benchmark.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// The program `tool` (pxf, strmout, ...): `built` is this build's path;
// with DRAV_BENCH_BUILD=FOLDER, FOLDER/tool/tool instead.
inline std::string Program(const std::string& built, const std::string& tool) {
  const char* other = std::getenv("DRAV_BENCH_BUILD");
  if (other == nullptr || *other == '\0') return built;
  return std::string(other) + "/" + tool + "/" + tool;
}

template <typename F>
double Seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

inline std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// An empty folder `dir`, its old contents' removal already on the disk so
// that no run pays for the one before it.
inline void FreshFolder(const std::filesystem::path& dir) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Shell("sync -f " + Quoted(dir.parent_path().string()));
}

// The floor: `files` (a shell word list, run in `cwd`) copied into a fresh
// `into` and made durable there. Seconds of the cp and sync alone.
inline double CopyAndSync(const std::string& cwd, const std::string& files, const std::filesystem::path& into) {
  FreshFolder(into);
  const std::string command = "cd " + Quoted(cwd) + " && cp " + files + " " + Quoted(into.string()) +
                              "/ && sync -f " + Quoted(into.string());
  return Seconds([&] { Shell(command); });
}

// A replaced file's old version is let go of by a process of its own after
// the run. Made the subreaper of its descendants, this process adopts those
// processes, so that it can wait for them and nothing timed after the
// program shares the disk or the processors with that freeing.
inline void AdoptLeftProcesses() { (void)::prctl(PR_SET_CHILD_SUBREAPER, 1); }

// Seconds until every process the program left behind has ended.
inline double WaitForLeftProcesses() {
  return Seconds([] {
    while (::waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
  });
}

// The medians of one iteration's program, floor and peer times (a peer time
// of 0 when there is none).
struct Ratios {
  std::vector<double> program, floor, peer;

  void Report(benchmark::State& state) const {
    std::vector<double> toFloor, toPeer;
    for (std::size_t i = 0; i < program.size(); ++i) {
      if (i < floor.size() && floor[i] > 0) toFloor.push_back(program[i] / floor[i]);
      if (i < peer.size() && peer[i] > 0) toPeer.push_back(peer[i] / program[i]);
    }
    state.counters["program_s"] = Median(program);
    if (!toFloor.empty()) {
      state.counters["floor_s"] = Median(floor);
      state.counters["x_floor"] = Median(toFloor);
    }
    if (!toPeer.empty()) {
      state.counters["peer_s"] = Median(peer);
      state.counters["x_peer"] = Median(toPeer);
    }
  }
};

}  // namespace bench
