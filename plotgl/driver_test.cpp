/*
 * Runs the plotter program against a scripted console and compares its screens, plot files and
 * exit status with fixed text. DriverFixture lays a one-cell drawing and a configuration into a
 * temporary directory; its Run then feeds answers and key presses to RunPlotgl and keeps the
 * device, whose recorded screens the tests read afterwards. Smaller tests call the command-line
 * parser, the status panel and the trap table without a whole run.
 */
#include "plotgl/driver.h"

#include <gtest/gtest.h>

#include "platform/command_tail.h"
#include "platform/key_codes.h"
#include "plotgl/command_line.h"
#include "plotgl/plot_config.h"
#include "plotgl/plotgl_test_support.h"
#include "plotgl/status_panel.h"
#include "plotgl/trap_table.h"
#include "console/error_trap.h"
#include "platform/run_time_error.h"
#include "tests/testkit/drawing_fixture.h"

namespace plotgl {
namespace {

// The number of words picks the form: none asks for everything, one names a cell, four give a
// window; two, three or five are unusable and leave the cell name empty. Words that are no numbers
// still make a window, with 0 in their place.
TEST(CommandLine, FormsBySeparators) {
  struct Case {
    const char* tail;
    RunMode mode;
    const char* cell;
    float x, y, width;
  } cases[] = {
      {"", RunMode::kInteractive, "", 0, 0, 0},
      {"   ", RunMode::kInteractive, "", 0, 0, 0},
      {"CELLA", RunMode::kCellOnly, "CELLA", 0, 0, 0},
      {" CELLA ", RunMode::kCellOnly, "CELLA", 0, 0, 0},
      {"CELLA 100 50 400", RunMode::kCellWindow, "CELLA", 100, 50, 400},
      {"CELLA   -1.5  2E1 .5", RunMode::kCellWindow, "CELLA", -1.5f, 20, 0.5f},
      {"CELLA X Y Z", RunMode::kCellWindow, "CELLA", 0, 0, 0},
      {"CELLA 100", RunMode::kUnusable, "", 0, 0, 0},
      {"CELLA 1 2", RunMode::kUnusable, "", 0, 0, 0},
      {"CELLA 1 2 3 4", RunMode::kUnusable, "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const PlotCommand p = ParsePlotCommand(platform::SplitWords(c.tail));
    EXPECT_EQ(p.runMode, c.mode) << '"' << c.tail << '"';
    EXPECT_EQ(p.cellName, c.cell) << c.tail;
    EXPECT_FLOAT_EQ(p.x, c.x) << c.tail;
    EXPECT_FLOAT_EQ(p.y, c.y) << c.tail;
    EXPECT_FLOAT_EQ(p.width, c.width) << c.tail;
  }
  // x and y are the centre and the height is 0.7 of the width: 100 -/+ 200 gives -100 to 300, and
  // 0.7 x 400 = 280 gives 50 -/+ 140, so -90 to 190.
  const Extent e = WindowExtent(ParsePlotCommand({"CELLA", "100", "50", "400"}));
  EXPECT_FLOAT_EQ(e.xmin, -100);
  EXPECT_FLOAT_EQ(e.xmax, 300);
  EXPECT_FLOAT_EQ(e.ymin, -90);
  EXPECT_FLOAT_EQ(e.ymax, 190);
}

TEST(CommandLine, WindowCellNamesThatCanNeverBeCells) {
  for (const char* name :
       {"", "B", "P", "CON", "AUX", "PRN", "NUL", "con", "Nul", "COM1", "lpt9", "CLOCK$", "NINECHARS"}) {
    EXPECT_FALSE(IsAcceptableWindowCellName(name, 3)) << name;
  }
  // The same name passes at 254 and fails at 255, so the second argument alone can refuse it.
  EXPECT_TRUE(IsAcceptableWindowCellName("CELLA", 254));
  EXPECT_FALSE(IsAcceptableWindowCellName("CELLA", 255));
}

// RunPlotgl works in the current directory, so the constructor writes the drawing and the
// configuration before a test can call Run. PLOT_1 is the title the configuration question offers,
// so an empty answer picks this one.
struct DriverFixture {
  DriverFixture() {
    testkit::FixtureDrawing d;
    d.consts = "3.50\r\n 1 \r\nmil\r\nrbgm\r\n";
    testkit::FixtureCell a;
    a.name = "CELLA";
    a.outline = {0, 0, 1000, 500};
    a.boxes = {{1, 0, 0, 100, 50}, {2, 10, 10, 20, 20}};
    d.cells = {a};
    d.WriteTo(here.dir.path());
    PlotConfig file;
    file.outputKind = "F";
    file.layerLine[2] = "3";
    file.layerFill[2] = "H";
    testkit::WriteBytes(here.dir / "PLOT_1.PCF", FormatPlotConfig(file));
  }
  int Run(const std::string& tail, std::vector<std::string> lines, std::vector<int> keys = {}) {
    // The program gets only a forwarding wrapper to own; the device stays with the fixture, so the
    // screens behind `seen` outlive RunPlotgl. Another Run replaces the device and its recordings.
    device = std::make_unique<QuestionDevice>();
    device->lines.assign(lines.begin(), lines.end());
    device->keys.assign(keys.begin(), keys.end());
    seen = device.get();
    return RunPlotgl(platform::SplitWords(tail), std::make_unique<ForwardingDevice>(*device));
  }
  InTempDir here;
  std::unique_ptr<QuestionDevice> device;
  QuestionDevice* seen = nullptr;
};

TEST(Driver, TheInteractiveQuestionsInTheirOrderAndPlaces) {
  DriverFixture f;
  EXPECT_EQ(f.Run("", {"", "cella", "", "", "", "", "y"}), 0);
  const std::vector<AskedQuestion> cases = {
      {0, 5, 15, "Configure  (y or n) (n)? "},
      {1, 5, 15, "Cellname "},
      {2, 5, 15, "Configuration File (PLOT_1)? "},
      {3, 7, 15, "PATH\\NAME of File (<enter> only for Cellname, omit .PGL) "},
      {4, 13, 10, "New Scale? "},
      {5, 15, 10, "Rotate 90 deg. (y or n) (n)? "},
  };
  // ASSERT ends the test on a wrong count, since asked[4] and asked[6] below would otherwise read
  // past the end.
  ASSERT_EQ(f.seen->asked.size(), 7u);
  ExpectQuestions(*f.seen, cases);
  // The cell is 1000 by 500 units and the paper area 9.5 by 7. Counting 1000 units as 1, the
  // upright limits are 9.5 / 1 and 7 / 0.5 = 14, so 9.5 fits; turned they are 7 / 1 and 9.5 / 0.5
  // = 19, so 7 fits.
  const platform::ScreenMemory& scales = f.seen->asked[4];
  EXPECT_EQ(scales.RowBytes(9, 6, 19), "Maximum Scale:");
  EXPECT_EQ(scales.RowBytes(10, 6, 20), "  Normal= 9.5 X");
  EXPECT_EQ(scales.RowBytes(11, 6, 19), "  Rotated= 7 X");
  EXPECT_EQ(scales.ForegroundAt(10, 8), 11);
  const platform::ScreenMemory& ready = f.seen->asked[6];
  EXPECT_EQ(ready.RowBytes(20, 23, 59), "Plotter or Disk Ready? (y or n) (n)? ");
  EXPECT_EQ(ready.ForegroundAt(20, 23), 14);
  EXPECT_EQ(ready.RowBytes(3, 35, 46), " Plot Setup ");
}

TEST(Driver, TheStatusPanelDuringAndAfterThePlot) {
  DriverFixture f;
  EXPECT_EQ(f.Run("CELLA", {"", "", "y"}), 0);
  ASSERT_FALSE(f.seen->screensAtWait.empty());
  const platform::ScreenMemory& end = f.seen->screensAtWait.back();
  EXPECT_EQ(end.RowBytes(3, 30, 51), " Plotting Information ");
  EXPECT_EQ(end.RowBytes(6, 11, 30), "Config Title: PLOT_1");
  EXPECT_EQ(end.RowBytes(6, 48, 58), "Cell: CELLA");
  EXPECT_EQ(end.RowBytes(8, 11, 21), "Paper Area:");
  EXPECT_EQ(end.RowBytes(8, 48, 77), "Layer: 0 ( 0   )              ");
  EXPECT_EQ(end.RowBytes(9, 11, 22), "L= .5, B= .5");
  EXPECT_EQ(end.RowBytes(10, 11, 23), "R= 10, T= 7.5");
  EXPECT_EQ(end.RowBytes(10, 48, 58), "Scale: 9.5X");
  EXPECT_EQ(end.RowBytes(12, 48, 67), "Plot File: CELLA.PGL");
  // The plotted extent takes the shape of the paper, not of the cell: 1000 x 7 / 9.5 = 736.8 high,
  // centred on 250, is -118.4 to 618.4. The panel shows -119 and 618, both rounded down.
  EXPECT_EQ(end.RowBytes(13, 11, 25), "L= 0, B=-119   ");
  EXPECT_EQ(end.RowBytes(14, 11, 25), "R= 1000, T= 618");
  EXPECT_EQ(end.RowBytes(14, 48, 61), "Bytes in File:");
  EXPECT_EQ(end.ForegroundAt(8, 48), 10);
  EXPECT_EQ(end.ForegroundAt(10, 48), 12);
  EXPECT_EQ(end.RowBytes(20, 33, 48), "*** Finished ***");
  EXPECT_EQ(end.RowBytes(25, 50, 80), "Paused ... Hit any Key to Exit ");
}

TEST(Driver, EscAndYesDuringThePlotEndItAsAborted) {
  DriverFixture f;
  // A blank pauses first; then Esc, "n" goes on; then Esc, "y" aborts.
  EXPECT_EQ(f.Run("CELLA", {"", "", "y"}, {' ', 'x', platform::kKeyEscape, 'n', platform::kKeyEscape, 'y'}), 1);
  const std::string plot = testkit::ReadBytes(f.here.dir / "CELLA.PGL");
  // An aborted plot still gets its closing commands, so hp2xx can read what was written. No
  // CELLA.PGL existed before this run, and the partial plot is kept under that name.
  EXPECT_TRUE(plot.ends_with("\r\n\x1b.K\r\nLT;\r\nSP0;\r\n")) << plot;
  EXPECT_TRUE(plot.starts_with("IN;\r\n"));
  ExpectHp2xxReads(f.here.dir, "CELLA.PGL");
  const platform::ScreenMemory& paused = f.seen->screensAtWait.at(0);
  EXPECT_EQ(paused.RowBytes(25, 46, 80), "Paused ... Hit any Key to Continue ");
  const platform::ScreenMemory& confirm = f.seen->screensAtWait.at(1);
  EXPECT_EQ(confirm.RowBytes(20, 26, 55), "Aborting ... You Sure (y or n)");
}

// An aborted plot over a plot file of that name leaves the old file as it
// was, and says so; no temporary stays behind.
TEST(Driver, AnAbortedPlotNeverReplacesAWholeOne) {
  DriverFixture f;
  testkit::WriteBytes(f.here.dir / "CELLA.PGL", "the plot before\r\n");
  EXPECT_EQ(f.Run("CELLA", {"", "", "y"}, {platform::kKeyEscape, 'y'}), 1);
  EXPECT_EQ(testkit::ReadBytes(f.here.dir / "CELLA.PGL"), "the plot before\r\n");
  EXPECT_EQ(testkit::ListFolder(f.here.dir.path()), "CELLA.BPV CELLA.PGL CELLS.DBD CONSTS.DBD FORM.DBD PLOT_1.PCF");
  bool said = false;
  for (const platform::ScreenMemory& s : f.seen->screensAtWait) {
    for (int row = 19; row <= 23; ++row) {
      // The message may stand on any of these rows and on any screen that waited for a key; the
      // test fixes its text, not its place.
      said = said || s.RowText(row).find("CELLA.PGL Kept ... Aborted Plot not Written!") != std::string::npos;
    }
  }
  EXPECT_TRUE(said);
}

TEST(StatusPanel, TheLayerLineAndThePortLines) {
  PlotterConsole t = MakePlotterConsole({});
  PlotglRun run;
  run.console = t.console.get();
  run.link.console = t.console.get();
  run.config.layerLine[2] = "3";
  run.config.layerFill[2] = "H";
  run.currentLayer = 2;
  run.link.protocolName = "Xon/Xoff";
  // The field starts as sending so that the test can see drawing the panel put it back to idle,
  // both on the screen and in the run.
  run.link.field = LinkField::kSending;
  DrawStatusPanel(run);
  const platform::ScreenMemory& s = t->screen;
  EXPECT_EQ(s.RowBytes(8, 48, 77), "Layer: 2 ( 2 3 H )            ");
  EXPECT_EQ(s.RowBytes(12, 48, 77), "Protocol: Xon/Xoff            ");
  EXPECT_EQ(s.RowBytes(14, 48, 77), "Status:  Idle                 ");
  EXPECT_EQ(s.ForegroundAt(14, 57), 15);
  EXPECT_EQ(s.BackgroundAt(14, 57), 6);
  EXPECT_EQ(run.link.field, LinkField::kIdle);
}


TEST(TrapTable, FileAndDeviceErrorsAbandonTheStepQuietlyOthersEndTheProgram) {
  // Each of these codes makes RunStep return false and set `failed`, without waiting for a key or
  // requesting an abort. `after` stays false because the throw leaves the step at once.
  for (const int code : {50, 53, 57, 61, 62, 64, 68, 70, 76, 255}) {
    testkit::TestConsole t = testkit::MakeTestConsole(PlotglFrameChoices(), PlotglTrapTable());
    bool failed = false;
    bool after = false;
    EXPECT_FALSE(console::RunStep(*t, failed, 0, [&] {
      platform::ThrowRunTimeError(code);
      after = true;
    })) << code;
    EXPECT_TRUE(failed) << code;
    EXPECT_FALSE(after) << code;
    EXPECT_EQ(t.device->waits, 0) << code;
    EXPECT_FALSE(t->frame.abortRequested) << code;
  }
  // These codes are not absorbed by RunStep: the error leaves the body before its return of 0, and
  // RunProgram gives status 3 instead.
  for (const int code : {6, 7, 9, 49}) {
    testkit::TestConsole t = testkit::MakeTestConsole(PlotglFrameChoices(), PlotglTrapTable());
    const int status = console::RunProgram(*t, [&] {
      console::RunStep(*t, 0, [&] { platform::ThrowRunTimeError(code); });
      return 0;
    });
    EXPECT_EQ(status, 3) << code;
  }
}

}  // namespace
}  // namespace plotgl
