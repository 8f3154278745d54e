// The built program run as a script would run it, in a fresh drawing
// directory, with the .BPV bytes checked against files encoded from the rules.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/install_paths.h"
#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_dir.h"

namespace {

using testkit::FixtureBox;
using testkit::FixtureCell;
using testkit::FixtureDrawing;
using testkit::FixturePath;
using Points = std::vector<std::pair<int, int>>;

const std::string kSizer = DRAV_TOOL_PATH;
const Points kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
const Points kOpen = {{0, 0}, {10, 0}, {10, 10}};
const Points kL = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}, {0, 0}};

struct Ran {
  testkit::RunResult result;
  std::vector<std::vector<std::string>> shots;
  const std::vector<std::string>& Last() const { return shots.back(); }
  // Row r (1-based) of the screen at the first wait before the exit.
  std::string Row(std::size_t shot, int r) const { return shots.at(shot).at(static_cast<std::size_t>(r - 1)); }
};

Ran RunSizer(const testkit::TempDir& dir, const std::vector<std::string>& args,
             testkit::RunOptions options = {}) {
  options.cwd = dir.path();
  options.env["SOURCE_DATE_EPOCH"] = "0";
  Ran ran;
  ran.result = testkit::RunProgram(kSizer, args, options);
  ran.shots = testkit::SplitSnapshots(ran.result.out);
  return ran;
}

// A panel row as a snapshot shows it: shaded borders, texts at their columns.
std::string PanelRow(const std::vector<std::pair<int, std::string>>& texts) {
  std::string row(80, ' ');
  for (int i : {0, 1, 2, 77, 78, 79}) row[static_cast<std::size_t>(i)] = '\x01';
  for (const auto& [column, text] : texts) row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  std::string out;
  for (char ch : row) out += ch == '\x01' ? std::string("\u2591") : std::string(1, ch);
  return out;
}

std::string Framed(const std::string& text) { return "\u2502 " + text + " \u2502"; }

// Cell A: a box and a path and two outlines on layer 5, a box on layer 6.
FixtureCell CellA() {
  FixtureCell c;
  c.name = "A";
  c.boxes = {{5, 0, 0, 10, 5}, {6, 0, 0, 10, 5}};
  c.paths = {{5, 10, {{0, 0}, {50, 0}}}, {5, 0, kSquare}, {5, 0, kOpen}, {6, 0, kSquare}};
  return c;
}
FixtureCell CellB() {
  FixtureCell c;
  c.name = "B";
  c.boxes = {{5, 100, 100, 120, 130}};
  c.paths = {{5, 0, kL}, {5, -10, {{0, 0}, {0, 40}}}};
  return c;
}
FixtureCell CellC() {
  FixtureCell c;
  c.name = "C";
  c.boxes = {{7, 0, 0, 1, 1}};
  return c;
}

// The cells sized by 2 units (0.5 um at 4 units per um), worked out by hand.
FixtureCell GrownA() {
  FixtureCell c = CellA();
  c.boxes[0] = {5, -2, -2, 12, 7};
  c.paths[0].width = 14;
  c.paths[1].points = {{-2, -2}, {12, -2}, {12, 12}, {-2, 12}, {-2, -2}};
  return c;
}
FixtureCell GrownB() {
  FixtureCell c = CellB();
  c.boxes[0] = {5, 98, 98, 122, 132};
  c.paths[0].points = {{-2, -2}, {22, -2}, {22, 12}, {12, 12}, {12, 22}, {-2, 22}, {-2, -2}};
  c.paths[1].width = -14;
  return c;
}

FixtureDrawing Drawing(std::vector<FixtureCell> cells) {
  FixtureDrawing d;
  d.cells = std::move(cells);
  return d;
}

std::string Bpv(const testkit::TempDir& dir, const std::string& cell) {
  return testkit::ReadBytes(dir / (cell + ".BPV"));
}

// Also for words after ".", which the tool does not take.
TEST(SizerRun, HelpScreenForFewerThanThreeWords) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"5", "2"}, {"5", "2", ".", "X"}}) {
    testkit::TempDir dir;  // no drawing at all: nothing is read
    const Ran ran = RunSizer(dir, args);
    EXPECT_EQ(ran.result.exitStatus, 2);
    ASSERT_GE(ran.shots.size(), 1u);
    const auto& s = ran.shots[0];
    EXPECT_EQ(s[0], "                 *** DRAV Box and Path Expander  Version 3.5 ***");
    EXPECT_EQ(s[1], "");
    EXPECT_EQ(s[2], "");
    EXPECT_EQ(s[3], "  This utility program expands or compresses the boundaries of boxes,");
    EXPECT_EQ(s[11], "  or the entire drawing may be processed by entering \".\" as the third");
    EXPECT_EQ(s[18], "        sizer layer distance .      (note space before dot)");
    EXPECT_EQ(s[20], "        sizer layer distance cellname1 cellname2 ...cellnameN   N<=10");
    EXPECT_EQ(s[22], "  The distance is in physical units and should be negative to compress.");
    EXPECT_EQ(s[24], "Paused ... Hit any key to Exit");
    EXPECT_EQ(testkit::ListFolder(dir.path()), "");
  }
}

// Every check before the cell loop ends the run with its message and
// touches no cell.
TEST(SizerRun, StartChecksEndTheRunWithTheirMessage) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> removed;
    std::string message;
  };
  const Case cases[] = {
      {{"5", "2", "."}, {"FORM.DBD"}, "FORM.DBD Missing!"},
      {{"0", "2", "."}, {}, "Incorrect Layer!"},
      {{"33", "2", "."}, {}, "Incorrect Layer!"},
      {{"ABC", "2", "."}, {}, "Incorrect Layer!"},
      {{"99999999999", "2", "."}, {}, "Incorrect Layer!"},   // beyond any 16-bit layer
      {{"0", "2", "."}, {"FORM.DBD"}, "FORM.DBD Missing!"},  // FORM.DBD is read first
      {{"0", "2", "."}, {"CELLS.DBD"}, "Incorrect Layer!"},  // the layer before the catalogue
      {{"5", "2", "."}, {"CELLS.DBD"}, "CELLS.DBD Incorrect or Missing!"},
      {{"5", "2", "."}, {"CONSTS.DBD"}, "CONSTS.DBD Missing!"},
      {{"5", "1E39", "."}, {}, "Incorrect Distance!"},      // beyond single precision
      {{"5", "10000", "A"}, {}, "Incorrect Distance!"},     // 40000 units: beyond 16 bits
      // Not a number as a whole, or rounding to 0 drawing units: read as
      // 0 it would change nothing and still report boxes and paths expanded.
      {{"5", "ABC", "."}, {}, "Incorrect Distance!"},
      {{"5", "0,5", "."}, {}, "Incorrect Distance!"},
      {{"5", "0.5MM", "A"}, {}, "Incorrect Distance!"},
      {{"5", "0.1", "A"}, {}, "Incorrect Distance!"},       // 0.4 units
      {{"5", "0", "."}, {}, "Incorrect Distance!"},
      {{"5", "ABC", "."}, {"CELLS.DBD"}, "Incorrect Distance!"},  // before the catalogue
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.message);
    testkit::TempDir dir;
    Drawing({CellA(), CellB()}).WriteTo(dir.path());
    for (const std::string& f : c.removed) std::remove((dir / f).c_str());
    const Ran ran = RunSizer(dir, c.args);
    EXPECT_EQ(ran.result.exitStatus, 1);
    ASSERT_GE(ran.shots.size(), 1u);
    EXPECT_NE(ran.Row(0, 21).find(Framed(c.message)), std::string::npos) << ran.Row(0, 21);
    EXPECT_NE(ran.Row(0, 25).find("Paused ... Hit any Key to Exit"), std::string::npos);
    EXPECT_EQ(Bpv(dir, "A"), testkit::EncodeBpv(CellA()));
    EXPECT_EQ(Bpv(dir, "B"), testkit::EncodeBpv(CellB()));
    // A missing drawing file is followed by the template to copy.
    std::string hint;
    if (c.message == "FORM.DBD Missing!" || c.message == "CONSTS.DBD Missing!") {
      hint = "sizer: to start a new drawing, copy " + platform::TemplatePath(c.removed[0]) +
             " into the current directory\n";
    }
    EXPECT_EQ(ran.result.err, "sizer: " + c.message + "\nsizer: no cell expanded in ., 1 warning\n" + hint);
  }
}

// Only ten cells can be named: the first ten are done as asked, the others
// named in a message and left alone, and the run fails.
TEST(SizerRun, NamesPastTheTenthAreNamedNotProcessed) {
  testkit::TempDir dir;
  std::vector<FixtureCell> cells;
  std::vector<std::string> args = {"5", ".5"};
  for (int i = 1; i <= 12; ++i) {
    FixtureCell c = CellA();
    c.name = "C" + std::to_string(i);
    cells.push_back(c);
    args.push_back(c.name);
  }
  Drawing(cells).WriteTo(dir.path());
  const Ran ran = RunSizer(dir, args);
  EXPECT_EQ(ran.result.exitStatus, 1);
  for (int i = 1; i <= 12; ++i) {
    SCOPED_TRACE(i);
    FixtureCell expected = i <= 10 ? GrownA() : CellA();
    expected.name = "C" + std::to_string(i);
    EXPECT_EQ(Bpv(dir, expected.name), testkit::EncodeBpv(expected));
  }
  const std::string message = "C11 C12 not Processed ... Only 10 Cells can be Named!";
  ASSERT_EQ(ran.shots.size(), 3u);
  EXPECT_NE(ran.Row(0, 21).find(Framed(message)), std::string::npos) << ran.Row(0, 21);
  EXPECT_EQ(ran.Row(1, 21), PanelRow({{33, "*** Finished ***"}}));
  EXPECT_EQ(ran.result.err, "sizer: " + message +
                                "\nsizer: 10 cells expanded on layer 5 by .5 UM in .: 10 boxes and 20 paths "
                                "changed, some cells asked for left out, 1 warning\n");
}

// On a long list the panel shows what fits; standard error every name.
TEST(SizerRun, ALongListOfNamesPastTheTenthIsCutOnTheScreenOnly) {
  testkit::TempDir dir;
  Drawing({CellA()}).WriteTo(dir.path());
  std::vector<std::string> args = {"5", ".5"};
  std::string names;
  for (int i = 1; i <= 20; ++i) {
    args.push_back("LONGNAME" + std::to_string(i));
    if (i > 10) names += (names.empty() ? "" : " ") + args.back();
  }
  const Ran ran = RunSizer(dir, args);
  EXPECT_EQ(ran.result.exitStatus, 1);
  const std::string shown = "LONGNAME11 LONGNAME12 ... not Processed ... Only 10 Cells can be Named!";
  EXPECT_NE(ran.Row(0, 21).find(Framed(shown)), std::string::npos) << ran.Row(0, 21);
  EXPECT_EQ(ran.result.err.rfind("sizer: " + shown + " (" + names + ")\n", 0), 0u) << ran.result.err;
}

TEST(SizerRun, HelpAndVersionArePlainTextWithoutAScreen) {
  testkit::TempDir dir;
  const Ran help = RunSizer(dir, {"--help"});
  EXPECT_EQ(help.result.exitStatus, 0);
  EXPECT_EQ(help.result.out.rfind("Usage: sizer LAYER DISTANCE .", 0), 0u) << help.result.out;
  EXPECT_NE(help.result.out.find("Exit status:"), std::string::npos);
  EXPECT_EQ(help.result.out.find("***"), std::string::npos);
  EXPECT_EQ(help.result.err, "");
  const Ran version = RunSizer(dir, {"--version"});
  EXPECT_EQ(version.result.exitStatus, 0);
  EXPECT_EQ(version.result.out, "sizer (DRAV utilities) 3.5\n");
  EXPECT_EQ(testkit::ListFolder(dir.path()), "");
}

TEST(SizerRun, WholeDrawing) {
  testkit::TempDir dir;
  Drawing({CellA(), CellB(), CellC()}).WriteTo(dir.path());
  const std::string catalogue = testkit::ReadBytes(dir / "CELLS.DBD");
  const Ran ran = RunSizer(dir, {"5", ".5", "."});
  EXPECT_EQ(ran.result.exitStatus, 0) << ran.result.err;
  EXPECT_EQ(Bpv(dir, "A"), testkit::EncodeBpv(GrownA()));
  EXPECT_EQ(Bpv(dir, "B"), testkit::EncodeBpv(GrownB()));
  EXPECT_EQ(Bpv(dir, "C"), testkit::EncodeBpv(CellC()));
  EXPECT_EQ(testkit::ReadBytes(dir / "CELLS.DBD"), catalogue);  // never written

  // One snapshot at the wait before the exit, one as the screen is cleared.
  ASSERT_EQ(ran.shots.size(), 2u);
  EXPECT_EQ(ran.Row(0, 6), PanelRow({{20, "Expanding Layer 5 by  .5 UM in Cell C"}}));
  EXPECT_EQ(ran.Row(0, 11), PanelRow({{40, "Cell      Total"}}));
  // The last cell's counts, and the totals over A (1, 2, 1), B (1, 2, 0), C.
  EXPECT_EQ(ran.Row(0, 13), PanelRow({{20, "Boxes Expanded:"}, {40, " 0 "}, {50, " 2 "}}));
  EXPECT_EQ(ran.Row(0, 14), PanelRow({{20, "Paths Expanded:"}, {40, " 0 "}, {50, " 4 "}}));
  EXPECT_EQ(ran.Row(0, 15), PanelRow({{20, "Paths Unchanged:"}, {40, " 0 "}, {50, " 1 "}}));
  EXPECT_EQ(ran.Row(0, 21), PanelRow({{33, "*** Finished ***"}}));
  EXPECT_EQ(ran.Row(0, 25), " \u263b" + std::string(47, ' ') + "Paused ... Hit any Key to Exit");
  EXPECT_EQ(ran.result.err, "sizer: 3 cells expanded on layer 5 by .5 UM in .: 2 boxes and 4 paths changed, 0 warnings\n");
}

TEST(SizerRun, ShrinkByANegativeDistance) {
  testkit::TempDir dir;
  Drawing({CellA()}).WriteTo(dir.path());
  const Ran ran = RunSizer(dir, {"5", "-0.5", "."});
  EXPECT_EQ(ran.result.exitStatus, 0);
  FixtureCell shrunk = CellA();
  shrunk.boxes[0] = {5, 2, 2, 8, 3};
  shrunk.paths[0].width = 6;
  shrunk.paths[1].points = {{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}};
  EXPECT_EQ(Bpv(dir, "A"), testkit::EncodeBpv(shrunk));
  EXPECT_EQ(ran.Row(0, 6), PanelRow({{20, "Expanding Layer 5 by -.5 UM in Cell A"}}));
}

TEST(SizerRun, NamedCellsInTheOrderGiven) {
  testkit::TempDir dir;
  Drawing({CellA(), CellB(), CellC()}).WriteTo(dir.path());
  // Lower case matches the catalogue; B twice is sized twice; NOPE is reported.
  const Ran ran = RunSizer(dir, {"5", ".25", "b", "NOPE", "B"});
  EXPECT_EQ(ran.result.exitStatus, 1);  // a cell was skipped
  FixtureCell twice = CellB();
  twice.boxes[0] = {5, 98, 98, 122, 132};
  twice.paths[0].points = {{-2, -2}, {22, -2}, {22, 12}, {12, 12}, {12, 22}, {-2, 22}, {-2, -2}};
  twice.paths[1].width = -14;
  EXPECT_EQ(Bpv(dir, "B"), testkit::EncodeBpv(twice));
  EXPECT_EQ(Bpv(dir, "A"), testkit::EncodeBpv(CellA()));
  ASSERT_EQ(ran.shots.size(), 3u);
  EXPECT_NE(ran.Row(0, 21).find(Framed("NOPE Missing from CELLS.DBD!")), std::string::npos);
  EXPECT_NE(ran.Row(0, 25).find("Paused ... Hit any Key to Continue"), std::string::npos);
  EXPECT_EQ(ran.Row(1, 14), PanelRow({{20, "Paths Expanded:"}, {40, " 2 "}, {50, " 4 "}}));
  EXPECT_EQ(ran.Row(1, 21), PanelRow({{33, "*** Finished ***"}}));
}

TEST(SizerRun, MissingOrEmptyBpvIsReportedAndLeftAsItWas) {
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty" : "absent");
    testkit::TempDir dir;
    Drawing({CellC(), CellA()}).WriteTo(dir.path());
    std::remove((dir / "C.BPV").c_str());
    if (empty) testkit::WriteBytes(dir / "C.BPV", "");
    const Ran ran = RunSizer(dir, {"5", ".5", "."});
    EXPECT_EQ(ran.result.exitStatus, 1);
    EXPECT_EQ(testkit::Exists(dir / "C.BPV"), empty);
    EXPECT_EQ(testkit::ReadBytes(dir / "C.BPV"), "");
    ASSERT_EQ(ran.shots.size(), 3u);
    EXPECT_NE(ran.Row(0, 21).find(Framed("C.BPV Missing!")), std::string::npos);
    EXPECT_EQ(Bpv(dir, "A"), testkit::EncodeBpv(GrownA()));  // the run went on
  }
}

// A cell that cannot be read whole, holds more than FORM.DBD allows or would
// get an invalid record is left byte for byte as it was; the next is sized.
TEST(SizerRun, CellsThatCannotBeSizedSafelyAreLeftAsTheyWere) {
  struct Case {
    std::string name;
    std::string distance;
    FixtureCell cell;
    std::string form;      // empty: the default
    std::size_t cutTo;     // nonzero: the .BPV is cut to this many bytes
    std::string message;
  };
  FixtureCell wide;
  wide.name = "W";
  wide.boxes = {{5, 0, 0, 10, 10}, {5, 0, 0, 10, 4}};
  FixtureCell thin;
  thin.name = "W";
  thin.paths = {{5, 0, kSquare}, {5, 4, {{0, 0}, {9, 0}}}};
  FixtureCell edge;
  edge.name = "W";
  edge.paths = {{5, 0, {{0, 0}, {32766, 0}, {32766, 10}, {0, 10}, {0, 0}}}};
  FixtureCell many;
  many.name = "W";
  many.boxes = {{5, 0, 0, 1, 1}, {5, 0, 0, 1, 1}, {5, 0, 0, 1, 1}};
  const Case cases[] = {
      {"BoxCorners", "-.5", wide, "", 0, "W Not Changed: Box 2 Corners Would Meet or Cross!"},
      {"WidthVanishes", "-.5", thin, "", 0, "W Not Changed: Path 2 Width Would Reach 0 or Change Sign!"},
      {"OutOfRange", ".5", edge, "", 0, "W Not Changed: Polygon 1 Would Leave the 16-Bit Range!"},
      {"TooManyBoxes", ".5", many, "RANK=5\r\nBOX=2\r\nPATH=20\r\nVTX=20\r\nCELL=20\r\n", 0,
       "W.BPV Exceeds FORM.DBD BOX=2 ... Cell Skipped!"},
      {"CutShort", ".5", wide, "", 100, "W.BPV Could not be Read ... Cell Skipped!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDir dir;
    FixtureDrawing d = Drawing({c.cell, CellA()});
    if (!c.form.empty()) d.form = c.form;
    d.WriteTo(dir.path());
    if (c.cutTo) testkit::WriteBytes(dir / "W.BPV", testkit::EncodeBpv(c.cell).substr(0, c.cutTo));
    const std::string before = Bpv(dir, "W");
    const std::string folder = testkit::ListFolder(dir.path());
    const Ran ran = RunSizer(dir, {"5", c.distance, "."});
    EXPECT_EQ(ran.result.exitStatus, 1) << ran.result.err;
    EXPECT_EQ(Bpv(dir, "W"), before);
    EXPECT_EQ(testkit::ListFolder(dir.path()), folder);
    ASSERT_EQ(ran.shots.size(), 3u);
    EXPECT_NE(ran.Row(0, 21).find(Framed(c.message)), std::string::npos) << ran.Row(0, 21);
    EXPECT_NE(Bpv(dir, "A"), testkit::EncodeBpv(CellA()));  // the next cell was sized
    // The refused cell is not counted in the totals.
    EXPECT_EQ(ran.Row(1, 13), PanelRow({{20, "Boxes Expanded:"}, {40, " 1 "}, {50, " 1 "}}));
  }
}

TEST(SizerRun, FullDiskKeepsTheOldBpvWhole) {
  testkit::TempDir dir;
  FixtureCell big = CellA();
  big.name = "BIG";
  for (int i = 0; i < 60; ++i) big.boxes.push_back({5, i, i, i + 10, i + 10});
  Drawing({big, CellC()}).WriteTo(dir.path());
  const std::string before = Bpv(dir, "BIG");
  const std::string folder = testkit::ListFolder(dir.path());
  testkit::RunOptions options;
  options.fileSizeLimit = 1000;  // the new file cannot be written whole
  ASSERT_GT(before.size(), 1000u);
  const Ran ran = RunSizer(dir, {"5", ".5", "."}, options);
  EXPECT_EQ(ran.result.exitStatus, 1) << ran.result.err;
  EXPECT_EQ(Bpv(dir, "BIG"), before);
  EXPECT_EQ(testkit::ListFolder(dir.path()), folder);  // no temporary file left
  ASSERT_EQ(ran.shots.size(), 3u);
  EXPECT_NE(ran.Row(0, 21).find(Framed("BIG.BPV Not Rewritten ... Disk is Full!")), std::string::npos)
      << ran.Row(0, 21);
}

TEST(SizerRun, EmptyCatalogueFinishesAtOnce) {
  testkit::TempDir dir;
  Drawing({}).WriteTo(dir.path());
  const Ran ran = RunSizer(dir, {"5", "2", "."});
  EXPECT_EQ(ran.result.exitStatus, 0);
  ASSERT_EQ(ran.shots.size(), 2u);
  EXPECT_EQ(ran.Row(0, 21), PanelRow({{33, "*** Finished ***"}}));
  EXPECT_EQ(ran.Row(0, 13), PanelRow({{20, "Boxes Expanded:"}}));
}

// SIGINT arrives as Esc at the next poll between cells. When it lands
// depends on the scheduler, so the test holds for every landing: the cells
// before it are rewritten whole, the ones after it untouched.
TEST(SizerRun, InterruptBetweenCellsStopsTheLoop) {
  testkit::TempDir dir;
  std::vector<FixtureCell> cells;
  std::vector<std::string> args = {"5", ".5"};
  for (int i = 1; i <= 10; ++i) {
    FixtureCell c = CellA();
    c.name = "C" + std::to_string(i);
    for (int k = 0; k < 150; ++k) c.boxes.push_back({5, k, 0, k + 10, 10});
    if (i != 2) cells.push_back(c);  // C2 is missing from the catalogue: a pause
    args.push_back(c.name);
  }
  Drawing(cells).WriteTo(dir.path());
  std::vector<std::string> before, after;
  for (const FixtureCell& c : cells) {
    before.push_back(testkit::EncodeBpv(c));
    FixtureCell grown = c;
    for (FixtureBox& b : grown.boxes)
      if (b.layer == 5) b = {5, b.x1 - 2, b.y1 - 2, b.x2 + 2, b.y2 + 2};
    grown.paths = GrownA().paths;
    after.push_back(testkit::EncodeBpv(grown));
  }
  testkit::RunOptions options;
  options.signalToSend = SIGINT;
  options.signalAfterOutput = "C2 Missing from CELLS.DBD!";
  const Ran ran = RunSizer(dir, args, options);
  EXPECT_EQ(ran.result.exitStatus, 1);
  EXPECT_EQ(ran.result.signal, 0);
  bool stopped = false;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE(cells[i].name);
    const std::string now = Bpv(dir, cells[i].name);
    if (i == 0) {
      EXPECT_EQ(now, after[i]);  // done before the pause that let the signal go
    } else if (!stopped && now == after[i]) {
      continue;
    } else {
      stopped = true;
      EXPECT_EQ(now, before[i]);
    }
  }
  EXPECT_EQ(ran.Last()[20], PanelRow({{33, "*** Finished ***"}}));
  EXPECT_NE(ran.Last()[24].find("Paused ... Hit any Key to Exit"), std::string::npos);
}

// A .BPV that is a link is read, but never written through: the file it
// names keeps its bytes, the message names the cell's file, and the run
// fails; the other cells are still sized.
TEST(SizerRun, ALinkedBpvIsNeverWrittenThrough) {
  testkit::TempDir dir;
  Drawing({CellC(), CellA()}).WriteTo(dir.path());
  const std::string outside = dir / "OUTSIDE.BPV";
  std::rename((dir / "C.BPV").c_str(), outside.c_str());
  const std::string before = testkit::ReadBytes(outside);
  ASSERT_EQ(::symlink("OUTSIDE.BPV", (dir / "C.BPV").c_str()), 0);
  const Ran ran = RunSizer(dir, {"7", ".5", "."});
  EXPECT_EQ(ran.result.exitStatus, 1);
  EXPECT_EQ(testkit::ReadBytes(outside), before);
  ASSERT_FALSE(ran.shots.empty());
  EXPECT_NE(ran.Row(0, 21).find("C.BPV Not Rewritten ... Link or Not a Regular File!"), std::string::npos)
      << ran.result.out;
  EXPECT_EQ(Bpv(dir, "A"), testkit::EncodeBpv(CellA()));  // nothing on layer 7 in A
}

// While another program holds the drawing, sizer changes nothing.
TEST(SizerRun, ADrawingInUseIsLeftAlone) {
  testkit::TempDir dir;
  Drawing({CellA()}).WriteTo(dir.path());
  const std::string before = Bpv(dir, "A");
  const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_SH), 0);
  const Ran ran = RunSizer(dir, {"5", ".5", "."});
  ::close(fd);
  EXPECT_EQ(ran.result.exitStatus, 1);
  EXPECT_EQ(Bpv(dir, "A"), before);
  EXPECT_NE(ran.result.out.find("Drawing is in Use by Another Program!"), std::string::npos) << ran.result.out;
}

}  // namespace

namespace {

// The log is written first at the wait before the exit, when every cell is
// already done: standard error says the log was lost and the run failed,
// and does not claim an abort the summary contradicts.
TEST(SizerRun, ALogLostAfterTheJobSaysSoWithoutClaimingAnAbort) {
  testkit::TempDir dir;
  Drawing({CellA()}).WriteTo(dir.path());
  testkit::RunOptions options;
  options.stdoutPath = "/dev/full";
  const Ran ran = RunSizer(dir, {"5", ".5", "."}, options);
  EXPECT_EQ(ran.result.exitStatus, 1);
  EXPECT_EQ(Bpv(dir, "A"), testkit::EncodeBpv(GrownA()));
  EXPECT_EQ(ran.result.err,
            "sizer: the screen log on standard output could not be written (No space left on device)\n"
            "sizer: 1 cell expanded on layer 5 by .5 UM in .: 1 boxes and 2 paths changed, 0 warnings\n");
}

// Plain help is read on an 80-column terminal: no line wraps there.
TEST(SizerRun, PlainHelpFitsAnEightyColumnTerminal) {
  testkit::TempDir dir;
  const Ran help = RunSizer(dir, {"--help"});
  std::size_t start = 0;
  for (std::size_t end; (end = help.result.out.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << help.result.out.substr(start, end - start);
  }
}

}  // namespace
