#include <gtest/gtest.h>

#include "console/frame.h"
#include "console/prompts.h"
#include "tests/testkit/test_console.h"
#include "platform/key_codes.h"

namespace console {
namespace {

using testkit::TestConsole;
using testkit::MakeTestConsole;
using testkit::PausingKeysFrame;

TEST(PollKeys, ActsOnAtMostOneKeyAndOnlyEscAborts) {
  struct Case {
    const char* name;
    std::deque<int> pending;
    bool aborts;
    std::size_t left;
  };
  const Case cases[] = {
      {"nothing", {}, false, 0},
      {"letter", {'q'}, false, 0},
      {"extended key", {platform::kExtendedKey + 59}, false, 0},
      {"Esc", {platform::kKeyEscape}, true, 0},
      {"letter then Esc", {'q', platform::kKeyEscape}, false, 1},
  };
  for (const Case& k : cases) {
    TestConsole t = MakeTestConsole();
    t.device->keys = k.pending;
    PollKeys(*t);
    EXPECT_EQ(t->frame.abortRequested, k.aborts) << k.name;
    EXPECT_EQ(t.device->keys.size(), k.left) << k.name;
    EXPECT_EQ(t.device->waits, 0) << k.name;
    EXPECT_TRUE(t.device->delays.empty()) << k.name;
  }
}

TEST(WaitAnyKey, ReturnsAKeyPressedEarlierAtOnce) {
  TestConsole t = MakeTestConsole();
  t.device->keys = {platform::kExtendedKey + 72, 'a'};
  EXPECT_EQ(WaitAnyKey(*t), platform::kExtendedKey + 72);
  EXPECT_EQ(WaitAnyKey(*t), 'a');
  EXPECT_EQ(t.device->waits, 2);
}

TEST(PollKeys, PlotterBlankPausesUntilAKey) {
  TestConsole t = MakeTestConsole(PausingKeysFrame());
  DrawScreenFrame(*t);
  ShowWorking(*t);
  t.device->keys = {' ', 'k'};
  PollKeys(*t);
  ASSERT_EQ(t.device->seenAtWait.size(), 1u);
  EXPECT_NE(t.device->seenAtWait[0].find("Paused ... Hit any Key to Continue"), std::string::npos);
  EXPECT_TRUE(t.device->keys.empty());
  EXPECT_FALSE(t->frame.abortRequested);
  EXPECT_EQ(t->frame.statusText, "Working ... Hit <space> to Pause, <esc> to Abort ");
}

TEST(PollKeys, PlotterEscAsksForConfirmation) {
  struct Case { int answer; bool aborts; };
  for (const Case k : {Case{'y', true}, Case{'Y', true}, Case{'n', false}, Case{platform::kKeyEscape, false}}) {
    TestConsole t = MakeTestConsole(PausingKeysFrame());
    DrawScreenFrame(*t);
    const std::string emptyRow = t->screen.RowText(20);
    t.device->keys = {platform::kKeyEscape, k.answer};
    PollKeys(*t);
    EXPECT_EQ(t->frame.abortRequested, k.aborts) << k.answer;
    ASSERT_EQ(t.device->seenAtWait.size(), 1u);
    // The question sits at row 20, column 26, in yellow on the panel.
    const std::string question = "Aborting ... You Sure (y or n)";
    const platform::ScreenMemory& asked = t.device->screensAtWait[0];
    EXPECT_EQ(asked.RowBytes(20, 26, 55), question);
    EXPECT_EQ(asked.ForegroundAt(20, 26), 14);
    EXPECT_EQ(asked.BackgroundAt(20, 55), 6);
    for (int row = 18; row <= 23; ++row) EXPECT_EQ(t->screen.RowText(row), emptyRow) << row;
  }
}

TEST(PollKeys, PlotterEscWithoutAnOperatorAbortsAtOnce) {
  TestConsole t = MakeTestConsole(PausingKeysFrame(), AbandonFileErrors, /*batch=*/true);
  DrawScreenFrame(*t);
  t.device->keys = {platform::kKeyEscape};
  PollKeys(*t);
  EXPECT_TRUE(t->frame.abortRequested);
  EXPECT_EQ(t.device->waits, 0);
}

TEST(PollKeys, PlotterCtrlCAtTheConfirmationAborts) {
  TestConsole t = MakeTestConsole(PausingKeysFrame());
  DrawScreenFrame(*t);
  t.device->keys = {platform::kKeyEscape};  // the wait for the answer is cut short: no key
  t.device->lineInterrupted = true;
  PollKeys(*t);
  EXPECT_TRUE(t->frame.abortRequested);
  EXPECT_EQ(t.device->waits, 1);
}

// On a terminal the finished marker shows while the work goes on; a poll
// or a screen update once its quarter second is up puts the marker back,
// and nothing waits for it.
TEST(BlinkMarker, ShowsTheFinishedMarkerWithoutWaitingAndPutsItBackByTheClock) {
  TestConsole t = MakeTestConsole();
  DrawScreenFrame(*t);
  ShowWorking(*t);
  t.device->clock = 100;
  BlinkMarker(*t);
  EXPECT_TRUE(t.device->delays.empty());
  ASSERT_NE(t.device->lastScreen, nullptr);
  EXPECT_EQ(t.device->lastScreen->CharAt(25, 2), 2);  // shown at once
  EXPECT_EQ(t->screen.CursorRow(), 25);               // and left as the blink has always left it
  EXPECT_EQ(t->screen.CursorColumn(), 3);
  EXPECT_EQ(t->frame.runMarker, 1);
  // The tool writes on; its cursor and colours are its own.
  t->screen.SetColours(14, 6);
  t->screen.Locate(7, 9);
  t.device->clock = 100.2;
  PollKeys(*t);
  EXPECT_EQ(t->screen.CharAt(25, 2), 2);
  t.device->clock = 100.26;
  PollKeys(*t);
  EXPECT_EQ(t->screen.CharAt(25, 2), 1);
  EXPECT_EQ(t->screen.ForegroundAt(25, 2), 15);
  EXPECT_EQ(t->screen.BackgroundAt(25, 2), 1);
  EXPECT_EQ(t.device->lastScreen->CharAt(25, 2), 1);
  EXPECT_EQ(t->screen.RowBytes(25, 50, 80), "Working ... Hit <esc> to Abort ");
  EXPECT_EQ(t->screen.CursorRow(), 7);
  EXPECT_EQ(t->screen.CursorColumn(), 9);
  EXPECT_EQ(t->screen.Foreground(), 14);
  EXPECT_EQ(t->screen.Background(), 6);
  // Blinks faster than the eye come one by one: the working marker shows a
  // moment between two.
  t.device->clock = 100.3;
  BlinkMarker(*t);
  EXPECT_EQ(t->screen.CharAt(25, 2), 1);
  t.device->clock = 100.4;
  BlinkMarker(*t);
  EXPECT_EQ(t->screen.CharAt(25, 2), 2);
  EXPECT_TRUE(t.device->delays.empty());
}

TEST(BlinkMarker, EndsBeforeTheOperatorIsWaitedForAndNeverOverAStatusBarDrawnSince) {
  {
    TestConsole t = MakeTestConsole();
    DrawScreenFrame(*t);
    ShowWorking(*t);
    BlinkMarker(*t);
    ShowPausedContinue(*t);
    ASSERT_EQ(t.device->screensAtWait.size(), 1u);
    EXPECT_EQ(t.device->screensAtWait[0].CharAt(25, 2), 1);
  }
  {
    TestConsole t = MakeTestConsole();
    DrawScreenFrame(*t);
    ShowWorking(*t);
    t.device->lines = {"answer"};
    BlinkMarker(*t);
    t->screen.Locate(6, 10);
    EXPECT_EQ(ReadAnswerLine(*t), "answer");
    EXPECT_EQ(t->screen.CharAt(25, 2), 1);
  }
  {
    // The job ends during the blink: the finished marker stays.
    TestConsole t = MakeTestConsole();
    DrawScreenFrame(*t);
    ShowWorking(*t);
    BlinkMarker(*t);
    ShowFinished(*t, 20);
    ShowStatus(*t, kPausedExit);
    t.device->clock = 1;
    PollKeys(*t);
    EXPECT_EQ(t->screen.CharAt(25, 2), 2);
    // The screen cleared at the end gets no marker either.
    BlinkMarker(*t);
    t->screen.SetColours(7, 0);
    t->screen.Clear();
    t.device->clock = 2;
    Present(*t);
    EXPECT_EQ(t->screen.CharAt(25, 2), ' ');
  }
}

// Without an operator the blink is over before anything could show it.
TEST(BlinkMarker, InBatchModeIsBackAtOnce) {
  TestConsole t = MakeTestConsole({}, AbandonFileErrors, /*batch=*/true);
  DrawScreenFrame(*t);
  ShowWorking(*t);
  BlinkMarker(*t);
  EXPECT_EQ(t->screen.CharAt(25, 2), 1);
  EXPECT_EQ(t->screen.ForegroundAt(25, 2), 15);
  EXPECT_EQ(t->screen.BackgroundAt(25, 2), 1);
  EXPECT_EQ(t->frame.runMarker, 1);
  EXPECT_EQ(t->screen.RowBytes(25, 50, 80), "Working ... Hit <esc> to Abort ");
}

// Polls show what changed, but not more often than the eye can follow.
TEST(PollKeys, ShowsChangesAtMostFiftyTimesASecond) {
  TestConsole t = MakeTestConsole();
  DrawScreenFrame(*t);
  t.device->clock = 10;
  PollKeys(*t);
  const int shown = t.device->presents;
  WriteAt(*t, 6, 10, 15, 6, "one");
  t.device->clock = 10.01;
  PollKeys(*t);
  EXPECT_EQ(t.device->presents, shown);
  t.device->clock = 10.03;
  PollKeys(*t);
  EXPECT_EQ(t.device->presents, shown + 1);
  t.device->clock = 10.1;
  PollKeys(*t);  // nothing new
  EXPECT_EQ(t.device->presents, shown + 1);
}

}  // namespace
}  // namespace console
