/*
 * Checks list lines, paging and the progress bar through the screen contents they leave. The frame
 * is drawn first, so that stray writes show up against the panel and its border. The paging tests
 * set or step the frame's listRow and then look at the row, the cursor, the repainted area and the
 * number of waits. Expected positions follow from the list columns of the chosen frame, which
 * differ between the tests.
 */
#include <gtest/gtest.h>

#include "console/frame.h"
#include "tests/testkit/test_console.h"

namespace console {
namespace {

using testkit::TestConsole;
using testkit::MakeTestConsole;
using testkit::SeparatedFrame;
using testkit::PausingListFrame;

TEST(PrintCentredLine, CentresOn41AndBlanksTheRestOfTheLine) {
  TestConsole t = MakeTestConsole(SeparatedFrame());
  DrawScreenFrame(*t);
  // Fills columns 4 to 77, one more on each side than the list's own 5 to 76, so the test sees
  // both the blanking and its limits.
  WriteAt(*t, 8, 4, 15, 6, std::string(74, 'o'));  // an older, longer line
  const std::string text = "Finding Outlines ...";  // 20: 41 - 10 = 31
  PrintCentredLine(*t, 8, 15, text);
  EXPECT_EQ(t->screen.RowBytes(8, 5, 76), std::string(26, ' ') + text + std::string(26, ' '));
  EXPECT_EQ(t->screen.ForegroundAt(8, 5), 15);
  EXPECT_EQ(t->screen.ForegroundAt(8, 76), 15);
  // Columns outside the list's own stay as they were.
  EXPECT_EQ(t->screen.CharAt(8, 4), 'o');
  EXPECT_EQ(t->screen.CharAt(8, 77), 'o');
}

TEST(PrintCentredLine, FixedColumnAndOverlongTextsStayInsideThePanel) {
  TestConsole t = MakeTestConsole();  // columns 6 to 75
  DrawScreenFrame(*t);
  PrintCentredLine(*t, 14, 14, "Structure ABC", 10);
  // Columns 6 to 9 give four blanks, the 13 characters end at column 22, and 53 blanks reach
  // column 75.
  EXPECT_EQ(t->screen.RowBytes(14, 6, 75), std::string(4, ' ') + "Structure ABC" + std::string(53, ' '));

  const std::string tooLong(90, 'L');
  PrintCentredLine(*t, 15, 14, tooLong);
  // Of the 90 characters the first 70 remain, just filling columns 6 to 75. The panel blank at 76
  // and the shade at 78 must survive.
  EXPECT_EQ(t->screen.RowBytes(15, 6, 75), std::string(70, 'L'));
  EXPECT_EQ(t->screen.CharAt(15, 78), 176);
  EXPECT_EQ(t->screen.CharAt(15, 76), ' ');
}

TEST(NextMessageRow, AListReachingRow23RestartsAtItsTopRow) {
  FrameChoices choices;
  choices.listTopRow = 13;
  choices.listRepaintFromRow = 13;
  TestConsole t = MakeTestConsole(choices);
  DrawScreenFrame(*t);
  const std::string emptyRow = t->screen.RowText(13);
  EXPECT_EQ(t->frame.listRow, 13);
  // Nine steps lead from row 13 to row 22 without a restart; the tenth, below, would reach 23 and
  // goes back to 13.
  for (int expected = 14; expected <= 22; ++expected) {
    PrintCentredLine(*t, t->frame.listRow, 14, "line");
    NextMessageRow(*t);
    EXPECT_EQ(t->frame.listRow, expected);
  }
  PrintCentredLine(*t, 22, 14, "last line");
  NextMessageRow(*t);
  EXPECT_EQ(t->frame.listRow, 13);
  for (int row = 13; row <= 23; ++row) EXPECT_EQ(t->screen.RowText(row), emptyRow) << row;
  EXPECT_EQ(t->screen.CursorRow(), 13);
  EXPECT_EQ(t->screen.CursorColumn(), 6);
  // The default paging restarts without asking, so a long list never holds up the run.
  EXPECT_EQ(t.device->waits, 0);
}

TEST(NextMessageRow, StreamExportPausesUnlessPrintingThenShowsWorking) {
  struct Case { bool pauseOption, printing; int waits; };
  // Only the option switched on with no report printing may wait; either condition alone is enough
  // to skip the pause.
  for (const Case k : {Case{true, false, 1}, Case{true, true, 0}, Case{false, false, 0}}) {
    FrameChoices choices = PausingListFrame();
    choices.listPauseOption = k.pauseOption;
    TestConsole t = MakeTestConsole(choices);
    DrawScreenFrame(*t);
    t->printing = k.printing;
    WriteAt(*t, 12, 10, 15, 6, "header");
    // Puts the list on its last usable row, so a single call turns the page.
    t->frame.listRow = 22;
    // With another text in the bar, the final check proves that the working text comes back even
    // when no pause took place.
    ShowStatus(*t, "something else");
    NextMessageRow(*t);
    EXPECT_EQ(t.device->waits, k.waits);
    EXPECT_EQ(t->frame.listRow, 13);
    // The repaint starts above the list's top row in this frame, so the header on row 12 goes too
    // and is not redrawn here.
    EXPECT_EQ(t->screen.RowText(12).find("header"), std::string::npos);
    EXPECT_EQ(t->frame.statusText, "Working ... Hit <esc> to Abort ");
    EXPECT_EQ(t->screen.CursorColumn(), 10);
  }
}

TEST(ShowProgressBar, FillsInProportionAndNeverMoreThan50) {
  struct Case { double records, length; int filled; };
  // Filled cells are records * 50 / length * 128, rounded half to even: 4 records of 1000 bytes
  // give 25.6 and so 26, and 1 of 2560 gives 2.5 and so 2.
  const Case cases[] = {
      {0, 1000, 0},
      {4, 1000, 26},    // 25.6
      {1, 2560, 2},     // 2.5 to the even neighbour
      {3, 2560, 8},     // 7.5
      {8, 1000, 50},    // the last record runs past the end: 51.2
      {20, 2560, 50},
      {0, 0, 50},       // nothing to read
  };
  for (const Case& k : cases) {
    TestConsole t = MakeTestConsole();
    DrawScreenFrame(*t);
    ShowProgressBar(*t, k.records, k.length);
    const std::string expected = std::string(k.filled, '\x02') + std::string(50 - k.filled, '\x01');
    // Fifty characters centred on 41 start at 41 - 25 = 16 and end at 65; the list columns on both
    // sides are blanked.
    EXPECT_EQ(t->screen.RowBytes(16, 16, 65), expected) << k.records << "/" << k.length;
    EXPECT_EQ(t->screen.RowBytes(16, 6, 15), std::string(10, ' '));
    EXPECT_EQ(t->screen.RowBytes(16, 66, 75), std::string(10, ' '));
    EXPECT_EQ(t->screen.ForegroundAt(16, 16), 14);
  }
}

}  // namespace
}  // namespace console
