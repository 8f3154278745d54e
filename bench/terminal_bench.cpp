// The programs at a terminal (an 80 x 25 tmux pane) beside the same jobs in
// batch mode, in one run: strmin on 300 structures, `pxf }` of the 255-cell
// drawing, plotgl of the large drawing into a plot file, and sizer over the
// whole 255-cell drawing. Questions and pauses at the terminal are answered
// by the benchmark as it sees them; the terminal time runs from the last
// answer of the dialogue (or the start, for a job without one) to the exit.
// Each terminal job reports its time as a multiple of the batch job's
// (x_batch) and the pauses it answered, whose answers take the benchmark
// some milliseconds each. The processor time of both runs (user and system,
// from /usr/bin/time at the terminal) shows the work apart from any wait:
// x_batch_cpu is the terminal's as a multiple of batch mode's, the drawing
// of the screen included. x_batch_unanswered leaves out of the terminal's
// time what the benchmark takes to answer a pause (answering_s, measured on
// a shell that only pauses) times the pauses.
//
// DRAV_BENCH_PLOT_TOP names the top cell plotted (default TOP250; TOP25 and
// TOP100 place fewer cells).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plotgl/plot_config.h"
#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/stream_fixture.h"
#include "tests/testkit/temp_dir.h"
#include "tests/testkit/tmux_pane.h"

namespace {

constexpr int kLeafCells = 254;
constexpr int kBoxesPerCell = 1000;
constexpr int kPathsPerCell = 250;
constexpr int kVerticesPerPath = 10;
constexpr int kStructures = 300;
const std::string kForm = "RANK=3\r\nBOX=1024\r\nPATH=256\r\nVTX=2560\r\nCELL=256\r\n";
const std::string kEpoch = "795184245";

std::string PlotTop() {
  const char* top = std::getenv("DRAV_BENCH_PLOT_TOP");
  return top != nullptr && *top != '\0' ? top : "TOP250";
}

double Now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The drawings and the stream file, made once.
struct BenchData {
  testkit::TempDir dir;

  BenchData() {
    // The 255-cell drawing (as the transfer benchmark's) and its PXF files.
    testkit::FixtureDrawing d;
    d.form = kForm;
    d.consts = "3.50\r\n 1 \r\nmil\r\nrbgmycwo\r\n";
    testkit::FixtureCell top{"TOP", 2, {-1, -1, 1, 1}, {}, {}, {}, 0};
    for (int c = 0; c < kLeafCells; ++c) {
      testkit::FixtureCell cell{"L" + std::to_string(c), 1, {-10, -1000, 1010, 20}, {}, {}, {}, 0};
      for (int b = 0; b < kBoxesPerCell; ++b) cell.boxes.push_back({1 + b % 32, b, -b, b + 7, 9 - b});
      for (int p = 0; p < kPathsPerCell; ++p) {
        testkit::FixturePath path{1 + p % 32, (p % 3 - 1) * 4, {}};
        for (int v = 0; v < kVerticesPerPath; ++v) path.points.push_back({p * 4 + v, v * v - p});
        cell.paths.push_back(path);
      }
      top.refs.push_back({cell.name, 0, false, (c % 25) * 1000, -(c / 25) * 1200, 0});
      d.cells.push_back(cell);
    }
    d.cells.push_back(top);
    std::filesystem::create_directory(dir / "SRC");
    d.WriteTo(dir / "SRC");
    // The plotter's drawing: 250 of the same cells under top cells that
    // place 25 to 250 of them.
    d.cells.resize(250);
    for (int placed : {25, 100, 250}) {
      testkit::FixtureCell t{"TOP" + std::to_string(placed), 2, {-200, -13000, 25200, 300}, {}, {}, {}, 0};
      for (int c = 0; c < placed; ++c)
        t.refs.push_back({"L" + std::to_string(c), 0, false, (c % 25) * 1000, -(c / 25) * 1200, 0});
      d.cells.push_back(t);
    }
    std::filesystem::create_directory(dir / "PLOT");
    d.WriteTo(dir / "PLOT");
    plotgl::PlotConfig file;
    file.outputKind = "F";
    file.layerLine[2] = "3";
    file.layerFill[3] = "R";
    testkit::WriteBytes(dir / "PLOT/PLOT_1.PCF", plotgl::FormatPlotConfig(file));
    std::filesystem::create_directory(dir / "PXF");
    testkit::RunOptions o;
    o.cwd = dir.path();
    o.input = "y\n";
    o.env["SOURCE_DATE_EPOCH"] = kEpoch;
    o.timeoutSeconds = 600;
    const testkit::RunResult r = testkit::RunProgram(DRAV_PXF_PATH, {"{", "SRC", "PXF"}, o);
    if (r.exitStatus != 0) throw std::runtime_error("pxf could not export the drawing: " + r.err);
    // 300 small structures for strmin.
    const testkit::StreamPoints square = {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}};
    testkit::StreamBuilder b;
    for (int s = 0; s < kStructures; ++s) b.BeginStructure("S" + std::to_string(s)).Boundary(1, 0, square).EndStructure();
    testkit::WriteBytes(dir / "IN.CSF", b.Finish());
  }

  // An empty folder `name` (with FORM.DBD when asked).
  void Fresh(const std::string& name, bool withForm = false) const {
    std::filesystem::remove_all(dir / name);
    std::filesystem::create_directory(dir / name);
    if (withForm) testkit::WriteBytes(dir / (name + "/FORM.DBD"), kForm);
  }
  // A copy of the drawing in `name`, for sizer to rewrite.
  void CopyDrawing(const std::string& name) const {
    std::filesystem::remove_all(dir / name);
    std::filesystem::copy(dir / "SRC", dir / name);
  }
};

BenchData& Data() {
  static BenchData data;
  return data;
}

struct Job {
  std::string program;
  std::string cwd;  // below the data folder
  std::vector<std::string> args;
  std::string batchInput;
  // At the terminal: each question's text, and the answer typed once it shows.
  std::vector<std::pair<std::string, std::string>> dialogue;
  void (*prepare)(const BenchData&) = nullptr;
  int expectedStatus = 0;
};

Job StrminJob() {
  Job j;
  j.program = DRAV_STRMIN_PATH;
  j.batchInput = "OUT\nIN\n\n\n\n\n\n\ny\nn\n";
  j.dialogue = {{"\"Disk\\Path\" of PXF Files to be Made?", "OUT"},
                {"of CSF File (Omit \".CSF\")?", "IN"},
                {"( 4)?", ""},
                {"Filter (y or n) (n)?", ""},
                {"Datatypes to Accept (-)?", ""},
                {"Layers to Accept (-)?", ""},
                {"CALMA Layer=DRAV Layer?", ""},
                {"Structure Name?", ""},
                {"Already Present (y or n) (n)?", "y"},
                {"Printer (y or n) (n)?", ""}};
  j.prepare = [](const BenchData& d) { d.Fresh("OUT"); };
  return j;
}

Job PxfImportJob() {
  Job j;
  j.program = DRAV_PXF_PATH;
  j.args = {"}", "PXF", "DST"};
  j.batchInput = "y\n";
  j.dialogue = {{"Continue (y or n)? (n)", "y"}};
  j.prepare = [](const BenchData& d) { d.Fresh("DST", true); };
  return j;
}

Job PlotJob() {
  Job j;
  j.program = DRAV_PLOTGL_PATH;
  j.cwd = "PLOT";
  j.args = {PlotTop()};
  j.batchInput = "\n\ny\n";
  j.dialogue = {{"Configuration File (PLOT_1)? ", ""}, {"omit .PGL)", ""}, {"Plotter or Disk Ready? (y or n) (n)? ", "y"}};
  return j;
}

Job SizerJob() {
  Job j;
  j.program = DRAV_SIZER_PATH;
  j.cwd = "SIZED";
  j.args = {"1", "1", "."};
  j.prepare = [](const BenchData& d) { d.CopyDrawing("SIZED"); };
  return j;
}

// The screen alone: sizer in an empty folder shows its frame, "FORM.DBD
// Missing!" and the exit pause, and does no work; what it costs at the
// terminal beyond batch mode is what the screen costs every job.
Job ScreenAloneJob() {
  Job j;
  j.program = DRAV_SIZER_PATH;
  j.cwd = "EMPTY";
  j.args = {"1", "1", "."};
  j.prepare = [](const BenchData& d) { d.Fresh("EMPTY"); };
  j.expectedStatus = 1;
  return j;
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// User and system seconds used so far by finished child processes.
double ChildCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct BatchRun {
  double seconds = 0;
  double cpu = 0;
};

BatchRun RunInBatch(const BenchData& d, const Job& j) {
  if (j.prepare) j.prepare(d);
  testkit::RunOptions o;
  o.cwd = d.dir / j.cwd;
  o.input = j.batchInput;
  o.env["SOURCE_DATE_EPOCH"] = kEpoch;
  o.timeoutSeconds = 3600;
  const double cpu = ChildCpuSeconds();
  const double start = Now();
  const testkit::RunResult r = testkit::RunProgram(j.program, j.args, o);
  BatchRun run{Now() - start, ChildCpuSeconds() - cpu};
  if (r.exitStatus != j.expectedStatus) throw std::runtime_error(j.program + " failed in batch mode: " + r.err);
  return run;
}

struct TerminalRun {
  double seconds = 0;
  int pauses = 0;
  double cpu = 0;  // user and system seconds of the program, its dialogue included
};

// The job in a pane; the shell notes when the program started and ended.
TerminalRun RunAtTerminal(const BenchData& d, const Job& j) {
  if (j.prepare) j.prepare(d);
  const std::string marks = d.dir / "marks", times = d.dir / "times";
  std::filesystem::remove(marks);
  std::filesystem::remove(times);
  static const bool timed = std::filesystem::exists("/usr/bin/time");
  const std::string tracer = timed ? "/usr/bin/time -f '%U %S' -o " + Quote(times) + " " : "";
  std::string command = "cd " + Quote(d.dir / j.cwd) + " && date +%s.%N >> " + Quote(marks) +
                        " && env TERM=xterm-256color LC_ALL=C.UTF-8 SOURCE_DATE_EPOCH=" + kEpoch + " " + tracer +
                        j.program;
  for (const std::string& a : j.args) command += " " + Quote(a);
  command += "; s=$?; date +%s.%N >> " + Quote(marks) + "; echo EXIT=$s";
  testkit::TmuxPane pane(command, 80, 25);
  double answered = 0;
  for (const auto& [question, answer] : j.dialogue) {
    if (pane.WaitFor(question).empty()) throw std::runtime_error("question not shown: " + question + "\n" + pane.Capture());
    if (!answer.empty()) pane.Type(answer);
    answered = Now();
    pane.Keys("Enter");
  }
  TerminalRun run;
  double lastKey = 0;
  const double deadline = Now() + 3600;
  for (;;) {
    if (Now() > deadline) throw std::runtime_error(j.program + " did not end:\n" + pane.Capture());
    const std::string shown = pane.Capture();
    if (shown.find("EXIT=") != std::string::npos) {
      if (shown.find("EXIT=" + std::to_string(j.expectedStatus)) == std::string::npos)
        throw std::runtime_error(j.program + " failed:\n" + shown);
      break;
    }
    // A pause waits for a key; the same pause is not answered twice.
    if ((shown.find("Hit any Key") != std::string::npos || shown.find("Hit any key") != std::string::npos) &&
        Now() - lastKey > 0.03) {
      pane.Keys("x");
      lastKey = Now();
      ++run.pauses;
    }
  }
  std::ifstream in(marks);
  double started = 0, ended = 0;
  in >> started >> ended;
  run.seconds = ended - std::max(started, answered);
  std::ifstream cpu(times);
  double user = 0, system = 0;
  if (cpu >> user >> system) run.cpu = user + system;
  return run;
}

// What one pause costs the benchmark itself: seeing it in the pane and
// sending the key, measured on a shell that does nothing but pause ten
// times, in the same pane and the same way.
double PauseAnswerSeconds(const BenchData& d) {
  static const double seconds = [&d] {
    Job j;
    j.program = "bash";
    j.args = {"-c", "for i in 1 2 3 4 5 6 7 8 9 10; do clear; echo Hit any Key $i; read -r -s -n 1 k; done"};
    return RunAtTerminal(d, j).seconds / 10;
  }();
  return seconds;
}

void Compare(benchmark::State& state, const Job& j) {
  const BenchData& d = Data();
  double terminal = 0, batch = 0, terminalCpu = 0, batchCpu = 0;
  int pauses = 0;
  for (auto _ : state) {
    const BatchRun b = RunInBatch(d, j);
    batch += b.seconds;
    batchCpu += b.cpu;
    const TerminalRun t = RunAtTerminal(d, j);
    terminal += t.seconds;
    terminalCpu += t.cpu;
    pauses += t.pauses;
    state.SetIterationTime(t.seconds);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["batch_s"] = batch / n;
  state.counters["terminal_s"] = terminal / n;
  state.counters["x_batch"] = terminal / batch;
  state.counters["pauses"] = pauses / n;
  state.counters["batch_cpu_s"] = batchCpu / n;
  state.counters["terminal_cpu_s"] = terminalCpu / n;
  state.counters["x_batch_cpu"] = terminalCpu / batchCpu;
  // The terminal's time less what the benchmark took to answer its pauses.
  const double answering = PauseAnswerSeconds(d) * pauses / n;
  state.counters["answering_s"] = answering;
  state.counters["x_batch_unanswered"] = (terminal / n - answering) / (batch / n);
}

void BM_ScreenAloneAtTerminal(benchmark::State& state) { Compare(state, ScreenAloneJob()); }
void BM_StrminAtTerminal(benchmark::State& state) { Compare(state, StrminJob()); }
void BM_PxfImportAtTerminal(benchmark::State& state) { Compare(state, PxfImportJob()); }
void BM_PlotglAtTerminal(benchmark::State& state) { Compare(state, PlotJob()); }
void BM_SizerAtTerminal(benchmark::State& state) { Compare(state, SizerJob()); }

BENCHMARK(BM_ScreenAloneAtTerminal)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_StrminAtTerminal)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PxfImportAtTerminal)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PlotglAtTerminal)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_SizerAtTerminal)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
