// The console through its real devices: the batch device with answers on
// standard input, and the terminal device in a tmux pane.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_dir.h"
#include "tests/testkit/tmux_pane.h"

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

// Runs the probe in a pane and says afterwards whether the terminal modes
// are what they were before, and the probe's exit status.
std::string ProbeCommand() {
  return "export TERM=xterm-256color LC_ALL=C.UTF-8; S=$(stty -g); " + kProbe +
         "; R=$?; if [ \"$S\" = \"$(stty -g)\" ]; then echo MODES-KEPT-$R; else echo MODES-CHANGED-$R; fi";
}

// The pane once it shows every text; a test failure with the pane as it is
// when it never does.
std::string Shows(const testkit::TmuxPane& pane, const std::vector<std::string>& texts) {
  std::string shown = pane.WaitForAll(texts);
  if (shown.empty()) {
    std::string wanted;
    for (const std::string& text : texts) wanted += "\n  \"" + text + "\"";
    ADD_FAILURE() << "the pane never showed all of:" << wanted << "\nit shows:\n" << pane.Capture();
  }
  return shown;
}

TEST(FrameProbeTerminal, DrawsTheFrameTakesTheAnswerAndRestoresTheTerminal) {
  if (!testkit::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  testkit::TmuxPane pane(ProbeCommand(), 100, 30);

  // The whole frame, not just the question: the program draws it in
  // several writes.
  std::string shown = Shows(pane, {"Cell Name (TOP)? ", Blanks(21) + "*** DRAV Frame Probe  Version 3.5 ***",
                                   Repeat(177, 35) + " Process " + Repeat(177, 36),
                                   "Working ... Hit <esc> to Abort"});
  ASSERT_FALSE(shown.empty());

  pane.Type("chip");
  pane.Keys("Enter");
  shown = Shows(pane, {"Paused ... Hit any Key to Exit", "Cell Name (TOP)? chip",
                       PanelRow(Blanks(29) + "Cell CHIP Chosen"), "*** Finished ***"});
  ASSERT_FALSE(shown.empty());

  pane.Type("x");
  shown = Shows(pane, {"MODES-", "EXIT="});
  EXPECT_NE(shown.find("MODES-KEPT-0"), std::string::npos) << shown;
  // The summary comes once the screen is given back, on the shell's screen.
  EXPECT_NE(shown.find("frame_probe: job completed, 0 warnings\nMODES-KEPT-0"), std::string::npos) << shown;
  // The frame is gone: the shell's own screen is back.
  EXPECT_EQ(shown.find("DRAV Frame Probe"), std::string::npos) << shown;
  EXPECT_EQ(shown.find(Repeat(177, 3)), std::string::npos) << shown;
}

TEST(FrameProbeTerminal, ATerminalSmallerThan80By25GetsOnePlainMessage) {
  if (!testkit::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  testkit::TmuxPane pane(ProbeCommand(), 60, 20);
  const std::string shown = Shows(pane, {"MODES-", "EXIT="});
  EXPECT_NE(shown.find("MODES-KEPT-1"), std::string::npos) << shown;
  EXPECT_NE(shown.find("frame_probe: the terminal must be at least 80 columns by 25"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("DRAV Frame Probe"), std::string::npos) << shown;
}

// A signal that ends the program while its screen is up gives the terminal
// back as it was (modes, normal screen) before the one-line report; Ctrl-C
// typed at the question is no answer: it ends the run as an abort, status 1,
// the terminal given back the same way before the summary line.
TEST(FrameProbeTerminal, ASignalWhileTheScreenIsUpRestoresTheTerminalFirst) {
  if (!testkit::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  struct Case { int sig; const char* report; };
  for (const Case& c : {Case{SIGTERM, "frame_probe: terminated (SIGTERM)"},
                      Case{SIGHUP, "frame_probe: hung up (SIGHUP)"},
                      Case{SIGINT, "frame_probe: job ended with an error or an abort, 0 warnings\nMODES-KEPT-1"}}) {
    testkit::TmuxPane pane(ProbeCommand(), 100, 30);
    ASSERT_FALSE(Shows(pane, {"Cell Name (TOP)? ", "Working ... Hit <esc> to Abort"}).empty()) << c.report;
    if (c.sig == SIGINT) {
      pane.Keys("C-c");
    } else {
      const pid_t probe = pane.ForegroundChild();
      ASSERT_GT(probe, 0);
      ASSERT_EQ(::kill(probe, c.sig), 0);
    }
    const std::string shown = Shows(pane, {"MODES-", "EXIT="});
    EXPECT_NE(shown.find("MODES-KEPT-1"), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.report), std::string::npos) << shown;
    EXPECT_EQ(shown.find("DRAV Frame Probe"), std::string::npos) << shown;
  }
}

}  // namespace
