// The expander on a real terminal under tmux: the frame in a locale without
// UTF-8, and a pane too small for the help screen. Skipped without tmux
// unless DRAV_REQUIRE_PEERS=1.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/temp_dir.h"
#include "tests/testkit/tmux_pane.h"

namespace {

const std::string kSizer = DRAV_TOOL_PATH;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A pane captured with its escape sequences, as the eye reads it: the colour
// sequences dropped, the characters between SO and SI (which may span rows)
// taken from the terminal's line-drawing set.
std::string AsShown(const std::string& captured) {
  static const std::map<char, std::string> kLineDrawing = {
      {'a', "\u2592"}, {'l', "\u250c"}, {'k', "\u2510"}, {'m', "\u2514"},
      {'j', "\u2518"}, {'q', "\u2500"}, {'x', "\u2502"},
  };
  std::string shown;
  bool lineDrawing = false;
  for (std::size_t i = 0; i < captured.size(); ++i) {
    const char ch = captured[i];
    if (ch == '\x1b') {
      const std::size_t end = captured.find_first_of("ABCDHJKmhl", i + 1);
      i = end == std::string::npos ? captured.size() : end;
    } else if (ch == '\x0e') {
      lineDrawing = true;
    } else if (ch == '\x0f') {
      lineDrawing = false;
    } else if (lineDrawing && kLineDrawing.count(ch) != 0) {
      shown += kLineDrawing.at(ch);
    } else {
      shown += ch;
    }
  }
  return shown;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(SizerTerminal, ALocaleWithoutUtf8DrawsTheFrameWithTheTerminalsLineDrawing) {
  if (!testkit::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  testkit::TempDir dir;  // no drawing: "FORM.DBD Missing!" in its frame
  testkit::TmuxPane pane("cd " + dir.path() + " && env LANG=C LC_ALL=C TERM=xterm-256color " + kSizer + " 5 1 .", 80,
                         25);
  // The frame's heading, its message box and the pause, all drawn.
  ASSERT_FALSE(pane.WaitForAll({" Operation ", "FORM.DBD Missing!", "Paused ... Hit any Key to Exit"}).empty())
      << pane.Capture();
  const std::string captured = pane.Capture(/*attributes=*/true);
  // Nothing the locale cannot show reaches the terminal as raw bytes.
  for (unsigned char ch : captured) ASSERT_LT(ch, 0x80) << captured;
  std::vector<std::string> rows = Lines(AsShown(captured));
  ASSERT_GE(rows.size(), 22u);
  const std::string shade = "\u2592";
  EXPECT_EQ(rows[1], Repeat(shade, 80));
  EXPECT_EQ(rows[2], Repeat(shade, 34) + " Operation " + Repeat(shade, 35));
  EXPECT_EQ(rows[3], Repeat(shade, 3) + std::string(74, ' ') + Repeat(shade, 3));
  EXPECT_NE(rows[19].find("\u250c" + Repeat("\u2500", 19) + "\u2510"), std::string::npos) << rows[19];
  EXPECT_NE(rows[20].find("\u2502 FORM.DBD Missing! \u2502"), std::string::npos) << rows[20];
  EXPECT_NE(rows[21].find("\u2514" + Repeat("\u2500", 19) + "\u2518"), std::string::npos) << rows[21];
  pane.Keys("x");
  EXPECT_FALSE(pane.WaitFor("EXIT=1").empty()) << pane.Capture();
}

// The help screen needs 80 x 25; a smaller pane gets the help as plain text
// rather than a refusal, with the help's status.
TEST(SizerTerminal, APaneSmallerThan80By25GetsThePlainHelp) {
  if (!testkit::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  testkit::TempDir dir;
  testkit::TmuxPane pane("cd " + dir.path() + " && env TERM=xterm-256color LC_ALL=C.UTF-8 " + kSizer, 70, 20);
  ASSERT_FALSE(pane.WaitFor("EXIT=").empty()) << pane.Capture();
  const std::string all = pane.Capture(false, /*history=*/true);
  EXPECT_NE(all.find("EXIT=2"), std::string::npos) << all;
  EXPECT_NE(all.find("Usage: sizer LAYER DISTANCE ."), std::string::npos) << all;
  EXPECT_NE(all.find("See sizer(1)."), std::string::npos) << all;
  EXPECT_EQ(all.find("at least 80 columns"), std::string::npos) << all;
  EXPECT_EQ(all.find("Box and Path Expander"), std::string::npos) << all;
  EXPECT_EQ(testkit::ListFolder(dir.path()), "");
}

}  // namespace
