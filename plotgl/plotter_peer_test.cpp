// Peers of the whole program: hp2xx reads the plot files it writes, and a
// plotter stand-in on a pseudo-terminal receives what it sends on a port,
// holding it with XOFF and letting it go on with XON.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "plotgl/plot_config.h"
#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/peer_program.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_dir.h"
#include "tests/testkit/tmux_pane.h"

extern char** environ;

namespace plotgl {
namespace {

const std::string kPlotgl = DRAV_TOOL_PATH;
const std::string kEsc(1, '\x1b');

std::optional<std::string> Hp2xx() {
  std::optional<std::string> found = testkit::FindOnPath("hp2xx");
  if (!found && testkit::PeersRequired()) ADD_FAILURE() << "hp2xx is required";
  return found;
}

// TOP places A twice (turned and mirrored) and holds a wide path; A has a
// box, a dashed and filled box, a wide path and a zero-width path on
// several layers.
testkit::FixtureDrawing Drawing() {
  testkit::FixtureDrawing d;
  d.consts = "3.50\r\n 1 \r\nmil\r\nrbgmycwo\r\n";
  testkit::FixtureCell a;
  a.name = "A";
  a.outline = {-20, -20, 220, 120};
  a.boxes = {{1, 0, 0, 100, 50}, {2, 20, 10, 80, 40}, {3, -20, -20, 220, 120}};
  a.paths = {{4, 10, {{0, 60}, {100, 60}, {100, 110}, {200, 110}}}, {5, 0, {{0, 0}, {200, 100}}},
             {6, -8, {{150, 0}, {200, 0}, {150, 10}}}};
  testkit::FixtureCell top;
  top.name = "TOP";
  top.rank = 2;
  top.outline = {-300, -300, 600, 400};
  top.boxes = {{1, -300, -300, 600, -280}};
  top.paths = {{4, 20, {{-300, 350}, {600, 350}, {600, 0}}}};
  top.refs = {{"A", 0, false, 0, 0}, {"A", 1, false, -50, 100}, {"A", 6, true, 500, -100}};
  d.cells = {a, top};
  return d;
}

PlotConfig FileConfig() {
  PlotConfig c;
  c.outputKind = "F";
  c.layerLine[2] = "2";
  c.layerFill[2] = "R";
  c.layerFill[4] = "H";
  c.layerLine[5] = "4";
  c.layerPen[6] = 5;
  return c;
}

testkit::RunResult Plot(const testkit::TempDir& dir, const std::vector<std::string>& args, const std::string& input) {
  testkit::RunOptions options;
  options.cwd = dir.path();
  options.input = input;
  options.timeoutSeconds = 30;
  return testkit::RunProgram(kPlotgl, args, options);
}

TEST(Hp2xxPeer, ReadsEveryPlotOfTheProgramWithoutAComplaint) {
  const std::optional<std::string> hp2xx = Hp2xx();
  if (!hp2xx) GTEST_SKIP() << "hp2xx not installed";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* input;
    void (*change)(PlotConfig&);
  } cases[] = {
      {"whole cell", {"TOP"}, "\n\ny\n", [](PlotConfig&) {}},
      {"polygon mode and centre lines", {"TOP"}, "\n\ny\n",
       [](PlotConfig& c) {
         c.polyMode = "y";
         c.centreLine = "y";
       }},
      {"outlined cells drawn as outlines", {"TOP"}, "\n\ny\n", [](PlotConfig& c) { c.fullyDrawOutlined = "n"; }},
      {"turned, at a smaller scale", {}, "n\nTOP\n\n\n2\ny\ny\n", [](PlotConfig&) {}},
      {"a window cutting the cell", {"TOP", "100", "50", "200"}, "\n\ny\n", [](PlotConfig& c) { c.polyMode = "y"; }},
      {"some layers", {"A"}, "\n\ny\n", [](PlotConfig& c) { c.layersToDraw = "2 4-"; }},
  };
  for (const Case& k : cases) {
    testkit::TempDir dir;
    Drawing().WriteTo(dir.path());
    PlotConfig config = FileConfig();
    k.change(config);
    testkit::WriteBytes(dir / "PLOT_1.PCF", FormatPlotConfig(config));
    const testkit::RunResult ran = Plot(dir, k.args, k.input);
    ASSERT_EQ(ran.exitStatus, 0) << k.what << "\n" << ran.err;
    const std::string name = k.args.empty() ? "TOP" : k.args[0];
    const std::string plot = testkit::ReadBytes(dir / (name + ".PGL"));
    ASSERT_FALSE(plot.empty()) << k.what;
    testkit::RunOptions options;
    options.cwd = dir.path();
    const testkit::RunResult read =
        testkit::RunProgram(*hp2xx, {"-m", "pbm", "-f", "out.pbm", name + ".PGL"}, options);
    EXPECT_EQ(read.exitStatus, 0) << k.what << "\n" << read.err;
    EXPECT_NE(read.err.find("HPGL command(s) ignored: 0"), std::string::npos) << k.what << "\n" << read.err;
    EXPECT_NE(read.err.find("Unexpected event(s):  0"), std::string::npos) << k.what << "\n" << read.err;
    EXPECT_EQ(read.err.find("rror"), std::string::npos) << k.what << "\n" << read.err;
  }
}

// The sample drawing's top cell, imported by pxf and plotted, is a picture
// with something on it.
TEST(Hp2xxPeer, TheSampleTopCellIsNotAnEmptyPicture) {
  const std::optional<std::string> hp2xx = Hp2xx();
  if (!hp2xx) GTEST_SKIP() << "hp2xx not installed";
  testkit::TempDir dir;
  const std::string samples = std::string(DRAV_SOURCE_DIR) + "/samples/";
  ASSERT_EQ(std::system(("mkdir " + dir / "SAMPLE" + " " + dir / "DRAWING" + " && cp " + samples + "*.PXF " +
                         samples + "CELLS.REF " + dir / "SAMPLE" + " && cp " + samples + "FORM.DBD " + samples +
                         "CONSTS.DBD " + dir / "DRAWING")
                            .c_str()),
            0);
  testkit::RunOptions options;
  options.cwd = dir.path();
  options.input = "y\n";
  ASSERT_EQ(testkit::RunProgram(std::string(DRAV_BINARY_DIR) + "/pxf/pxf", {"}", "SAMPLE", "DRAWING"}, options)
                .exitStatus,
            0);
  testkit::TempDir& drawing = dir;
  PlotConfig config;
  config.outputKind = "F";
  testkit::WriteBytes(drawing / "DRAWING/PLOT_1.PCF", FormatPlotConfig(config));
  options.cwd = dir / "DRAWING";
  // The sample's unit name is "UM", a known unit: no paper width is asked.
  options.input = "\n\ny\n";
  const testkit::RunResult ran = testkit::RunProgram(kPlotgl, {"TOP"}, options);
  ASSERT_EQ(ran.exitStatus, 0) << ran.err;
  const testkit::RunResult read =
      testkit::RunProgram(*hp2xx, {"-m", "pbm", "-f", "top.pbm", "TOP.PGL"}, options);
  ASSERT_EQ(read.exitStatus, 0) << read.err;
  EXPECT_NE(read.err.find("HPGL command(s) ignored: 0"), std::string::npos) << read.err;
  const std::string pbm = testkit::ReadBytes(dir / "DRAWING/top.pbm");
  ASSERT_TRUE(pbm.starts_with("P4"));
  // Past the header (three lines), some pixel is set.
  std::size_t at = 0;
  for (int line = 0; line < 3; ++line) at = pbm.find('\n', at) + 1;
  std::size_t set = 0;
  for (std::size_t i = at; i < pbm.size(); ++i) set += pbm[i] != 0;
  EXPECT_GT(set, 100u);
}

// A pseudo-terminal as the plotter: the test holds the master side.
class PlotterStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    slave_ = ::ptsname(master_);
    // Raw from the start, and held open, so characters the plotter sends
    // before the program opens the port wait for it there.
    held_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held_, 0);
    termios modes{};
    ASSERT_EQ(::tcgetattr(held_, &modes), 0);
    ::cfmakeraw(&modes);
    ASSERT_EQ(::tcsetattr(held_, TCSANOW, &modes), 0);
    Drawing().WriteTo(dir_.path());
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(held_);
    ::close(master_);
  }

  // Starts plotgl on TOP with the given answers and DRAV_COM1 on the pty.
  // plotgl TOP at a terminal with the port-1 Xon/Xoff configuration, the
  // plotter holding from the start.
  std::string TerminalCommand() {
    testkit::WriteBytes(dir_ / "PLOT_1.PCF", FormatPlotConfig(PlotConfig{}));
    Queue('\x13');
    return testkit::RunThenShowTerminal(dir_.path(), "env TERM=xterm-256color LC_ALL=C.UTF-8 DRAV_COM1=" + slave_ +
                                                         " " + kPlotgl + " TOP");
  }
  // The configuration and "Ready?" answered, up to the wait for the plotter.
  static void AnswerUntilTheFirstWait(const testkit::TmuxPane& pane) {
    ASSERT_FALSE(pane.WaitFor("Configuration File (PLOT_1)? ").empty()) << pane.Capture();
    pane.Keys("Enter");
    ASSERT_FALSE(pane.WaitFor("Plotter or Disk Ready? (y or n) (n)? ").empty()) << pane.Capture();
    pane.Keys("y Enter");
    ASSERT_FALSE(pane.WaitFor(" Waiting ").empty()) << pane.Capture();
  }

  void Start(const std::string& answers) {
    testkit::WriteBytes(dir_ / "answers.txt", answers);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string in = dir_ / "answers.txt", out = dir_ / "screens.log";
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "errors.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> env = {"DRAV_COM1=" + slave_};
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::string(*e).rfind("DRAV_COM1=", 0) != 0) env.push_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = kPlotgl, cell = "TOP";
    char* argv[] = {program.data(), cell.data(), nullptr};
    const std::string here = dir_.path();
    // The program runs in the drawing directory.
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(::chdir(here.c_str()), 0);
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
    ASSERT_EQ(::chdir(old), 0);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(rc, 0);
  }

  // Reads what arrives until `count` bytes have come, or until the line has
  // been quiet for `quietMs`, or the program has closed the port.
  std::string Read(std::size_t count, int quietMs) {
    std::string got;
    while (got.size() < count) {
      pollfd ready{master_, POLLIN, 0};
      if (::poll(&ready, 1, quietMs) <= 0) break;
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, count - got.size()));
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  void Send(char ch) { ASSERT_EQ(::write(master_, &ch, 1), 1); }
  // Sends `ch` and returns once it waits in the port's input queue. A pty
  // hands bytes on to the other side later, from a kernel worker; on a
  // loaded machine the program could otherwise look before it is there.
  void Queue(char ch) {
    Send(ch);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int waiting = 0; ::ioctl(held_, FIONREAD, &waiting) == 0 && waiting == 0;) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the byte never reached the port";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool Running() { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }

  // The instructions of the same plot written to a file, without line ends.
  std::string FileInstructions(std::string* firstCommand) {
    PlotConfig file;
    file.outputKind = "F";
    testkit::WriteBytes(dir_ / "PLOT_1.PCF", FormatPlotConfig(file));
    testkit::RunOptions options;
    options.cwd = dir_.path();
    options.input = "\n\ny\n";
    EXPECT_EQ(testkit::RunProgram(kPlotgl, {"TOP"}, options).exitStatus, 0);
    const std::string lines = testkit::ReadBytes(dir_ / "TOP.PGL");
    std::string joined;
    int line = 0;
    for (std::size_t start = 0, end; (end = lines.find("\r\n", start)) != std::string::npos; start = end + 2) {
      if (++line == 6 && firstCommand) *firstCommand = lines.substr(start, end - start);
      joined += lines.substr(start, end - start);
    }
    PlotConfig port;
    testkit::WriteBytes(dir_ / "PLOT_1.PCF", FormatPlotConfig(port));
    return joined;
  }

  testkit::TempDir dir_;
  int master_ = -1;
  int held_ = -1;
  std::string slave_;
  pid_t pid_ = -1;
};

const std::string kXonXoffStart =
    kEsc + ".R" + kEsc + ".@;2:" + kEsc + ".I80;;17:" + kEsc + ".N0;19:" + kEsc + ".M0:";

TEST_F(PlotterStandIn, ReceivesTheFilesInstructionsAfterTheStartAndHoldsOnXoff) {
  std::string firstCommand;
  const std::string instructions = FileInstructions(&firstCommand);
  ASSERT_FALSE(instructions.empty());
  // The five start instructions go out without handshake; the plotter's
  // XOFF, waiting from the start, holds the first instruction after them.
  const std::size_t rawStart = instructions.find(firstCommand);
  ASSERT_NE(rawStart, std::string::npos);
  Queue('\x13');
  Start("\ny\n");
  std::string got = Read(kXonXoffStart.size() + rawStart, 10000);
  ASSERT_EQ(got, kXonXoffStart + instructions.substr(0, rawStart));
  EXPECT_EQ(Read(instructions.size(), 300), "") << "sent while held";
  EXPECT_TRUE(Running());
  Send('\x11');
  got += Read(instructions.size() + kXonXoffStart.size() - got.size(), 10000);
  EXPECT_EQ(got, kXonXoffStart + instructions);
  EXPECT_EQ(Wait(), 0) << testkit::ReadBytes(dir_ / "errors.log");
}

TEST_F(PlotterStandIn, AnXonThatNeverComesEndsOnSigtermAsAnAbort) {
  std::string firstCommand;
  const std::string instructions = FileInstructions(&firstCommand);
  const std::size_t rawStart = instructions.find(firstCommand);
  Queue('\x13');
  Start("\ny\n");
  ASSERT_EQ(Read(kXonXoffStart.size() + rawStart, 10000).size(), kXonXoffStart.size() + rawStart);
  EXPECT_EQ(Read(instructions.size(), 300), "");
  ASSERT_TRUE(Running());
  ::kill(pid_, SIGTERM);
  EXPECT_EQ(Wait(), 1);
  // The plotter is told to drop what it holds; nothing waits for it after.
  EXPECT_EQ(Read(4096, 200), kEsc + ".K");
  EXPECT_NE(testkit::ReadBytes(dir_ / "screens.log").find("*** Finished ***"), std::string::npos);
}

// The same endless wait met by an operator on a real terminal: Esc, then
// y at the confirmation, ends it; the plotter is told to drop what it holds
// and the terminal is given back.
TEST_F(PlotterStandIn, OnATerminalEscAndYEndTheWaitForAnXon) {
  if (!testkit::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  testkit::TmuxPane pane(TerminalCommand(), 80, 25);
  ASSERT_NO_FATAL_FAILURE(AnswerUntilTheFirstWait(pane));
  ASSERT_TRUE(Read(kXonXoffStart.size(), 10000).starts_with(kXonXoffStart));
  pane.Keys("Escape");
  ASSERT_FALSE(pane.WaitFor("Aborting ... You Sure (y or n)").empty()) << pane.Capture();
  pane.Keys("y");
  ASSERT_FALSE(pane.WaitFor("Paused ... Hit any Key to Exit").empty()) << pane.Capture();
  pane.Keys("x");
  const std::string after = pane.WaitFor("TTY-END");
  ASSERT_FALSE(after.empty()) << pane.Capture();
  EXPECT_NE(after.find("EXIT=1\n"), std::string::npos) << after;
  EXPECT_NE(after.find("icanon echo"), std::string::npos) << after;
  EXPECT_NE(Read(4096, 300).find(kEsc + ".K"), std::string::npos);
}

// The blink after a placed cell drawn holds nothing up: with the plotter
// stepping the plot one instruction at a time, the finished marker shows
// once a placed cell is drawn, and comes back to the working marker by the
// clock while the plotter holds the plot with XOFF.
TEST_F(PlotterStandIn, OnATerminalTheMarkerComesBackWhileThePlotterHolds) {
  if (!testkit::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  testkit::TmuxPane pane(TerminalCommand(), 80, 25);
  ASSERT_NO_FATAL_FAILURE(AnswerUntilTheFirstWait(pane));
  const auto marker = [](const std::string& shown) {
    const std::vector<std::string> rows = testkit::PaneRows(shown);
    return rows.size() >= 25 && rows[24].find("Working ... Hit <space> to Pause") != std::string::npos
               ? rows[24].substr(0, 4)
               : std::string();
  };
  const std::string working = " \u263a";
  // The finished marker shows for a quarter second: a capture may come too
  // late for it on a loaded machine, the terminal's output log never does.
  const std::string log = dir_ / "pane-output.log";
  pane.LogOutputTo(log);
  bool blinked = false;
  for (int step = 0; step < 5000 && !blinked; ++step) {
    Read(1 << 16, 1);
    // XON lets the next instruction go, the XOFF after it holds the one
    // after that; both taken before the pane is looked at.
    Send('\x11');
    Send('\x13');
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int waiting = 1; ::ioctl(held_, FIONREAD, &waiting) == 0 && waiting > 0;) {
      if (std::chrono::steady_clock::now() >= deadline &&
          testkit::ReadBytes(log).find("*** Finished ***") != std::string::npos) {
        GTEST_SKIP() << "the terminal lagged behind the whole plot; the blink was not seen while it held";
      }
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the plotter's XON and XOFF were never taken";
      Read(1 << 16, 1);  // what it sends meanwhile, so that it never waits on a full line
    }
    // Held, the program still polls and redraws: a moment for that before
    // the next instruction goes, long enough for a loaded machine (the
    // plot reaches its first placed cell within a few instructions, and
    // stepping on past a late blink would run the plot to its end).
    for (int look = 0; look < 40 && !blinked; ++look) {
      blinked = testkit::ReadBytes(log).find("\u263b") != std::string::npos;
      if (!blinked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ASSERT_TRUE(blinked) << pane.Capture();
  // The finished screen also shows the finished marker: a terminal that
  // lagged so far behind that the plot ended before its blink was drawn
  // shows nothing of the hold, so the run says nothing either way.
  if (testkit::ReadBytes(log).find("*** Finished ***") != std::string::npos) {
    GTEST_SKIP() << "the terminal lagged behind the whole plot; the blink was not seen while it held";
  }
  ASSERT_FALSE(pane.WaitUntil([&](const std::string& shown) {
                     return marker(shown) == working && shown.find(" Waiting ") != std::string::npos;
                   }).empty())
      << pane.Capture();
  Send('\x11');
  ASSERT_FALSE(pane.WaitUntil([&](const std::string& shown) {
                     Read(1 << 16, 1);
                     return shown.find("Paused ... Hit any Key to Exit") != std::string::npos;
                   }).empty())
      << pane.Capture();
  pane.Keys("x");
  const std::string after = pane.WaitFor("TTY-END");
  EXPECT_NE(after.find("EXIT=0\n"), std::string::npos) << after;
}

}  // namespace
}  // namespace plotgl
