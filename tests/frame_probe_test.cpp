// The console through its real devices: the batch device with answers on
// standard input, and the terminal device in a tmux pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/cp437.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_dir.h"

namespace {

const std::string kProbe = DRAV_PROBE_PATH;

std::string Repeat(std::uint8_t cp437, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += platform::Cp437ToUtf8(cp437);
  return out;
}

std::string Blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

// A panel row of the probe's frame: shade, interior (columns 4 to 77), shade.
std::string PanelRow(const std::string& interior) {
  std::string row = Repeat(177, 3) + interior + Blanks(74 - static_cast<int>(interior.size())) + Repeat(177, 3);
  return row;
}

// The screen the probe shows at its exit pause, worked out from the frame's
// rules: banner centred on 41, the answer after the question at (6, 10),
// the answer line centred on 41 between columns 5 and 76, the finish line at
// (19, 33), the finished marker and the exit text on row 25.
std::vector<std::string> ExpectedExitScreen(const std::string& typed, const std::string& cell) {
  const std::string banner = "*** DRAV Frame Probe  Version 3.5 ***";  // 37: 41 - 18.5 -> 22
  const std::string chosen = "Cell " + cell + " Chosen";
  const int chosenStart = 41 - static_cast<int>(chosen.size()) / 2;  // even lengths only here
  std::vector<std::string> rows(25);
  rows[0] = Blanks(21) + banner;
  rows[1] = Repeat(177, 80);
  rows[2] = Repeat(177, 35) + " Process " + Repeat(177, 36);
  for (int r = 4; r <= 23; ++r) rows[r - 1] = PanelRow("");
  rows[5] = PanelRow(Blanks(6) + "Cell Name (TOP)? " + typed);
  rows[7] = PanelRow(Blanks(chosenStart - 4) + chosen);
  rows[10] = Repeat(177, 80);
  rows[14] = Repeat(177, 35) + " Messages " + Repeat(177, 35);
  rows[18] = PanelRow(Blanks(29) + "*** Finished ***");
  rows[23] = Repeat(177, 80);
  rows[24] = " " + platform::Cp437ToUtf8(2) + Blanks(47) + "Paused ... Hit any Key to Exit";
  return rows;
}

TEST(FrameProbeBatch, AnswersFromStandardInputAndSnapshotsAtEveryWait) {
  struct Case { const char* input; const char* typed; const char* cell; };
  const Case cases[] = {
      {"chip\n", "chip", "CHIP"},
      {"  ab12\r\n", "  ab12", "AB12"},  // CR LF answer files, leading blanks dropped
      {"", "", "TOP"},                    // no input at all: the default
  };
  for (const Case& k : cases) {
    testkit::TempDir dir;
    testkit::RunOptions options;
    options.cwd = dir.path();
    options.input = k.input;
    options.timeoutSeconds = 20;
    const testkit::RunResult run = testkit::RunProgram(kProbe, {}, options);
    ASSERT_FALSE(run.timedOut) << k.input;
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const auto shots = testkit::SplitSnapshots(run.out);
    // One with the answer taken, one at the exit pause, one before the
    // screen is cleared at the end.
    ASSERT_EQ(shots.size(), 3u) << run.out;
    EXPECT_EQ(shots[0][5], PanelRow(Blanks(6) + "Cell Name (TOP)? " + k.typed)) << run.out;
    EXPECT_EQ(shots[0][7], PanelRow("")) << run.out;
    EXPECT_EQ(shots[1], ExpectedExitScreen(k.typed, k.cell)) << run.out;
    EXPECT_EQ(shots[2], shots[1]);
    EXPECT_EQ(run.err, "frame_probe: job completed, 0 warnings\n");
  }
}

TEST(FrameProbeBatch, ARefusedAnswerWithInputEndedEndsTheRunWithStatus1) {
  testkit::TempDir dir;
  testkit::RunOptions options;
  options.cwd = dir.path();
  options.input = "a,b\n";
  options.timeoutSeconds = 20;
  const testkit::RunResult run = testkit::RunProgram(kProbe, {}, options);
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("Cell Name"), std::string::npos) << run.err;
  EXPECT_EQ(run.err, "frame_probe: No answer left on standard input for: Cell Name\n"
                     "frame_probe: job ended with an error or an abort, 0 warnings\n");
  // The refused answer, the question asked again with nothing left to
  // answer it, and the screen as the run ended.
  const auto shots = testkit::SplitSnapshots(run.out);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[0][5], PanelRow(Blanks(6) + "Cell Name (TOP)? a,b"));
  EXPECT_EQ(shots[0][6], PanelRow(""));
  EXPECT_EQ(shots[2][5], PanelRow(Blanks(6) + "Cell Name (TOP)? a,b"));
  EXPECT_EQ(shots[2][6], PanelRow(Blanks(6) + "Redo from start"));
  EXPECT_EQ(shots[2][7], PanelRow(Blanks(6) + "Cell Name (TOP)? "));
  EXPECT_EQ(shots[1], shots[2]);
}

// ---- the terminal device in tmux ----------------------------------------

std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// One tmux server on a private socket, one session running a shell; the
// server is killed when the test ends.
class TmuxSession {
 public:
  TmuxSession(const std::string& tmux, int width, int height) : tmux_(tmux) {
    static int serial = 0;
    socket_ = "drav-test-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    Run({"new-session", "-d", "-s", "probe", "-x", std::to_string(width), "-y", std::to_string(height),
         "env TERM=xterm-256color LC_ALL=C.UTF-8 PS1='$ ' sh"});
  }
  ~TmuxSession() { Run({"kill-server"}); }

  testkit::RunResult Run(std::vector<std::string> args) const {
    std::vector<std::string> all = {"-L", socket_, "-f", "/dev/null"};
    all.insert(all.end(), args.begin(), args.end());
    testkit::RunOptions options;
    options.env = {{"TERM", "xterm-256color"}, {"LC_ALL", "C.UTF-8"}};
    options.timeoutSeconds = 10;
    return testkit::RunProgram(tmux_, all, options);
  }

  void Type(const std::string& text) const { Run({"send-keys", "-t", "probe", "-l", text}); }
  void Press(const std::string& key) const { Run({"send-keys", "-t", "probe", key}); }
  std::string Pane() const { return Run({"capture-pane", "-p", "-t", "probe"}).out; }

  // The program the pane's shell is running now, or 0.
  pid_t ForegroundChild() const {
    const std::string shell = Run({"display-message", "-p", "-t", "probe", "#{pane_pid}"}).out;
    std::ifstream children("/proc/" + std::to_string(std::atol(shell.c_str())) + "/task/" +
                           std::to_string(std::atol(shell.c_str())) + "/children");
    long child = 0;
    children >> child;
    return static_cast<pid_t>(child);
  }

  // The pane once it shows `text`; empty after 10 s without it.
  std::string WaitFor(const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      std::string pane = Pane();
      if (pane.find(text) != std::string::npos) return pane;
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the pane never showed \"" << text << "\"; it shows:\n" << pane;
        return {};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

 private:
  std::string tmux_;
  std::string socket_;
};

std::string RequireTmux() {
  const std::string tmux = FindInPath("tmux");
  if (tmux.empty()) {
    const char* require = std::getenv("DRAV_REQUIRE_PEERS");
    if (require != nullptr && std::string(require) == "1") ADD_FAILURE() << "tmux is required but absent";
  }
  return tmux;
}

// Runs the probe from the shell and says afterwards whether the terminal
// modes are what they were before, and the probe's exit status.
std::string ProbeCommand() {
  // The quotes split the words so that the typed command never matches.
  return "S=$(stty -g); " + kProbe + "; R=$?; if [ \"$S\" = \"$(stty -g)\" ]; then echo MO\"\"DES-KEPT-$R; "
         "else echo MO\"\"DES-CHANGED-$R; fi";
}

TEST(FrameProbeTerminal, DrawsTheFrameTakesTheAnswerAndRestoresTheTerminal) {
  const std::string tmux = RequireTmux();
  if (tmux.empty()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession session(tmux, 100, 30);
  session.WaitFor("$");
  session.Type(ProbeCommand());
  session.Press("Enter");

  std::string pane = session.WaitFor("Cell Name (TOP)? ");
  EXPECT_NE(pane.find(Blanks(21) + "*** DRAV Frame Probe  Version 3.5 ***"), std::string::npos) << pane;
  EXPECT_NE(pane.find(Repeat(177, 35) + " Process " + Repeat(177, 36)), std::string::npos) << pane;
  EXPECT_NE(pane.find("Working ... Hit <esc> to Abort"), std::string::npos) << pane;

  session.Type("chip");
  session.Press("Enter");
  pane = session.WaitFor("Paused ... Hit any Key to Exit");
  EXPECT_NE(pane.find("Cell Name (TOP)? chip"), std::string::npos) << pane;
  EXPECT_NE(pane.find(PanelRow(Blanks(29) + "Cell CHIP Chosen" + "")), std::string::npos) << pane;
  EXPECT_NE(pane.find("*** Finished ***"), std::string::npos) << pane;

  session.Type("x");
  pane = session.WaitFor("MODES-");
  EXPECT_NE(pane.find("MODES-KEPT-0"), std::string::npos) << pane;
  // The summary comes once the screen is given back, on the shell's screen.
  EXPECT_NE(pane.find("frame_probe: job completed, 0 warnings\nMODES-KEPT-0"), std::string::npos) << pane;
  // The frame is gone: the shell's own screen is back.
  EXPECT_EQ(pane.find("DRAV Frame Probe"), std::string::npos) << pane;
  EXPECT_EQ(pane.find(Repeat(177, 3)), std::string::npos) << pane;
}

TEST(FrameProbeTerminal, ATerminalSmallerThan80By25GetsOnePlainMessage) {
  const std::string tmux = RequireTmux();
  if (tmux.empty()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession session(tmux, 60, 20);
  session.WaitFor("$");
  session.Type(ProbeCommand());
  session.Press("Enter");
  const std::string pane = session.WaitFor("MODES-");
  EXPECT_NE(pane.find("MODES-KEPT-1"), std::string::npos) << pane;
  EXPECT_NE(pane.find("frame_probe: the terminal must be at least 80 columns by 25"), std::string::npos) << pane;
  EXPECT_EQ(pane.find("DRAV Frame Probe"), std::string::npos) << pane;
}

// A signal that ends the program while its screen is up gives the terminal
// back as it was (modes, normal screen) before the one-line report; Ctrl-C
// typed at the question ends the run the same way, status 1.
TEST(FrameProbeTerminal, ASignalWhileTheScreenIsUpRestoresTheTerminalFirst) {
  const std::string tmux = RequireTmux();
  if (tmux.empty()) GTEST_SKIP() << "tmux is not installed";
  struct Case { int sig; const char* report; };
  for (const Case& c : {Case{SIGTERM, "frame_probe: terminated (SIGTERM)"},
                      Case{SIGHUP, "frame_probe: hung up (SIGHUP)"},
                      Case{SIGINT, "frame_probe: interrupted (SIGINT)"}}) {
    TmuxSession session(tmux, 100, 30);
    session.WaitFor("$");
    session.Type(ProbeCommand());
    session.Press("Enter");
    session.WaitFor("Cell Name (TOP)? ");
    if (c.sig == SIGINT) {
      session.Press("C-c");
    } else {
      const pid_t probe = session.ForegroundChild();
      ASSERT_GT(probe, 0);
      ASSERT_EQ(::kill(probe, c.sig), 0);
    }
    const std::string pane = session.WaitFor("MODES-");
    EXPECT_NE(pane.find("MODES-KEPT-1"), std::string::npos) << pane;
    EXPECT_NE(pane.find(c.report), std::string::npos) << pane;
    EXPECT_EQ(pane.find("DRAV Frame Probe"), std::string::npos) << pane;
  }
}

}  // namespace
