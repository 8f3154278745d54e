/*
 * Exercises the two ends of a console's life against a test device. Starting must set the palette
 * entries that the chosen frame calls for and leave the screen in colours 7 on 0. Ending must
 * capture the finished screen before blanking it and hand the terminal back once, while the exit
 * status is worked out afresh on each call.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include "console/frame.h"
#include "tests/testkit/test_console.h"

namespace console {
namespace {

using testkit::TestConsole;
using testkit::MakeTestConsole;
using testkit::TitledFrame;
using testkit::PausingKeysFrame;

TEST(StartConsole, SetsThePaletteAndClearsTheScreen) {
  TestConsole sizer = MakeTestConsole(TitledFrame());
  EXPECT_EQ(sizer->screen.Palette(6), 56);
  EXPECT_EQ(sizer->screen.Palette(9), 11);
  EXPECT_EQ(sizer->versionText, "3.5");
  EXPECT_EQ(sizer->screen.BackgroundAt(12, 40), 0);
  EXPECT_EQ(sizer->screen.ForegroundAt(12, 40), 7);

  TestConsole plotter = MakeTestConsole(PausingKeysFrame());
  EXPECT_EQ(plotter->screen.Palette(6), 56);
  // Entry 9 depends on the frame choices, while entry 6 is 56 for both frames.
  EXPECT_NE(plotter->screen.Palette(9), 11);
}

TEST(EndConsole, SnapshotsOnceThenClearsAndRestores) {
  TestConsole t = MakeTestConsole(TitledFrame(), AbandonFileErrors, /*batch=*/true);
  DrawBanner(*t, "DRAV Box and Path Expander");
  DrawScreenFrame(*t);
  ShowFinished(*t, 21);
  ShowPausedExit(*t);
  EXPECT_EQ(EndConsole(*t, 0), 0);
  // One snapshot at the exit pause, one before the screen is cleared.
  ASSERT_EQ(t.device->snapshots.size(), 2u);
  EXPECT_NE(t.device->snapshots[1].find("*** Finished ***"), std::string::npos);
  EXPECT_NE(t.device->snapshots[1].find("*** DRAV Box and Path Expander  Version 3.5 ***"), std::string::npos);
  EXPECT_EQ(t.device->restores, 1);
  for (int row : {1, 12, 25}) EXPECT_EQ(t->screen.RowText(row), "");
  EXPECT_EQ(t->screen.BackgroundAt(25, 80), 0);
  EXPECT_EQ(t->screen.ForegroundAt(25, 80), 7);

  // Ending again changes nothing but still reports the status.
  t->exitFailure = true;
  // A lost output raises status 0 to 1, but a status that is already nonzero, such as 2, is kept.
  EXPECT_EQ(EndConsole(*t, 0), 1);
  EXPECT_EQ(EndConsole(*t, 2), 2);
  EXPECT_EQ(t.device->snapshots.size(), 2u);
  EXPECT_EQ(t.device->restores, 1);
}

}  // namespace
}  // namespace console
