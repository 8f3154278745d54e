// The terminal device under tmux: the help screens and an Esc abort as an
// operator meets them. Skipped without tmux unless DRAV_REQUIRE_PEERS=1.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/testkit/pxf_test_support.h"

namespace pxf {
namespace {

using namespace pxf::testing;

std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

bool HaveTmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

class Tmux {
 public:
  explicit Tmux(const std::string& command)
      : socket_("pxf-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial_)) {
    std::system((Base() + " new-session -d -s t -x 100 -y 30 " + Quote(command + "; echo EXIT=$?; sleep 60")).c_str());
  }
  ~Tmux() { std::system((Base() + " kill-server >/dev/null 2>&1").c_str()); }

  std::string Screen() const { return Output(Base() + " capture-pane -p -t t"); }
  // Polls the pane until `text` shows, for at most 20 s.
  bool WaitFor(const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void Keys(const std::string& keys) const { std::system((Base() + " send-keys -t t " + keys).c_str()); }

 private:
  static std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  }
  std::string Base() const { return "tmux -L " + socket_ + " -f /dev/null"; }
  std::string socket_;
  static inline int serial_ = 0;
};

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) {
      const char* require = std::getenv("DRAV_REQUIRE_PEERS");
      if (require && std::string(require) == "1") FAIL() << "tmux is required";
      GTEST_SKIP() << "tmux is not installed";
    }
  }
  std::string Command(const std::string& args) const {
    return "cd " + dir.path() + " && env TERM=xterm-256color SOURCE_DATE_EPOCH=" + kEpoch + " " + DRAV_TOOL_PATH +
           " " + args;
  }
  testkit::TempDir dir;
};

TEST_F(TerminalTest, HelpScreensEachEndWithAnyKey) {
  Tmux t(Command(""));
  ASSERT_TRUE(t.WaitFor("This program converts cells between Internal form and PXF form.")) << t.Screen();
  EXPECT_NE(t.Screen().find("Transportable DRAV Cell Converter  Version 3.5"), std::string::npos);
  EXPECT_NE(t.Screen().find("Paused ... Hit any key to Continue"), std::string::npos);
  t.Keys("x");
  ASSERT_TRUE(t.WaitFor("When converting to PXF:")) << t.Screen();
  t.Keys("F1");  // an extended key is one key
  ASSERT_TRUE(t.WaitFor("When converting from PXF:")) << t.Screen();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Command line format:")) << t.Screen();
  EXPECT_NE(t.Screen().find("Paused ... Hit any key to Exit"), std::string::npos);
  t.Keys("q");
  EXPECT_TRUE(t.WaitFor("EXIT=2")) << t.Screen();
}

TEST_F(TerminalTest, EscAbortsAnExport) {
  std::filesystem::create_directories(dir / "SRC");
  std::filesystem::create_directories(dir / "DST");
  testkit::FixtureDrawing d;
  // Each cell takes the quarter-second blink, so the run lasts long enough to be stopped.
  for (int i = 0; i < 60; ++i) d.cells.push_back({"C" + std::to_string(i), 1, {0, 0, 1, 1}, {{1, 0, 0, 1, 1}}, {}, {}, 0});
  d.WriteTo(dir / "SRC");
  Tmux t(Command("{ SRC DST"));
  ASSERT_TRUE(t.WaitFor("Continue (y or n)? (n)")) << t.Screen();
  t.Keys("y Enter");
  ASSERT_TRUE(t.WaitFor("Doing Conversions for")) << t.Screen();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("Aborted ... Conversion may be Incomplete!")) << t.Screen();
  EXPECT_NE(t.Screen().find("Paused ... Hit any Key to Exit"), std::string::npos);
  t.Keys("z");
  ASSERT_TRUE(t.WaitFor("EXIT=1")) << t.Screen();
  EXPECT_FALSE(testkit::Exists(dir / "DST/CELLS.REF"));
  const std::size_t written =
      static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir / "DST"), {}));
  EXPECT_GE(written, 1u);
  EXPECT_LT(written, 60u);
}

}  // namespace
}  // namespace pxf
