// The program on a real terminal (tmux): the dialogue typed, the listing
// and the endings met as an operator meets them. Skipped without tmux
// unless DRAV_REQUIRE_PEERS=1.
#include <gtest/gtest.h>

#include "tests/testkit/strmin_test_support.h"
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

TEST_F(StrminTerminal, EscDuringTheConversionAbortsAndKeepsTheFilesFinished) {
  StreamBuilder b;
  // Each finished structure blinks the marker for a quarter of a second, so
  // the conversion lasts long enough to be stopped.
  for (int i = 0; i < 60; ++i) b.BeginStructure("S" + std::to_string(i)).Boundary(1, 0, kSquare).EndStructure();
  StreamDir d(b.Finish());
  testkit::TmuxPane t(Command(d), 80, 25);
  Answer(t, "\"Disk\\Path\" of PXF Files to be Made?", "OUT");
  Answer(t, "of CSF File (Omit \".CSF\")?", "IN");
  for (const char* q : {"( 4)?", "Filter (y or n) (n)?", "Datatypes to Accept (-)?", "Layers to Accept (-)?",
                        "CALMA Layer=DRAV Layer?", "Structure Name?", "Already Present (y or n) (n)?",
                        "Printer (y or n) (n)?"})
    Answer(t, q, "");
  ASSERT_FALSE(t.WaitFor("60 Cells in New Cell Collection").empty()) << t.Capture();
  // The listing pages at row 22; a key goes on, the last page waits too.
  for (int tries = 0; tries < 100 && t.Capture().find("Generating PXF Files ...") == std::string::npos; ++tries) {
    if (t.Capture().find("Hit any Key to Continue") != std::string::npos) t.Keys("x");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_FALSE(t.WaitFor("Generating PXF Files ...").empty()) << t.Capture();
  t.Keys("Escape");
  ASSERT_FALSE(t.WaitFor("Aborted While Working on S").empty()) << t.Capture();
  t.Keys("x");
  ASSERT_FALSE(t.WaitFor("EXIT=1").empty()) << t.Capture();
  const std::string out = d.Out();
  EXPECT_NE(out, "");  // the files finished before the Esc stay
  EXPECT_EQ(out.find("S59.PXF"), std::string::npos);
}

}  // namespace
