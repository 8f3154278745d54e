/*
 * Draws the frame on a fresh test console for each test and checks the result cell by cell:
 * characters, colours and the state kept in the frame. The expected columns are written out as
 * plain numbers, so a change in rounding or padding shows up at once. Where a routine waits for a
 * key, the test device supplies queued keys and keeps what was on the screen at that moment. The
 * run marker ties several tests together: it lives in the frame state, and the status bar copies
 * it when drawn.
 */
#include "console/frame.h"

#include <gtest/gtest.h>

#include "tests/testkit/test_console.h"

namespace console {
namespace {

using testkit::TestConsole;
using testkit::MakeTestConsole;
using testkit::TitledFrame;
using testkit::SeparatedFrame;

// Every cell of columns [from, to] of a row holds `ch` in the given colours.
void ExpectCells(const Console& c, int row, int from, int to, std::uint8_t ch, int fg, int bg) {
  for (int col = from; col <= to; ++col) {
    // Names the cell in a failure, which would otherwise point only at this shared helper and not
    // say which column differed.
    SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(col));
    EXPECT_EQ(c.screen.CharAt(row, col), ch);
    EXPECT_EQ(c.screen.ForegroundAt(row, col), fg);
    EXPECT_EQ(c.screen.BackgroundAt(row, col), bg);
  }
}

// The start is the centre less half the length. With centre 41, length 47 gives 17.5 and goes up
// to 18, while 49 gives 16.5 and goes down to 16; plain truncation or rounding up would fail one
// of them. A zero length returns the centre itself.
TEST(CentringColumn, HalvesGoToTheEvenColumn) {
  struct Case { int centre, length, column; };
  const Case cases[] = {
      {41, 47, 18},  // 17.5
      {41, 49, 16},  // 16.5
      {41, 45, 18},  // 18.5
      {41, 48, 17},
      {38, 16, 30},
      {38, 15, 30},  // 30.5
      {38, 17, 30},  // 29.5
      {41, 0, 41},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(CentringColumn(k.centre, k.length), k.column) << k.centre << " " << k.length;
  }
}

TEST(DrawBanner, SizerBannerIsCentredOnColumn41AndTheRowIsRed) {
  // A bare title and one that already has the stars and "Version" must both end as the same
  // 47-character line in columns 18 to 64.
  for (std::string_view title : {"DRAV Box and Path Expander", "*** DRAV Box and Path Expander  Version "}) {
    TestConsole t = MakeTestConsole();
    DrawBanner(*t, title);
    const std::string banner = "*** DRAV Box and Path Expander  Version 3.5 ***";
    ASSERT_EQ(banner.size(), 47u);
    EXPECT_EQ(t->screen.RowBytes(1, 18, 64), banner) << title;
    ExpectCells(*t, 1, 1, 17, ' ', 7, 4);
    ExpectCells(*t, 1, 65, 80, ' ', 7, 4);
    EXPECT_EQ(t->screen.ForegroundAt(1, 18), 7);
    EXPECT_EQ(t->screen.BackgroundAt(1, 64), 4);
  }
}

TEST(DrawScreenFrame, PaintsShadeRowsPanelsAndSeparators) {
  TestConsole t = MakeTestConsole(SeparatedFrame());
  DrawScreenFrame(*t);
  for (int row : {2, 3, 11, 15, 24}) ExpectCells(*t, row, 1, 80, 177, 7, 6);
  // Panel rows keep the shade only in columns 1 to 3 and 78 to 80; rows 11 and 15 above are shaded
  // right across and so divide the panels.
  for (int row : {4, 10, 12, 16, 23}) {
    ExpectCells(*t, row, 1, 3, 177, 7, 6);
    ExpectCells(*t, row, 4, 77, ' ', 7, 6);
    ExpectCells(*t, row, 78, 80, 177, 7, 6);
  }
  EXPECT_EQ(t->frame.runMarker, 1);
  EXPECT_EQ(t->frame.messageRow, 18);
  // PXF shows its working text itself, after the frame.
  EXPECT_EQ(t->screen.RowText(25), "");
}

TEST(DrawScreenFrame, SizerWritesItsTitlesAndShowsWorking) {
  TestConsole t = MakeTestConsole(TitledFrame());
  DrawScreenFrame(*t);
  EXPECT_EQ(t->screen.RowBytes(3, 35, 45), " Operation ");
  EXPECT_EQ(t->screen.RowBytes(9, 36, 44), " Counter ");
  EXPECT_EQ(t->screen.RowBytes(18, 36, 45), " Messages ");
  EXPECT_EQ(t->screen.ForegroundAt(18, 37), 11);
  EXPECT_EQ(t->screen.BackgroundAt(18, 37), 6);
  // The title replaces only its own ten cells, 36 to 45, so the shade must still stand directly on
  // both sides.
  EXPECT_EQ(t->screen.CharAt(18, 35), 176);
  EXPECT_EQ(t->screen.CharAt(18, 46), 176);
  EXPECT_EQ(t->screen.RowBytes(25, 50, 80), "Working ... Hit <esc> to Abort ");
}

TEST(ShowStatus, RightAlignsTheTextAfterTheRunMarker) {
  TestConsole t = MakeTestConsole();
  DrawScreenFrame(*t);
  const std::string working = "Working ... Hit <esc> to Abort ";
  ASSERT_EQ(working.size(), 31u);
  ShowStatus(*t, working);
  ExpectCells(*t, 25, 1, 1, ' ', 15, 1);
  ExpectCells(*t, 25, 2, 2, 1, 15, 1);
  ExpectCells(*t, 25, 3, 49, ' ', 15, 1);
  // The 31 characters end at column 80, so they start at 80 - 31 + 1 = 50. The text's own trailing
  // blank fills the last column.
  EXPECT_EQ(t->screen.RowBytes(25, 50, 80), working);
  EXPECT_EQ(t->screen.BackgroundAt(25, 80), 1);
  EXPECT_EQ(t->frame.statusText, working);

  // ShowFinished changes the marker in the frame state but does not redraw row 25; the ShowStatus
  // that follows brings it to the bar.
  ShowFinished(*t, 21);
  ShowStatus(*t, kPausedExit);
  EXPECT_EQ(t->screen.CharAt(25, 2), 2);
  EXPECT_EQ(t->screen.RowBytes(25, 50, 80), kPausedExit);
}

TEST(ShowStatus, TooLongATextKeepsItsEnd) {
  TestConsole t = MakeTestConsole();
  const std::string text = "Working on " + std::string(70, 'D') + ".CSF ... Hit <esc> to Abort ";
  ShowStatus(*t, text);
  EXPECT_EQ(t->screen.CharAt(25, 2), 1);
  // Columns 3 to 80 hold 78 characters. This text has 109, so its first 31 are dropped and the
  // marker in column 2 stays.
  EXPECT_EQ(t->screen.RowBytes(25, 3, 80), text.substr(text.size() - 78));
}

TEST(ShowPausedContinue, WaitsWithThePausedTextThenShowsWorkingAgain) {
  TestConsole t = MakeTestConsole();
  t.device->keys = {'x', 'z'};
  DrawScreenFrame(*t);
  ShowPausedContinue(*t);
  ASSERT_EQ(t.device->seenAtWait.size(), 1u);
  // The status text ends in a blank, yet the line break follows "Continue" directly, so the
  // device's copy of a row has its trailing blanks removed.
  EXPECT_NE(t.device->seenAtWait[0].find("Paused ... Hit any Key to Continue\n"), std::string::npos);
  EXPECT_EQ(t->screen.RowBytes(25, 50, 80), "Working ... Hit <esc> to Abort ");
  EXPECT_EQ(t.device->keys.size(), 1u);  // one key consumed, the next one waits

  ShowPausedExit(*t);
  // Unlike the pause before it, this one leaves its text standing after the key, as no work
  // follows.
  EXPECT_EQ(t->screen.RowBytes(25, 50, 80), kPausedExit);
  EXPECT_TRUE(t.device->keys.empty());
}

}  // namespace
}  // namespace console
