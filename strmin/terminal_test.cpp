// The program on a real terminal (tmux): the dialogue typed, the listing
// and the endings met as an operator meets them. Skipped without tmux
// unless DRAV_REQUIRE_PEERS=1.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/directory_lock.h"
#include "strmin/strmin_test_support.h"
#include "tests/testkit/tmux_pane.h"

namespace {

using namespace strmin_test;
using testkit::StreamBuilder;

const testkit::StreamPoints kSquare = {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}};

class StrminTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testkit::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
  std::string Command(const StreamDir& d) const {
    return "cd " + d.dir.path() + " && env TERM=xterm-256color SOURCE_DATE_EPOCH=" + kEpoch + " " + DRAV_TOOL_PATH;
  }
  // Types one answer once its question shows.
  static void Answer(const testkit::TmuxPane& t, const std::string& question, const std::string& answer) {
    ASSERT_FALSE(t.WaitFor(question).empty()) << t.Capture();
    if (!answer.empty()) t.Type(answer);
    t.Keys("Enter");
  }
};

TEST_F(StrminTerminal, DialogueListingAndFinish) {
  StreamBuilder b;
  b.BeginStructure("LEAF").Boundary(1, 0, kSquare).EndStructure();
  b.BeginStructure("TOP").Sref("LEAF", 0, 0).EndStructure();
  StreamDir d(b.Finish());
  testkit::TmuxPane t(Command(d), 80, 25);
  ASSERT_FALSE(t.WaitFor("*** CALMA Stream to DRAV PXF Format Converter  Version 3.5 ***").empty()) << t.Capture();
  Answer(t, "\"Disk\\Path\" of PXF Files to be Made?", "OUT");
  Answer(t, "of CSF File (Omit \".CSF\")?", "in");
  Answer(t, "DRAV Units per Physical Unit ( 4)?", "");
  Answer(t, "Use VAX 2048 Filter (y or n) (n)?", "");
  Answer(t, "Datatypes to Accept (-)?", "");
  Answer(t, "Layers to Accept (-)?", "");
  Answer(t, "CALMA Layer=DRAV Layer?", "");
  Answer(t, "Structure Name?", "");
  Answer(t, "Replace Any PXF Files Already Present (y or n) (n)?", "");
  Answer(t, "Print Report on Line Printer (y or n) (n)?", "");
  // The count and the listing's row, both drawn: the screen comes in
  // several writes.
  ASSERT_FALSE(t.WaitForAll({"2 Cells in New Cell Collection", "TOP        2      Y     N     TOP"}).empty())
      << t.Capture();
  t.Keys("x");
  ASSERT_FALSE(t.WaitForAll({"*** Finished with 2 PXF Files Made ***", "Paused ... Hit any Key to Exit"}).empty())
      << t.Capture();
  t.Keys("x");
  ASSERT_FALSE(t.WaitFor("EXIT=0").empty()) << t.Capture();
  EXPECT_EQ(d.Out(), "LEAF.PXF TOP.PXF");
}

// 60 structures; S30's element on CALMA layer 40 stops the conversion
// there with "Layer 40 Changed to Layer 32" and a pause, where the tests
// press their keys: a run stopped half-way without any race.
StreamDir SixtyStructures() {
  StreamBuilder b;
  for (int i = 0; i < 60; ++i)
    b.BeginStructure("S" + std::to_string(i)).Boundary(i == 30 ? 40 : 1, 0, kSquare).EndStructure();
  return StreamDir(b.Finish());
}

const char* const kDefaultedQuestions[] = {"( 4)?", "Filter (y or n) (n)?", "Datatypes to Accept (-)?",
                                           "Layers to Accept (-)?", "CALMA Layer=DRAV Layer?", "Structure Name?",
                                           "Already Present (y or n) (n)?", "Printer (y or n) (n)?"};

// Presses a key at every pause until the pane shows `text`; the pane then.
std::string AnswerPausesUntil(const testkit::TmuxPane& t, const std::string& text) {
  auto lastKey = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  return t.WaitUntil([&](const std::string& shown) {
    if (shown.find(text) != std::string::npos) return true;
    const auto now = std::chrono::steady_clock::now();
    // One key per pause: the program redraws well within the interval.
    if (shown.find("Hit any Key to Continue") != std::string::npos && now - lastKey > std::chrono::milliseconds(150)) {
      t.Keys("x");
      lastKey = now;
    }
    return false;
  });
}

// The pane at the pause of S30, the dialogue answered and the listing paged.
std::string ToTheLayerMessage(const testkit::TmuxPane& t) {
  std::string shown;
  [&] {
    ASSERT_FALSE(t.WaitFor("\"Disk\\Path\" of PXF Files to be Made?").empty()) << t.Capture();
    t.Type("OUT");
    t.Keys("Enter");
    ASSERT_FALSE(t.WaitFor("of CSF File (Omit \".CSF\")?").empty()) << t.Capture();
    t.Type("IN");
    t.Keys("Enter");
    for (const char* q : kDefaultedQuestions) {
      ASSERT_FALSE(t.WaitFor(q).empty()) << t.Capture();
      t.Keys("Enter");
    }
    ASSERT_FALSE(t.WaitFor("60 Cells in New Cell Collection").empty()) << t.Capture();
    shown = AnswerPausesUntil(t, "Layer 40 Changed to Layer 32");
    ASSERT_FALSE(shown.empty()) << t.Capture();
  }();
  return shown;
}

// The PXF files the run left, and no temporary beside them.
void ExpectFinishedFilesKept(const StreamDir& d) {
  const std::string out = d.Out();
  for (int i = 0; i < 30; ++i) EXPECT_NE(out.find("S" + std::to_string(i) + ".PXF"), std::string::npos) << out;
  EXPECT_EQ(out.find("S59.PXF"), std::string::npos) << out;
  for (const auto& e : std::filesystem::directory_iterator(d.dir / "OUT"))
    EXPECT_EQ(e.path().extension(), ".PXF") << e.path();
}

TEST_F(StrminTerminal, EscDuringTheConversionAbortsAndKeepsTheFilesFinished) {
  const StreamDir d = SixtyStructures();
  testkit::TmuxPane t(testkit::RunThenShowTerminal(d.dir.path(), Command(d)), 80, 25);
  ASSERT_FALSE(ToTheLayerMessage(t).empty());
  // The first key ends the pause; the Esc waits for the next poll.
  t.Keys("x Escape");
  ASSERT_FALSE(t.WaitForAll({"Aborted While Working on S3", "Paused ... Hit any Key to Exit"}).empty()) << t.Capture();
  t.Keys("x");
  const std::string after = t.WaitFor("TTY-END");
  ASSERT_FALSE(after.empty()) << t.Capture();
  EXPECT_NE(after.find("EXIT=1\n"), std::string::npos) << after;
  ExpectFinishedFilesKept(d);
}

// A first Ctrl-C is Esc at the next poll (here it ends the pause first, as
// any key would): the run ends its own way, the files finished kept, the
// summary written once the terminal is back. A second one ends the run at
// once, as any signal does.
TEST_F(StrminTerminal, CtrlCOnceStopsTheRunAsEscTwiceEndsItAtOnce) {
  {
    const StreamDir d = SixtyStructures();
    testkit::TmuxPane t(testkit::RunThenShowTerminal(d.dir.path(), Command(d)), 80, 25);
    ASSERT_FALSE(ToTheLayerMessage(t).empty());
    t.Keys("C-c");
    ASSERT_FALSE(t.WaitForAll({"Aborted While Working on S3", "Paused ... Hit any Key to Exit"}).empty())
        << t.Capture();
    t.Keys("x");
    const std::string after = t.WaitFor("TTY-END");
    ASSERT_FALSE(after.empty()) << t.Capture();
    EXPECT_NE(after.find("EXIT=1\n"), std::string::npos) << after;
    EXPECT_NE(after.find("icanon echo"), std::string::npos) << after;
    EXPECT_NE(after.find("strmin: aborted"), std::string::npos) << after;
    EXPECT_EQ(after.find("Aborted While Working"), std::string::npos) << after;  // the screen is given back
    ExpectFinishedFilesKept(d);
  }
  {
    const StreamDir d = SixtyStructures();
    testkit::TmuxPane t(testkit::RunThenShowTerminal(d.dir.path(), Command(d)), 80, 25);
    ASSERT_FALSE(ToTheLayerMessage(t).empty());
    // Two signals sent together are one: the second comes a moment later,
    // wherever the run is by then.
    t.Keys("C-c");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    t.Keys("C-c");
    const std::string after = t.WaitFor("TTY-END");
    ASSERT_FALSE(after.empty()) << t.Capture();
    EXPECT_NE(after.find("strmin: interrupted (SIGINT)\nEXIT=1\n"), std::string::npos) << after;
    EXPECT_NE(after.find("icanon echo"), std::string::npos) << after;
    EXPECT_EQ(after.find("strmin: aborted"), std::string::npos) << after;
    // The second signal lands wherever the run is by then: before the
    // commit of the finished files is recorded, nothing of it stays; after,
    // its record is left and the next run that takes the folder (as every
    // writing program does at its start) puts them all in place. Either
    // way the folder is whole, with no temporary.
    platform::DirectoryLock next;
    ASSERT_TRUE(next.Acquire(d.dir / "OUT", platform::LockKind::kExclusive));
    if (std::filesystem::is_empty(d.dir / "OUT")) return;
    ExpectFinishedFilesKept(d);
  }
}

// Nothing waits for the marker's blink: 300 structures, each one blinking,
// go through at the terminal in a few seconds where a quarter second for
// each took well over a minute.
TEST_F(StrminTerminal, ThreeHundredStructuresTakeSecondsNotMinutes) {
  StreamBuilder b;
  for (int i = 0; i < 300; ++i) b.BeginStructure("S" + std::to_string(i)).Boundary(1, 0, kSquare).EndStructure();
  StreamDir d(b.Finish());
  testkit::TmuxPane t(Command(d), 80, 25);
  Answer(t, "\"Disk\\Path\" of PXF Files to be Made?", "OUT");
  Answer(t, "of CSF File (Omit \".CSF\")?", "IN");
  for (const char* q : kDefaultedQuestions) Answer(t, q, "");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_FALSE(AnswerPausesUntil(t, "*** Finished with 300 PXF Files Made ***").empty()) << t.Capture();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The listing's 20 pages are answered as they show; a quarter second per
  // structure alone would be 75 s.
  EXPECT_LT(seconds, 25.0);
  t.Keys("x");
  ASSERT_FALSE(t.WaitFor("EXIT=0").empty()) << t.Capture();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.dir / "OUT"), {}), 300);
}

}  // namespace
