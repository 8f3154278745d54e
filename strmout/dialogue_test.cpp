// The dialogue, the working screen and Esc, in process: a device that keeps
// the screen as it stood at every line read and every key waited for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "platform/screen_memory.h"
#include "strmout/dialogue.h"
#include "strmout/driver.h"
#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/stream_records.h"
#include "tests/testkit/temp_dir.h"
#include "tests/testkit/test_device.h"

namespace strmout {
namespace {

// What the device saw; it outlives the device, which the console owns and
// destroys at the end of the run.
struct Seen {
  // One copy of the whole screen for each line read, so the index is the place of the question in
  // the dialogue, counting from 0.
  std::vector<platform::ScreenMemory> atRead;
  std::vector<platform::ScreenMemory> atWait;
};

// The copies are taken before the call goes on to the base device, so an entry shows the question
// as it stood before its answer was handled. Keys and lines come from the base device's queues,
// which a test fills before the run.
class RecordingDevice : public testkit::TestDevice {
 public:
  std::optional<std::string> ReadLine(platform::ScreenMemory& screen) override {
    seen->atRead.push_back(screen);
    return TestDevice::ReadLine(screen);
  }
  int WaitKey(const platform::ScreenMemory& screen) override {
    seen->atWait.push_back(screen);
    return TestDevice::WaitKey(screen);
  }
  // The blink after each structure, shown without a wait: Esc is pressed
  // then, once.
  void Present(const platform::ScreenMemory& screen) override {
    // Character 2 at row 25, column 2 is taken as the sign that the marker is showing.
    const bool blinking = screen.CharAt(25, 2) == 2;
    // Only the change from no marker to marker counts, so a blink presented several times is one
    // blink. With escAfterBlinks at 1 the first blink brings it to 0 and queues Esc; from then on
    // the test for more than 0 fails, so Esc is queued once. A start value of 0 queues none.
    if (blinking && !blinkShown_ && escAfterBlinks > 0 && --escAfterBlinks == 0) keys.push_back(platform::kKeyEscape);
    blinkShown_ = blinking;
    TestDevice::Present(screen);
  }
  // Shared, so that the screens can still be read once the device is gone.
  std::shared_ptr<Seen> seen = std::make_shared<Seen>();
  int escAfterBlinks = 0;

 private:
  bool blinkShown_ = false;
};

// Runs the program in `dir` (its current directory) on a recording device.
struct InProcessRun {
  std::shared_ptr<Seen> device;
  int status = -1;
};

// The program looks for FORM.DBD in the current directory, so the process moves into `dir` for the
// run and back afterwards. The current directory belongs to the whole process: two such runs must
// not overlap in threads.
InProcessRun RunIn(const testkit::TempDir& dir, const std::vector<std::string>& lines, int escAfterBlinks = 0) {
  auto device = std::make_unique<RecordingDevice>();
  for (const auto& l : lines) device->lines.push_back(l);
  device->escAfterBlinks = escAfterBlinks;
  InProcessRun run;
  // Taken before the device is moved into RunStrmout; after that `device` is null.
  run.device = device->seen;
  char here[4096];
  // EXPECT rather than ASSERT here and below: a fatal assertion returns without a value, which a
  // function returning InProcessRun does not allow.
  EXPECT_NE(::getcwd(here, sizeof here), nullptr);
  EXPECT_EQ(::chdir(dir.path().c_str()), 0);
  run.status = RunStrmout({}, std::move(device));
  EXPECT_EQ(::chdir(here), 0);
  return run;
}

// Rows and columns count from 1 as on the screen, the string from 0: column 6 starts at offset 5.
std::string Text(const platform::ScreenMemory& s, int row, int column, std::size_t length) {
  return s.RowBytes(row).substr(static_cast<std::size_t>(column - 1), length);
}

// C has rank 2 because a reference is refused unless the placed cell ranks below the one placing
// it. The second line of `consts` is the DRAV units per scale unit, the third the unit's name;
// tests lean on the 4 when they work out positions.
testkit::FixtureDrawing Drawing(const std::string& consts = "3.10\r\n 4 \r\nUM\r\n") {
  testkit::FixtureDrawing d;
  d.consts = consts;
  testkit::FixtureCell a, b, c;
  a.name = "A";
  a.boxes = {{1, 0, 0, 4, 4}};
  b.name = "B";
  b.boxes = {{2, 0, 0, 8, 8}};
  c.name = "C";
  c.rank = 2;
  c.refs = {{"A", 0, false, 0, 0}, {"B", 0, false, 10, 0}};
  d.cells = {a, b, c};
  return d;
}

struct PromptAt {
  int row, column, colour;
  std::string text;
};

TEST(StrmoutDialogue, ScreensInOrderWithTheirPromptsColoursAndDefaults) {
  testkit::TempDir dir;
  Drawing().WriteTo(dir.path());
  // One answer for each prompt below, in the same order. The "n" to standard units brings up the
  // questions on unit name and CALMA units; "c" names a cell and the empty line after it ends the
  // list, hence two Cell prompts. A named cell also brings the question on lesser cells.
  const InProcessRun run =
      RunIn(dir, {"chip", "", "out", "n", "um", "", "", "5", "3", "c", "", "n", "n", "n"});
  EXPECT_EQ(run.status, 0);
  const std::vector<PromptAt> prompts = {
      {8, 6, 15, "Name of CALMA Drawing to be Made? "},
      {10, 6, 14, "\"Disk\\Path\" of DRAV Cell Collection ? "},
      {12, 6, 10, "\"Disk\\Path\\NAME\" of CSF File (Omit \".CSF\")? "},
      {9, 6, 10, "Use Standard CALMA Units of 1000/um for CADENCE (y or n) (y)? "},
      {11, 6, 10, "Physical Scale Unit Name (um or mil) (um)? "},
      {13, 6, 10, "Calma Units per Scale Unit ( 1000)? "},
      {15, 6, 10, "DRAV Units per Scale Unit ( 4)? "},
      {8, 6, 9, "DRAV layer to be relocated to CALMA layer 0 (<enter> for None)? "},
      {8, 6, 14, "Datatype to Use (<enter> for 0)? "},
      {11, 10, 11, "Cell ? "},
      {12, 10, 11, "Cell ? "},
      {8, 6, 14, "Convert Lesser Cells (y or n) (y)? "},
      {9, 6, 13, "Print Report on Line Printer (y or n) (n)? "},
      {14, 6, 9, "Pause for Messages (y or n) (y)? "},
  };
  // Fatal, since the loop indexes atRead by the prompts' positions.
  ASSERT_EQ(run.device->atRead.size(), prompts.size());
  for (std::size_t i = 0; i < prompts.size(); ++i) {
    SCOPED_TRACE(prompts[i].text);
    const platform::ScreenMemory& s = run.device->atRead[i];
    EXPECT_EQ(Text(s, prompts[i].row, prompts[i].column, prompts[i].text.size()), prompts[i].text);
    EXPECT_EQ(s.ForegroundAt(prompts[i].row, prompts[i].column), prompts[i].colour);
    EXPECT_EQ(s.BackgroundAt(prompts[i].row, prompts[i].column), 6);
  }
  const platform::ScreenMemory& first = run.device->atRead[0];
  EXPECT_EQ(Text(first, 5, 6, 15), "Configured for:");
  EXPECT_EQ(first.ForegroundAt(5, 6), 9);
  EXPECT_EQ(Text(first, 6, 6, 57), " 200 Boxes, 200 Paths, 2000 Vertices, 200 Cells, 5 Ranks ");
  const platform::ScreenMemory& units = run.device->atRead[3];
  const std::string scales = "The scales of each drawing system are determined from the number of";
  EXPECT_EQ(Text(units, 5, 6, scales.size()), scales);
  EXPECT_EQ(Text(run.device->atRead[9], 10, 10, 41), "Cells to Convert: (<enter> for All Cells)");
  EXPECT_EQ(Text(run.device->atRead[13], 11, 6, 70),
            "If are not printing a report, you can have the conversion pause so you");
}

TEST(StrmoutDialogue, StandardUnitsForADrawingInMilsSayHowTheyScale) {
  testkit::TempDir dir;
  Drawing("3.10\r\n 4 \r\nMIL\r\n").WriteTo(dir.path());
  const InProcessRun run = RunIn(dir, {"chip", "", "out", "", "", "", "", "", "n", "n"});
  EXPECT_EQ(run.status, 0);
  // The empty fourth answer takes standard units, so the two questions on unit name and CALMA
  // units are left out and entry 4 is already the DRAV units.
  const platform::ScreenMemory& s = run.device->atRead.at(4);
  const std::string line = "Standard Units: 25.4 um per mil, so 25400 CALMA Units per mil";
  EXPECT_EQ(Text(s, 11, 6, line.size()), line);
  EXPECT_EQ(s.ForegroundAt(11, 6), 11);
  EXPECT_EQ(Text(s, 13, 6, 32), "DRAV Units per Scale Unit ( 4)? ");
}

TEST(StrmoutDialogue, CellPromptsPageAtRow23AndNamesKeepTheirLast8Characters) {
  testkit::TempDir dir;
  Drawing().WriteTo(dir.path());
  // Seven answers come before the first Cell prompt, which is therefore entry 7.
  std::vector<std::string> lines = {"chip", "", "out", "", "", "", ""};
  for (int i = 0; i < 13; ++i) lines.push_back("x" + std::to_string(i));
  // Sixteen letters, cut by the cell name rule to IJKLMNOP.
  lines.push_back("abcdefghijklmnop");
  lines.push_back("");
  for (const char* rest : {"n", "n", "n"}) lines.push_back(rest);
  const InProcessRun run = RunIn(dir, lines);
  EXPECT_EQ(run.status, 1);  // the named cells are not in the drawing
  // 12 prompts fill rows 11 to 22; the 13th starts again at row 11 on a clean panel.
  const platform::ScreenMemory& thirteenth = run.device->atRead.at(7 + 12);
  EXPECT_EQ(Text(thirteenth, 11, 10, 7), "Cell ? ");
  // Row 12 held the second prompt of the first page; blanks there show that the panel was cleared
  // and not just written over.
  EXPECT_EQ(Text(thirteenth, 12, 4, 74), std::string(74, ' '));
  // No named cell is in the drawing: nothing is converted.
  const std::string csf = testkit::ReadBytes(dir / "OUT.CSF");
  for (const auto& r : testkit::SplitStreamRecords(csf)) EXPECT_NE(r.type, testkit::gds::STRNAME);
}

TEST(StrmoutDialogue, EscBetweenCellsFinishesTheStructureAndTheLibrary) {
  testkit::TempDir dir;
  Drawing().WriteTo(dir.path());
  // The marker blinks after a structure's last record is written, so Esc at the first blink finds
  // A complete and B not begun.
  const InProcessRun run = RunIn(dir, {"chip", "", "out", "", "", "", "", "", "n", "n"}, 1);
  EXPECT_EQ(run.status, 1);
  const std::string csf = testkit::ReadBytes(dir / "OUT.CSF");
  std::vector<std::string> names;
  const auto records = testkit::SplitStreamRecords(csf);
  for (const auto& r : records)
    if (r.type == testkit::gds::STRNAME) names.push_back(r.Text());
  EXPECT_EQ(names, std::vector<std::string>{"A"});
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().type, testkit::gds::ENDLIB);
  ASSERT_FALSE(run.device->atWait.empty());
  const platform::ScreenMemory& last = run.device->atWait.back();
  const std::string ending = "Aborted with " + std::to_string(csf.size()) + " bytes in CSF File!";
  // The ending is centred on column 41: with a three-digit size it has 35 characters, 35 / 2 is
  // 17, and it starts at column 24.
  const int column = 41 - static_cast<int>(ending.size()) / 2;
  EXPECT_EQ(Text(last, 16, column, ending.size()), ending);
  EXPECT_EQ(last.ForegroundAt(16, column), 14);
  EXPECT_EQ(last.BackgroundAt(16, column), 6);
  EXPECT_EQ(last.RowText(25).substr(last.RowText(25).size() - 30), "Paused ... Hit any Key to Exit");
}

TEST(StrmoutDialogue, WorkingScreenShowsCountersAndColouredMessages) {
  testkit::TempDir dir;
  testkit::FixtureDrawing d = Drawing();
  // Both x values are 2, so the box has no width. It is reported but still written and counted.
  d.cells[0].boxes.push_back({3, 2, 2, 2, 6});               // degenerate: light green
  // Width 0 makes this a boundary, not a path. It ends at (4, 4) and not at its start, so it is
  // reported as open and then closed in the file.
  d.cells[0].paths = {{4, 0, {{0, 0}, {4, 0}, {4, 4}}}};      // open: yellow
  d.WriteTo(dir.path());
  const InProcessRun run = RunIn(dir, {"chip", "", "out", "", "", "", "", "", "n", "y"});
  EXPECT_EQ(run.status, 0);
  // The pause after structure A, whose messages are on screen.
  const platform::ScreenMemory* paused = nullptr;
  // Only A gives messages, so the row 13 text picks out its pause from the closing one.
  for (const auto& s : run.device->atWait)
    if (s.RowText(7).find("A") != std::string::npos && s.RowText(13).find("Degenerate") != std::string::npos) paused = &s;
  ASSERT_NE(paused, nullptr);
  const platform::ScreenMemory& s = *paused;
  EXPECT_EQ(Text(s, 3, 36, 9), " Counter ");
  EXPECT_EQ(Text(s, 11, 36, 10), " Messages ");
  EXPECT_EQ(Text(s, 5, 6, 13), "Rank 1 Cells:");
  EXPECT_EQ(s.ForegroundAt(5, 6), 10);
  EXPECT_EQ(Text(s, 6, 10, 9), "Structure");
  EXPECT_EQ(Text(s, 6, 25, 10), "Boundaries");
  EXPECT_EQ(Text(s, 6, 45, 5), "Paths");
  EXPECT_EQ(Text(s, 6, 65, 5), "Srefs");
  EXPECT_EQ(Text(s, 7, 10, 1), "A");
  // Two boxes and the open boundary make 3. The blanks belong to the printed form of a number.
  EXPECT_EQ(Text(s, 7, 25, 3), " 3 ");
  // Row 9 holds the run's totals, equal to A's own counts because A is converted first.
  EXPECT_EQ(Text(s, 9, 25, 3), " 3 ");
  // Positions are shown in scale units: 2 DRAV units at 4 per unit give .5.
  EXPECT_EQ(Text(s, 13, 10, 37), "Degenerate Box at: X= .5 , Y= .5 , L=");
  EXPECT_EQ(s.ForegroundAt(13, 10), 10);
  // Boxes are converted before paths, so this message comes second; it gives the chain's first
  // point.
  EXPECT_EQ(Text(s, 14, 10, 34), "Open Boundary at: X= 0 , Y= 0 , L=");
  EXPECT_EQ(s.ForegroundAt(14, 10), 14);
  EXPECT_NE(s.RowText(25).find("Paused ... Hit any Key to Continue"), std::string::npos);
}

TEST(StrmoutDialogue, SingleAnswerRules) {
  EXPECT_EQ(LibraryNameFrom("inv"), "INV.DB");
  // The extension counts among the 8 characters kept: three of the eleven are dropped, and what is
  // left already ends in ".DB".
  EXPECT_EQ(LibraryNameFrom("LONGNAME.DB"), "GNAME.DB");
  EXPECT_EQ(CellNameFrom("abcdefghij"), "CDEFGHIJ");
  JobParameters job;
  job.standardUnits = false;
  job.unitName = "mil";
  job.calmaUnitsPerUnit = 1000;
  const UnitsValues mil = UnitsFor(job);
  EXPECT_DOUBLE_EQ(mil.userUnits, 0.001);
  // A mil is 2.54e-5 metres; divided among 1000 CALMA units that gives 2.54e-8.
  EXPECT_DOUBLE_EQ(mil.metres, 2.54e-8);
}

}  // namespace
}  // namespace strmout
