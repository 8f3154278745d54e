/*
 * Checks the message box, the pause after it, the clearing of the message area and the finish
 * line. Each test draws a frame first and compares the screen with it afterwards, often through a
 * saved empty panel row. The box is measured to the column, since its width follows the text. What
 * the operator saw during a pause is read from the device's copy, because the screen may already
 * be cleared when the call returns.
 */
#include <gtest/gtest.h>

#include "console/frame.h"
#include "tests/testkit/test_console.h"

namespace console {
namespace {

using testkit::TestConsole;
using testkit::MakeTestConsole;
using testkit::TitledFrame;
using testkit::SeparatedFrame;

// The box is six columns wider than its text: a blank, a border and a blank on each side. Sixteen
// characters centred on 38 start it at column 30, and 22 columns end at 51.
TEST(ShowBoxedMessage, SixteenCharactersFillColumns30To51OnThreeRows) {
  TestConsole t = MakeTestConsole(TitledFrame());
  DrawScreenFrame(*t);
  const std::string text = "Disk is Full ...";
  ASSERT_EQ(text.size(), 16u);
  ShowBoxedMessage(*t, text, 15, 4, 20);

  // The horizontal line spans the text and the blank on either side of it, hence 16 + 2.
  const std::string line(18, '\xC4');
  EXPECT_EQ(t->screen.RowBytes(20, 30, 51), " \xDA" + line + "\xBF ");
  EXPECT_EQ(t->screen.RowBytes(21, 30, 51), " \xB3 " + text + " \xB3 ");
  EXPECT_EQ(t->screen.RowBytes(22, 30, 51), " \xC0" + line + "\xD9 ");
  for (int row = 20; row <= 22; ++row) {
    for (int col = 30; col <= 51; ++col) {
      EXPECT_EQ(t->screen.ForegroundAt(row, col), 15) << row << "," << col;
      EXPECT_EQ(t->screen.BackgroundAt(row, col), 4) << row << "," << col;
    }
    // The panel around the box is untouched.
    EXPECT_EQ(t->screen.BackgroundAt(row, 29), 6);
    EXPECT_EQ(t->screen.BackgroundAt(row, 52), 6);
  }
  // Rows 19 and 23 lie just outside the box; both must still look like plain panel rows.
  EXPECT_EQ(t->screen.RowText(19), t->screen.RowText(23));
  EXPECT_EQ(t->frame.messageText, text);
}

// A text longer than the 80 columns can box (a long structure name in it)
// keeps its beginning and its end on the screen; the notice keeps it whole.
TEST(ShowBoxedMessage, ATextTooLongForTheScreenLosesItsMiddleThere) {
  const std::string name(60, 'N');
  struct Case {
    std::string text;
    // A text of 74 characters still fits whole. Longer ones keep 35 at the start and 36 at the end
    // around three dots. The second text has 100 characters: "Structure " and 25 of the name make
    // the 35, while 6 of the name and the 30 after it make the 36.
    std::string shown;
  } cases[] = {
      {std::string(74, 'x'), std::string(74, 'x')},
      {"Structure " + name + " Defined Twice ... First Kept!",
       "Structure " + name.substr(0, 25) + "..." + name.substr(0, 6) + " Defined Twice ... First Kept!"},
      {std::string(75, 'a') + "b", std::string(35, 'a') + "..." + std::string(35, 'a') + "b"},
  };
  for (const Case& c : cases) {
    TestConsole t = MakeTestConsole(TitledFrame());
    DrawScreenFrame(*t);
    ShowBoxedMessage(*t, c.text, 15, 4, 20);
    // Guards the table itself: an expected text of another length would not fill the 80 columns
    // compared below.
    ASSERT_EQ(c.shown.size(), 74u);
    EXPECT_EQ(t->screen.RowBytes(21, 1, 80), " \xB3 " + c.shown + " \xB3 ");
    EXPECT_EQ(t->screen.RowBytes(20, 1, 80), " \xDA" + std::string(76, '\xC4') + "\xBF ");
    // The frame state keeps the text uncut; only the screen gets the shortened one.
    EXPECT_EQ(t->frame.messageText, c.text);
  }
}

TEST(ShowMessageWithPause, SizerClearsItsMessagePanelWhenItGoesOn) {
  TestConsole t = MakeTestConsole(TitledFrame());
  DrawScreenFrame(*t);
  const std::string emptyRow = t->screen.RowText(21);
  ShowMessageWithPause(*t, "CELLA.BPV Missing!", 15, 4);
  ASSERT_EQ(t.device->seenAtWait.size(), 1u);
  EXPECT_NE(t.device->seenAtWait[0].find("CELLA.BPV Missing!"), std::string::npos);
  EXPECT_NE(t.device->seenAtWait[0].find("Paused ... Hit any Key to Continue"), std::string::npos);
  // The message was there during the wait and is gone on return, because the pause ends by showing
  // the working text, which clears the panel in this frame.
  for (int row = 20; row <= 22; ++row) EXPECT_EQ(t->screen.RowText(row), emptyRow);
  EXPECT_EQ(t->screen.RowBytes(25, 50, 80), "Working ... Hit <esc> to Abort ");
}

TEST(ShowMessageWithPause, OtherToolsLeaveTheClearingToTheCaller) {
  TestConsole t = MakeTestConsole(SeparatedFrame());
  DrawScreenFrame(*t);
  ShowMessageWithPause(*t, "Disk is Full!", 4, 7);
  // The box starts at this frame's message row, 18, so the text stands on row 19.
  EXPECT_NE(t->screen.RowText(19).find("Disk is Full!"), std::string::npos);
}

TEST(ClearMessageArea, RepaintsFromTheRowTo23Only) {
  TestConsole t = MakeTestConsole(TitledFrame());
  DrawScreenFrame(*t);
  // Row 10 serves as the pattern because none of the writes below touch it.
  const std::string emptyRow = t->screen.RowText(10);
  for (int row = 17; row <= 24; ++row) WriteAt(*t, row, 10, 15, 6, "xxxx");
  ClearMessageArea(*t, 19);
  EXPECT_NE(t->screen.RowText(17).find("xxxx"), std::string::npos);
  EXPECT_NE(t->screen.RowText(18).find("xxxx"), std::string::npos);
  for (int row = 19; row <= 23; ++row) EXPECT_EQ(t->screen.RowText(row), emptyRow) << row;
  // Row 24 lies below the panel, so the clearing stops before it, just as rows 17 and 18 above the
  // starting row keep their text.
  EXPECT_NE(t->screen.RowText(24).find("xxxx"), std::string::npos);
}

TEST(ShowFinished, WritesTheFinishLineAndSwitchesTheMarker) {
  TestConsole t = MakeTestConsole(TitledFrame());
  DrawScreenFrame(*t);
  ShowFinished(*t, 21);
  EXPECT_EQ(t->screen.RowBytes(21, 33, 48), "*** Finished ***");
  EXPECT_EQ(t->screen.ForegroundAt(21, 33), 10);
  EXPECT_EQ(t->screen.BackgroundAt(21, 48), 6);
  // Only the state is checked here, as the status bar takes up the new marker when it is next
  // drawn.
  EXPECT_EQ(t->frame.runMarker, 2);
}

}  // namespace
}  // namespace console
