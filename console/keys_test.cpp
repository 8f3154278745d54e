#include <gtest/gtest.h>

#include "console/frame.h"
#include "tests/testkit/test_console.h"
#include "platform/keys.h"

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

TEST(BlinkMarker, ShowsTheFinishedMarkerForAQuarterSecond) {
  TestConsole t = MakeTestConsole();
  DrawScreenFrame(*t);
  ShowWorking(*t);
  BlinkMarker(*t);
  ASSERT_EQ(t.device->delays.size(), 1u);
  EXPECT_DOUBLE_EQ(t.device->delays[0], 0.25);
  ASSERT_EQ(t.device->markerDuringDelay.size(), 1u);
  EXPECT_EQ(t.device->markerDuringDelay[0], 2);
  EXPECT_EQ(t->screen.CharAt(25, 2), 1);
  EXPECT_EQ(t->screen.ForegroundAt(25, 2), 15);
  EXPECT_EQ(t->screen.BackgroundAt(25, 2), 1);
  EXPECT_EQ(t->frame.runMarker, 1);
  EXPECT_EQ(t->screen.RowBytes(25, 50, 80), "Working ... Hit <esc> to Abort ");
}

}  // namespace
}  // namespace console
