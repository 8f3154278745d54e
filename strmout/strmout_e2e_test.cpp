// The built program run as a script runs it: answers on standard input, a
// drawing built from the file rules, the stream file checked byte for byte
// against records encoded from the format rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/signal_at_question.h"
#include "tests/testkit/stream_records.h"
#include "strmout/strmout_test_support.h"
#include "tests/testkit/temp_dir.h"

namespace {

using namespace strmout_test;
using testkit::FixtureBox;
using testkit::FixtureCell;
using testkit::FixtureDrawing;
using testkit::FixturePath;
using testkit::FixtureRef;
using testkit::StreamRecord;
using testkit::NoDataRec;
namespace gds = testkit::gds;
using Points = std::vector<std::pair<long, long>>;

// The path comes from a macro set when the test is compiled, so the tests run the program built
// beside them and do not look one up by name at run time.
const std::string kStrmout = DRAV_TOOL_PATH;

// The answers say which file the program writes, and `csf` says which one is read back into the
// result. Nothing ties the two together: a test that types another stream name must pass the
// resulting name here too, as "lib/out" goes with "lib/OUT.CSF".
Ran Export(const testkit::TempDir& dir, const Answers& answers, testkit::RunOptions options = {},
        const std::string& csf = "OUT.CSF") {
  return RunStrmout(kStrmout, dir, answers.Text(), std::move(options), csf);
}

// A box is its layer and two corners; a path is its layer, width and points. The three paths cover
// the three ways a path is written: width 0 and closed becomes a boundary, a positive width
// becomes a path of type 0, and a negative width becomes a path of type 2 with the width made
// positive. InvStructure spells out the same elements, so the two must change together.
FixtureCell Inv() {
  FixtureCell c;
  c.name = "INV";
  c.boxes = {{1, 0, 0, 10, 5}, {5, -3, 2, 4, 8}};
  c.paths = {{2, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},  // closed triangle
             {3, 4, {{0, 0}, {0, 20}}},                    // flush ends
             {4, -10, {{0, 0}, {8, 0}, {8, 8}}}};          // extended ends
  return c;
}

// The number after the name is the orientation code. The four references cover codes 0, 6, 1 and
// 5, the last with the fixture's flag set, and TopStructure holds the element expected for each in
// the same order. Rank 2 puts this cell after INV, which it places.
FixtureCell Top() {
  FixtureCell c;
  c.name = "TOP";
  c.rank = 2;
  c.boxes = {{7, 0, 0, 100, 50}};
  c.refs = {{"INV", 0, false, 0, 0}, {"INV", 6, false, 20, -5}, {"INV", 1, false, 10, 10}, {"INV", 5, true, -4, 3}};
  return c;
}

FixtureDrawing TwoCells() {
  FixtureDrawing d;
  d.cells = {Top(), Inv()};  // catalogue order is not rank order
  return d;
}

// The structure expected for Inv() at `s` CALMA units to the DRAV unit: boxes first, then paths,
// in the order of the fixture. At s = 250 the box of 10 by 5 becomes 2500 by 1250 and the width
// -10 becomes 2500. The layer equal to `relocated` turns into 0; the default of 0 therefore
// changes nothing.
std::string InvStructure(long s, int datatype = 0, int relocated = 0) {
  const auto layer = [&](int l) { return l == relocated ? 0 : l; };
  return StructureStart("INV") + Boundary(layer(1), datatype, BoxPoints({1, 0, 0, 10, 5}, s)) +
         Boundary(layer(5), datatype, BoxPoints({5, -3, 2, 4, 8}, s)) +
         Boundary(layer(2), datatype, {{0, 0}, {10 * s, 0}, {10 * s, 10 * s}, {0, 0}}) +
         PathElement(layer(3), datatype, 0, 4 * s, {{0, 0}, {0, 20 * s}}) +
         PathElement(layer(4), datatype, 2, 10 * s, {{0, 0}, {8 * s, 0}, {8 * s, 8 * s}}) + NoDataRec(gds::ENDSTR);
}

// Codes of 4 and up give the flag true, and the remainder counts quarter turns: 6 is 4 + 2, so
// true at 180 degrees, and 5 is 4 + 1, so true at 90. Codes 0 and 1 give false at 0 and 90.
// Positions are scaled by `s`, angles are not.
std::string TopStructure(long s, int datatype = 0) {
  return StructureStart("TOP") + Boundary(7, datatype, BoxPoints({7, 0, 0, 100, 50}, s)) +
         Reference("INV", false, 0, 0, 0) + Reference("INV", true, 180, 20 * s, -5 * s) +
         Reference("INV", false, 90, 10 * s, 10 * s) + Reference("INV", true, 90, -4 * s, 3 * s) +
         NoDataRec(gds::ENDSTR);
}

// Gives the text of the first record of the type. The fallback "(none)" makes a missing record
// fail the comparison with a readable value.
std::string TextRecAt(const Ran& ran, int type) {
  for (const StreamRecord& r : ran.records)
    if (r.type == type) return r.Text();
  return "(none)";
}

// Names come in file order with duplicates kept, so one comparison checks which structures were
// written, their order, and that none was written twice.
std::vector<std::string> StructureNames(const Ran& ran) {
  std::vector<std::string> names;
  for (const StreamRecord& r : ran.records)
    if (r.type == gds::STRNAME) names.push_back(r.Text());
  return names;
}

// The XY records of the file, as lists of values.
std::vector<std::vector<std::int64_t>> XyRecords(const Ran& ran) {
  std::vector<std::vector<std::int64_t>> out;
  for (const StreamRecord& r : ran.records) {
    if (r.type != gds::XY) continue;
    std::vector<std::int64_t> v;
    // A coordinate takes four bytes, with x and y in turn, so n points give 2n values: a box,
    // closed by repeating its first corner, gives 10.
    for (std::size_t i = 0; i < r.payload.size() / 4; ++i) v.push_back(r.Int32(i));
    out.push_back(v);
  }
  return out;
}

// A snapshot line with one character per column (the shade characters are
// three bytes of UTF-8 each).
std::string Columns(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // The shade character takes three bytes but one column. The two extra bytes are skipped here
    // and the third by the loop's own step; without this, the columns after a shade would be
    // counted too far right.
    if (line.compare(i, 3, "\u2591") == 0) {
      out += '#';
      i += 2;
    } else {
      out += line[i];
    }
  }
  // Padding to 80 lets callers take a substr at a fixed column even when the snapshot line is
  // shorter; past the end of a string, substr would throw.
  out.resize(80, ' ');
  return out;
}

bool Has(const std::string& haystack, const std::string& needle) { return haystack.find(needle) != std::string::npos; }

// The reference run: the other tests change one thing about this drawing or its answers, so a
// failure here is the first to look into.
TEST(StrmoutRun, WholeDrawingIsWrittenRankByRankByteForByte) {
  testkit::TempDir dir;
  TwoCells().WriteTo(dir.path());
  const Ran ran = Export(dir, Answers{});
  EXPECT_EQ(ran.result.exitStatus, 0) << ran.result.err;
  // TOP comes first in the catalogue, yet INV is expected first because its rank is lower, so a
  // reader meets a structure before the references to it. The scale is 1000 CALMA units over the
  // drawing's 4 DRAV units per micrometre, which is 250.
  const std::string expected = LibraryEnd(LibraryStart("CHIP.DB") + InvStructure(250) + TopStructure(250));
  EXPECT_EQ(ran.csf.size(), expected.size());
  // Compared inside EXPECT_TRUE, so a mismatch does not print the two binary strings; the size
  // check above gives the first hint of what differs.
  EXPECT_TRUE(ran.csf == expected);
  ASSERT_FALSE(ran.shots.empty());
  EXPECT_TRUE(Has(ran.Last().at(15), "*** Finished with " + std::to_string(expected.size()) + " bytes in CSF File ***"))
      << ran.Last().at(15);
  // Counters of the last structure and the run's totals stay on the last screen.
  EXPECT_EQ(Columns(ran.Last().at(6)).substr(9, 60),
            "TOP             1                   0                   4   ");
  // The totals are INV and TOP together: boundaries 3 + 1, where INV's third is the closed path of
  // width 0, paths 2 + 0, and references 0 + 4.
  EXPECT_EQ(Columns(ran.Last().at(8)).substr(9, 60),
            "Totals:         4                   2                   4   ");

  // The same drawing written again at the same time gives the same bytes.
  const Ran again = Export(dir, Answers{});
  EXPECT_TRUE(again.csf == ran.csf);
  // Listing the whole folder also shows that neither run left a temporary file behind.
  EXPECT_EQ(testkit::ListFolder(dir.path()), "CELLS.DBD CONSTS.DBD FORM.DBD INV.BPV OUT.CSF TOP.BPV TOP.CEL");
}

TEST(StrmoutRun, LibraryNameAndPathForms) {
  struct Case { std::string typed, libraryName; };
  // The typed name is put in capitals and gets .DB unless it has it already. Of a longer name the
  // last eight characters stay: "abcdefghijkl" has twelve, so the first four go and EFGHIJKL is
  // left. An empty answer is accepted and leaves the extension alone.
  const Case cases[] = {{"chip", "CHIP.DB"}, {"abc.db", "ABC.DB"}, {"abcdefghijkl", "EFGHIJKL.DB"}, {"", ".DB"}};
  testkit::TempDir dir;
  FixtureDrawing d = TwoCells();
  d.WriteTo(dir.path());
  // The drawing itself in a folder typed without its backslash.
  testkit::TempDir sub;
  std::filesystem::create_directories(dir / "lib");
  d.WriteTo(dir / "lib");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Answers a;
    a.name = c.typed;
    a.path = "lib";
    // The stream name takes a folder as typed, while the file name is put in capitals and given
    // its extension: lib/out is written as lib/OUT.CSF.
    a.stream = "lib/out";
    const Ran ran = Export(dir, a, {}, "lib/OUT.CSF");
    EXPECT_EQ(ran.result.exitStatus, 0) << ran.result.err;
    EXPECT_EQ(TextRecAt(ran, gds::LIBNAME), c.libraryName);
  }
}

TEST(StrmoutRun, UnitsScreenSetsScaleAndUnits) {
  struct Case {
    const char* name;
    std::string consts;
    // Typed in order at the units screen. An empty first answer takes the standard units, and the
    // next one is then the DRAV units per unit, where empty keeps the number in CONSTS.DBD. After
    // "n" come the physical unit, the CALMA units and the DRAV units. A refused set starts over at
    // the first question, so those cases hold two sets of four.
    std::vector<std::string> units;
    std::int64_t x3;  // the DRAV coordinate 3 as written
    // The two reals of the UNITS record: one CALMA unit in user units, which is 1 over the CALMA
    // units per unit, and in metres. For 1000 to the mil that is 1 / 1000 = 0.001 and 2.54e-5 /
    // 1000 = 2.54e-8.
    double userUnits, metres;
    std::string shown;
  };
  // The written coordinate is 3 times the CALMA units over the DRAV units: 3 * 1000 / 4 = 750, 3 *
  // 1000 / 2 = 1500 and 3 * 500 / 2 = 750. For the drawing in mils under standard units the factor
  // 25.4 comes in: 3 * 1000 * 25.4 / 4 = 19050. A refused set must leave no trace, so those cases
  // expect the same 750 as the first.
  const Case cases[] = {
      {"standard, 4 per um", "3.10\r\n 4 \r\nUM\r\n", {"", ""}, 750, 0.001, 1e-9, ""},
      {"standard, 2 per um typed", "3.10\r\n 4 \r\nUM\r\n", {"", "2"}, 1500, 0.001, 1e-9, ""},
      {"mil, 1000 per mil", "3.10\r\n 4 \r\nUM\r\n", {"n", "mil", "1000", ""}, 750, 0.001, 2.54e-8, ""},
      {"UM typed, 500 per um, 2 per um", "3.10\r\n 4 \r\nMIL\r\n", {"n", "UM", "500", "2"}, 750, 0.002, 2e-9, ""},
      {"mm refused, then um", "3.10\r\n 4 \r\nUM\r\n", {"n", "mm", "1000", "", "n", "um", "1000", ""}, 750, 0.001,
       1e-9, "Unknown Physical Units!"},
      {"0 DRAV units refused", "3.10\r\n 4 \r\nUM\r\n", {"n", "um", "1000", "0", "n", "um", "1000", "4"}, 750, 0.001,
       1e-9, "Units per Scale Unit Must be Above 0!"},
      // Beyond the 32-bit real: every point would land at the origin.
      {"1E40 DRAV units refused", "3.10\r\n 4 \r\nUM\r\n", {"n", "um", "1000", "1E40", "n", "um", "1000", "4"}, 750,
       0.001, 1e-9, "Overflow"},
      {"1E40 CALMA units refused", "3.10\r\n 4 \r\nUM\r\n", {"n", "um", "1E40", "4", "n", "um", "1000", "4"}, 750,
       0.001, 1e-9, "Overflow"},
      // Standard units for a drawing in mils: 25.4 um per mil keeps UNITS true.
      {"standard, drawing in mils", "3.10\r\n 4 \r\nMIL\r\n", {"", ""}, 19050, 0.001, 1e-9, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDir dir;
    FixtureDrawing d;
    d.consts = c.consts;
    FixtureCell cell;
    cell.name = "A";
    cell.boxes = {{1, 3, 3, 4, 4}};
    d.cells = {cell};
    d.WriteTo(dir.path());
    Answers a;
    a.units = c.units;
    const Ran ran = Export(dir, a);
    EXPECT_EQ(ran.result.exitStatus, 0) << ran.result.err;
    const auto xy = XyRecords(ran);
    // An assertion that stops the test, because the next line indexes the first record.
    ASSERT_EQ(xy.size(), 1u);
    EXPECT_EQ(xy[0][0], c.x3);
    // Without this flag a file with no UNITS record would pass, since the checks in the loop would
    // not run at all.
    bool sawUnits = false;
    for (const StreamRecord& r : ran.records) {
      if (r.type != gds::UNITS) continue;
      sawUnits = true;
      // The tolerance is relative, about the precision of a double. A fixed one large enough for
      // 0.001 would say nothing about values near 1e-9.
      EXPECT_NEAR(r.Real8(0), c.userUnits, c.userUnits * 1e-15);
      EXPECT_NEAR(r.Real8(1), c.metres, c.metres * 1e-15);
    }
    EXPECT_TRUE(sawUnits);
    if (!c.shown.empty()) {
      EXPECT_TRUE(Has(ran.Screens(), c.shown)) << ran.Screens();
    }
  }
}

TEST(StrmoutRun, UnitsScreenAskedAgainAfterInputEndedEndsTheRun) {
  testkit::TempDir dir;
  TwoCells().WriteTo(dir.path());
  // The input is written out by hand because it has to stop early. It covers the name, path,
  // stream name and one refused set of units; the screen then starts over, finds no more input,
  // and the run ends with the open question named on standard error.
  const Ran ran = RunStrmout(kStrmout, dir, "chip\n\nOUT\nn\nmm\n1000\n4\n");
  EXPECT_EQ(ran.result.exitStatus, 1);
  EXPECT_TRUE(Has(ran.Screens(), "Unknown Physical Units!"));
  EXPECT_TRUE(Has(ran.result.err, "Use Standard CALMA Units")) << ran.result.err;
  EXPECT_FALSE(testkit::Exists(dir / "OUT.CSF"));
}

TEST(StrmoutRun, RelocatedLayerAndDatatype) {
  testkit::TempDir dir;
  TwoCells().WriteTo(dir.path());
  Answers a;
  // One answer may hold two lines: the first is refused and the second meets the same question
  // asked again, so the answers after it stay in step.
  a.layer = "70000\n5";  // beyond 16 bits: "Overflow", and asked again
  a.datatype = "7";
  const Ran ran = Export(dir, a);
  EXPECT_EQ(ran.result.exitStatus, 0) << ran.result.err;
  EXPECT_TRUE(Has(ran.result.err, "strmout: Overflow\n")) << ran.result.err;
  // Relocating layer 5 moves INV's second box to layer 0 and leaves the others, TOP's layer 7
  // included, where they are. The datatype 7 goes on boundaries and paths alike.
  const std::string expected =
      LibraryEnd(LibraryStart("CHIP.DB") + InvStructure(250, 7, 5) + TopStructure(250, 7));
  EXPECT_TRUE(ran.csf == expected);
}

TEST(StrmoutRun, GeometryChecksShowTheirMessagesAndKeepTheElements) {
  testkit::TempDir dir;
  FixtureDrawing d;
  d.consts = "3.10\r\n 2 \r\nUM\r\n";  // messages show physical units: half the DRAV values
  FixtureCell c;
  c.name = "CHECKS";
  c.boxes = {{3, 4, 6, 4, 10}};  // x1 = x2
  // The points zigzag between y = 0 and y = 1, so no two neighbours coincide, and the width is not
  // 0, so the path need not be closed. The count of 250 is then the one thing to warn about.
  FixturePath longPath{2, 2, {}};
  for (int i = 0; i < 250; ++i) longPath.points.push_back({i, i % 2});
  c.paths = {
      {1, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},          // open, 4 points
      {1, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},  // closed square: no message
      {1, 2, {{2, 2}, {4, 4}, {2, 2}}},                      // 1 and 3 coincide: the last takes no part
      {1, 2, {{6, 8}, {6, 8}, {20, 8}}},                     // 1 and 2 coincide
      longPath,
      {4, 2, {{-3, 5}}},  // a single point
  };
  d.cells = {c};
  d.WriteTo(dir.path());
  Answers a;
  a.pause = "y";
  const Ran ran = Export(dir, a);
  EXPECT_EQ(ran.result.exitStatus, 0) << ran.result.err;
  // The messages in order, each on its own row from row 13, column 10.
  std::vector<std::string> rows;
  // Takes the rows from the first pause that shows this cell. If no such screen exists `rows`
  // stays empty, and the size assertion below ends the test before it is indexed.
  for (const auto& shot : ran.shots) {
    if (!Has(shot.at(24), "Paused ... Hit any Key to Continue") || !Has(shot.at(6), "CHECKS")) continue;
    for (int r = 13; r <= 22; ++r) rows.push_back(Columns(shot.at(static_cast<std::size_t>(r - 1))).substr(9, 66));
    break;
  }
  const std::vector<std::string> expected = {
      "Degenerate Box at: X= 2 , Y= 3 , L= 3 ",
      "Open Boundary at: X= 0 , Y= 0 , L= 1 ",
      "Coincident Vertex at: X= 3 , Y= 4 , L= 1 ",
      "More than 200 Vertices at: X= 0 , Y= 0 , L= 2 ",
      "Single Point at: X=-1.5 , Y= 2.5 , L= 4 ",
  };
  ASSERT_GE(rows.size(), expected.size()) << ran.Screens();
  // The rows are padded with blanks to a fixed width, so just the length of the message is
  // compared. The row after the last message must be blank, which shows that the closed square
  // gave no message.
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rows[i].substr(0, expected[i].size()), expected[i]);
  EXPECT_EQ(rows[expected.size()].find_first_not_of(' '), std::string::npos);
  // Every element is written; the long path keeps its first 200 points.
  const auto xy = XyRecords(ran);
  // One box and six paths: a warning does not drop its element, and the exit status stays 0.
  // Record 0 is the box, so record 1 is the first path; its scale is 1000 / 2 = 500, hence 10
  // becomes 5000, and the first point is added again at the end.
  ASSERT_EQ(xy.size(), 7u);
  EXPECT_EQ(xy[1], (std::vector<std::int64_t>{0, 0, 5000, 0, 5000, 5000, 0, 5000, 0, 0})) << "the open polygon is closed";
  // 200 points of two values each; the other 50 points of the path are cut off.
  EXPECT_EQ(xy[5].size(), 400u);
  for (const StreamRecord& r : ran.records) {
    if (r.type == gds::XY && r.payload.size() == 1600) SUCCEED();
  }
  EXPECT_EQ(xy[6].size(), 2u);
  // Each message also goes to standard error, and the run ends with its summary.
  // Standard error names the cell, which the screen shows above the list.
  EXPECT_TRUE(Has(ran.result.err, "strmout: Degenerate Box at: X= 2 , Y= 3 , L= 3  (cell CHECKS)\n")) << ran.result.err;
  EXPECT_TRUE(Has(ran.result.err, "strmout: Open Boundary at: X= 0 , Y= 0 , L= 1  (cell CHECKS)\n")) << ran.result.err;
  EXPECT_TRUE(Has(ran.result.err, "strmout: Coincident Vertex at: X= 3 , Y= 4 , L= 1  (cell CHECKS)\n"))
      << ran.result.err;
  EXPECT_TRUE(Has(ran.result.err, "strmout: 1 structure written to OUT.CSF (4096 bytes) from ., 5 warnings\n")) << ran.result.err;
}

TEST(StrmoutRun, TheMessageListPausesWhenFullAndStartsAgainAtRow13) {
  testkit::TempDir dir;
  FixtureDrawing d;
  FixtureCell c;
  c.name = "MANY";
  // Both x values are 4 * i and the drawing has 4 DRAV units to the micrometre, so message i shows
  // X = i and can be recognised by its number.
  for (int i = 0; i < 12; ++i) c.boxes.push_back({1, 4 * i, 0, 4 * i, 8});  // 12 degenerate boxes
  d.cells = {c};
  d.WriteTo(dir.path());
  Answers a;
  a.pause = "y";
  const Ran ran = Export(dir, a);
  EXPECT_EQ(ran.result.exitStatus, 0) << ran.result.err;
  std::vector<const std::vector<std::string>*> pauses;
  for (const auto& shot : ran.shots)
    if (Has(shot.at(24), "Paused ... Hit any Key to Continue")) pauses.push_back(&shot);
  // Twelve messages give two pauses: one when the ten rows are full, and one at the end of the
  // cell with the two that remain.
  ASSERT_EQ(pauses.size(), 2u) << ran.Screens();
  const auto message = [](int i) { return "Degenerate Box at: X= " + std::to_string(i) + " , Y= 0 , L= 1 "; };
  // Ten messages fill rows 13 to 22; the eleventh pages the list.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Columns(pauses[0]->at(static_cast<std::size_t>(12 + i))).substr(9, message(i).size()), message(i));
  }
  EXPECT_EQ(Columns(pauses[1]->at(12)).substr(9, message(10).size()), message(10));
  EXPECT_EQ(Columns(pauses[1]->at(13)).substr(9, message(11).size()), message(11));
  // Row 15 of the second page holds nothing but shade and blanks, so the rows of the first page
  // were cleared and not just written over.
  EXPECT_EQ(Columns(pauses[1]->at(14)).find_first_not_of("# "), std::string::npos);
}

TEST(StrmoutRun, NamedCellsWithTheirLesserCellsInRankOrder) {
  testkit::TempDir dir;
  FixtureDrawing d;
  FixtureCell a, b, c, other;
  a.name = "A";
  a.boxes = {{1, 0, 0, 1, 1}};
  b.name = "B";
  b.rank = 2;
  b.refs = {{"A", 0, false, 0, 0}};
  c.name = "C";
  c.rank = 3;
  // A is reached both directly and through B but must be written once. OTHER is placed by nobody
  // here and must stay out. The catalogue order C, OTHER, B, A differs from the expected order, so
  // the result cannot come from the catalogue alone.
  c.refs = {{"B", 0, false, 5, 5}, {"A", 0, false, 9, 9}};
  other.name = "OTHER";
  other.boxes = {{1, 0, 0, 2, 2}};
  d.cells = {c, other, b, a};
  d.WriteTo(dir.path());

  Answers named;
  named.cells = {"c"};
  named.lesser = "y";
  const Ran ran = Export(dir, named);
  EXPECT_EQ(ran.result.exitStatus, 0) << ran.result.err;
  EXPECT_EQ(StructureNames(ran), (std::vector<std::string>{"A", "B", "C"}));
  bool listed = false;
  for (const auto& shot : ran.shots) {
    if (!Has(shot.at(4), "Lesser Cells Added:")) continue;
    listed = true;
    // The list names the cells that were added, not C itself, in fields of 12 columns.
    EXPECT_EQ(Columns(shot.at(5)).substr(5, 20), "A           B       ");
  }
  EXPECT_TRUE(listed);

  // Without the lesser cells the named cell is written alone, although it places A and B.
  named.lesser = "n";
  EXPECT_EQ(StructureNames(Export(dir, named)), (std::vector<std::string>{"C"}));
  // A name that matches no cell is never converted, and the run says so:
  // what was asked for was not all done.
  named.cells = {"nosuch", "other"};
  const Ran unknown = Export(dir, named);
  EXPECT_EQ(StructureNames(unknown), (std::vector<std::string>{"OTHER"}));
  EXPECT_EQ(unknown.result.exitStatus, 1);
  EXPECT_TRUE(Has(unknown.result.err, "strmout: Cell NOSUCH is not in the Drawing ... Not Converted!\n"))
      << unknown.result.err;
  EXPECT_TRUE(Has(unknown.result.err, "from ., not in the drawing: NOSUCH, 1 warning")) << unknown.result.err;
}

TEST(StrmoutRun, TheLesserCellListPagesAtRow23) {
  testkit::TempDir dir;
  FixtureDrawing d;
  FixtureCell top;
  top.name = "TOP";
  top.rank = 2;
  for (int i = 0; i < 104; ++i) {
    FixtureCell leaf;
    leaf.name = "L" + std::to_string(i);
    leaf.boxes = {{1, 0, 0, 1, 1}};
    d.cells.push_back(leaf);
    top.refs.push_back({leaf.name, 0, false, i, 0});
  }
  d.cells.push_back(top);
  d.WriteTo(dir.path());
  Answers a;
  a.cells = {"top"};
  a.lesser = "y";
  a.pause = "y";
  const Ran ran = Export(dir, a);
  EXPECT_EQ(ran.result.exitStatus, 0) << ran.result.err;
  std::vector<std::vector<std::string>> lists;
  for (const auto& shot : ran.shots)
    if (Has(shot.at(4), "Lesser Cells Added:")) lists.push_back(shot);
  // 17 rows of 6 names fill rows 6 to 22: a pause, then the 103rd name at row 6 over the first.
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(Columns(lists[0].at(5)).substr(5, 62), "L0          L1          L2          L3          L4          L5");
  // The sixth field begins at column index 5 + 5 * 12 = 65. With 17 rows of 6 the first page ends
  // at the 102nd name, which is L101 as the count starts at 0.
  EXPECT_EQ(Columns(lists[0].at(21)).substr(65, 4), "L101");
  EXPECT_EQ(Columns(lists[1].at(5)).substr(5, 24), "L102        L103        ");
  // The second page does not clear the first: its two names fill the fields at 5 and 17, and L2
  // still stands in the third at 29.
  EXPECT_EQ(Columns(lists[1].at(5)).substr(29, 2), "L2");
  EXPECT_EQ(StructureNames(ran).size(), 105u);
}

TEST(StrmoutRun, APrinterThatIsNotReadyIsReportedOnceAndTheRunFails) {
  testkit::TempDir dir;
  TwoCells().WriteTo(dir.path());
  Answers a;
  a.print = "y";
  testkit::RunOptions options;
  options.env["DRAV_PRINTER"] = dir / "no/such/printer";
  const Ran ran = Export(dir, a, options);
  // The message asks for a key, but the input is a script's; the run has to go on by itself and
  // not wait.
  EXPECT_FALSE(ran.result.timedOut);
  EXPECT_EQ(ran.result.exitStatus, 1);
  EXPECT_TRUE(Has(ran.result.err, "LP Not Ready ... Correct and Hit any Key!")) << ran.result.err;
  // The report failed, the conversion did not: the stream file is complete even though the status
  // is 1.
  EXPECT_EQ(StructureNames(ran), (std::vector<std::string>{"INV", "TOP"}));
}

TEST(StrmoutRun, AMissingCellFileStopsAfterItsStructure) {
  testkit::TempDir dir;
  FixtureDrawing d;
  FixtureCell a, b;
  a.name = "A";
  a.boxes = {{1, 0, 0, 1, 1}};
  b.name = "B";
  b.boxes = {{1, 0, 0, 2, 2}};
  d.cells = {a, b};
  d.WriteTo(dir.path());
  std::filesystem::remove(dir / "A.BPV");
  const Ran ran = Export(dir, Answers{});
  EXPECT_EQ(ran.result.exitStatus, 1);
  // The structure of A was already begun when its file turned out to be missing, so it is closed
  // and kept, empty. B, next in the same rank, is not started. The library still gets its end
  // record and the padding to 2048 bytes, so that it can be read.
  EXPECT_EQ(StructureNames(ran), (std::vector<std::string>{"A"}));
  ASSERT_FALSE(ran.records.empty());
  EXPECT_EQ(ran.records.back().type, gds::ENDLIB);
  EXPECT_TRUE(Has(ran.Last().at(16), "Aborted Because of Missing A.BPV File!")) << ran.Last().at(16);
  EXPECT_EQ(ran.csf.size() % 2048, 0u);
}

TEST(StrmoutRun, StartUpFilesAndPaths) {
  struct Case { const char* name; std::string removed; std::string path; std::string message; };
  const Case cases[] = {
      {"no FORM.DBD", "FORM.DBD", "", " FORM.DBD Missing!"},
      {"no CELLS.DBD", "CELLS.DBD", "", "CELLS.DBD Missing!"},
      {"no CONSTS.DBD", "CONSTS.DBD", "", "CONSTS.DBD Missing!"},
      {"no such folder", "", "nosuch", "Path is Incorrect!"},
      {"a drive letter", "", "C:", "Path is Incorrect!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDir dir;
    TwoCells().WriteTo(dir.path());
    // An empty name has to be kept from remove: joined to the folder it would name the folder
    // itself.
    if (!c.removed.empty()) std::filesystem::remove(dir / c.removed);
    Answers a;
    a.path = c.path;
    const Ran ran = Export(dir, a);
    EXPECT_EQ(ran.result.exitStatus, 1);
    ASSERT_FALSE(ran.shots.empty());
    EXPECT_TRUE(Has(ran.Last().at(16), c.message)) << ran.Screens();
    EXPECT_FALSE(testkit::Exists(dir / "OUT.CSF"));
  }
}

TEST(StrmoutRun, ElementsThatCannotBeWrittenAreLeftOutWithAMessage) {
  testkit::TempDir dir;
  FixtureDrawing d = TwoCells();
  d.WriteTo(dir.path());
  // Reference 2 of TOP names catalogue index 200, which holds no cell.
  std::string cel = testkit::ReadBytes(dir / "TOP.CEL");
  // Byte 8 belongs to the second reference, as byte 0 does to the first in the test of the damaged
  // catalogue. The other references are untouched, so three of the four are still expected.
  cel[8] = static_cast<char>(200);
  testkit::WriteBytes(dir / "TOP.CEL", cel);
  Answers a;
  a.pause = "y";  // the messages stay on screen until a key
  const Ran bad = Export(dir, a);
  EXPECT_EQ(bad.result.exitStatus, 1);
  EXPECT_TRUE(Has(bad.Screens(), "Reference 2 of TOP Names no Cell (200) ... Not Written!")) << bad.Screens();
  int srefs = 0;
  for (const StreamRecord& r : bad.records) srefs += r.type == gds::SREF;
  EXPECT_EQ(srefs, 3);

  // 1E8 CALMA units per DRAV unit: 100 DRAV units leave the 32-bit range, 20 do not.
  d.WriteTo(dir.path());
  // The 32-bit limit is 2147483647. A coordinate of 20 becomes 2000000000 and fits; 100 becomes
  // 10000000000 and does not. So TOP loses its box but keeps its references, and the three
  // boundaries counted below are INV's.
  a.units = {"n", "um", "100000000", "1"};
  const Ran far = Export(dir, a);
  EXPECT_EQ(far.result.exitStatus, 1);
  EXPECT_TRUE(Has(far.Screens(), "Box 1 of TOP Leaves the 32-Bit Range ... Not Written!")) << far.Screens();
  EXPECT_TRUE(Has(far.Last().at(15), "*** Finished with"));
  int boundaries = 0;
  for (const StreamRecord& r : far.records) boundaries += r.type == gds::BOUNDARY;
  EXPECT_EQ(boundaries, 3);
}

TEST(StrmoutRun, RanksAboveTheConfiguredNumberAreNeverConverted) {
  testkit::TempDir dir;
  FixtureDrawing d = TwoCells();
  d.form = "RANK=1\r\nBOX=200\r\nPATH=200\r\nVTX=2000\r\nCELL=200\r\n";  // raised to 2
  FixtureCell high;
  high.name = "HIGH";
  high.rank = 3;
  high.refs = {{"TOP", 0, false, 0, 0}};
  d.cells.push_back(high);
  d.WriteTo(dir.path());
  const Ran ran = Export(dir, Answers{});
  EXPECT_EQ(ran.result.exitStatus, 0) << ran.result.err;
  // A cell of too high a rank is passed over without an error: the status is still 0, and HIGH is
  // simply absent.
  EXPECT_EQ(StructureNames(ran), (std::vector<std::string>{"INV", "TOP"}));
}

TEST(StrmoutRun, ADamagedCatalogueNeitherRepeatsAStructureNorWalksForEver) {
  testkit::TempDir dir;
  FixtureDrawing d;
  FixtureCell a, again, self;
  a.name = "A";
  a.boxes = {{1, 0, 0, 1, 1}};
  again = a;  // the same name twice: one file, one structure
  self.name = "SELF";
  self.rank = 2;
  self.refs = {{"A", 0, false, 0, 0}};
  d.cells = {a, again, self};
  d.WriteTo(dir.path());
  // SELF's reference names SELF itself (catalogue index 3).
  std::string cel = testkit::ReadBytes(dir / "SELF.CEL");
  cel[0] = 3;
  testkit::WriteBytes(dir / "SELF.CEL", cel);
  Answers named;
  named.cells = {"self"};
  named.lesser = "y";
  const Ran ran = Export(dir, named);
  EXPECT_FALSE(ran.result.timedOut);
  // The file's hierarchy must not be recursive: the reference is left out.
  EXPECT_EQ(ran.result.exitStatus, 1) << ran.result.err;
  EXPECT_TRUE(Has(ran.result.err, "Reference 1 of SELF Places SELF, not of a Lower Rank ... Not Written!"))
      << ran.result.err;
  // The overwritten byte was SELF's one reference to A, so A is no longer among its lesser cells.
  // The walk has to stop at SELF and not follow it into itself, which the check on the time limit
  // would show.
  EXPECT_EQ(StructureNames(ran), (std::vector<std::string>{"SELF"}));
  for (const StreamRecord& r : ran.records) EXPECT_NE(r.type, gds::SREF);
  EXPECT_EQ(StructureNames(Export(dir, Answers{})), (std::vector<std::string>{"A", "SELF"}));
}

// A stream file that cannot be put in place is the user's disk, not a fault
// of the program: a message, status 1, the old file whole and no temporary.
TEST(StrmoutRun, AStreamFileThatCannotBeWrittenIsReportedAndTheOldOneKept) {
  struct Case {
    const char* name;
    std::function<void(const testkit::TempDir&)> prepare;
    testkit::RunOptions options;
    std::string message;
    std::string before;  // the folder's names before and after the run
  };
  const auto earlier = [](const testkit::TempDir& dir) { testkit::WriteBytes(dir / "OUT.CSF", "an earlier run"); };
  // The limit stands in for a full disk: a write past it fails however much room the real disk
  // has.
  testkit::RunOptions small;
  small.fileSizeLimit = 4096;  // the disk fills up after 4 KiB
  const Case cases[] = {
      {"a full disk", earlier, small, "strmout: Disk is Full!", "OUT.CSF"},
      {"a read-only file",
       [&](const testkit::TempDir& dir) {
         earlier(dir);
         // On POSIX, replacing a file by renaming needs write permission on the folder, not on the
         // file. The refusal expected here therefore depends on the file's own permission being
         // looked at.
         std::filesystem::permissions(dir / "OUT.CSF", std::filesystem::perms::owner_read);
       },
       {}, "strmout: CSF File Could not be Written!", "OUT.CSF"},
      {"a link to a file",
       [](const testkit::TempDir& dir) {
         testkit::WriteBytes(dir / "KEEP", "an earlier run");
         std::filesystem::create_symlink("KEEP", dir / "OUT.CSF");
       },
       {}, "strmout: Path is Incorrect!", "KEEP OUT.CSF"},
      {"a link to /dev/full",
       [](const testkit::TempDir& dir) { std::filesystem::create_symlink("/dev/full", dir / "OUT.CSF"); }, {},
       "strmout: Path is Incorrect!", "OUT.CSF"},
      {"a directory", [](const testkit::TempDir& dir) { std::filesystem::create_directory(dir / "OUT.CSF"); }, {},
       "strmout: Path is Incorrect!", "OUT.CSF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDir dir;
    FixtureDrawing d;
    FixtureCell big;
    big.name = "BIG";
    // A box takes 64 bytes in the stream, so 150 of them come to 9600, well past the 4096 of the
    // first case. The width starts at 1, so no box is degenerate and adds a message.
    for (int i = 0; i < 150; ++i) big.boxes.push_back({1, 0, 0, static_cast<int>(i + 1), 5});
    d.cells = {big};
    d.WriteTo(dir.path());
    c.prepare(dir);
    const std::string kept = testkit::ReadBytes(dir / "KEEP");
    // symlink_status does not follow the link, so a link to a regular file does not count as one
    // here; that case is checked through KEEP.
    const bool file = std::filesystem::is_regular_file(std::filesystem::symlink_status(dir / "OUT.CSF"));
    // The result is read from a name that does not exist, since OUT.CSF may be a directory here or
    // a link to /dev/full, which yields zeros without end. The test reads OUT.CSF itself below,
    // where it is a regular file.
    const Ran ran = Export(dir, Answers{}, c.options, "NONE.CSF");
    EXPECT_FALSE(ran.result.timedOut);
    EXPECT_EQ(ran.result.exitStatus, 1) << ran.result.err;
    EXPECT_TRUE(Has(ran.result.err, c.message)) << ran.result.err;
    EXPECT_TRUE(Has(ran.result.err, "strmout: no stream file written")) << ran.result.err;
    EXPECT_EQ(testkit::ListFolder(dir.path()), "BIG.BPV CELLS.DBD CONSTS.DBD FORM.DBD " + c.before);
    if (file) {
      EXPECT_EQ(testkit::ReadBytes(dir / "OUT.CSF"), "an earlier run");
    }
    // Writing through the link would change its target, which is why the target is compared as
    // well as the folder's names.
    EXPECT_EQ(testkit::ReadBytes(dir / "KEEP"), kept);
  }
}

// A damaged file of the drawing is the user's data, not a fault of the
// program: the file named, its contents left out, the library still whole,
// and status 1.
TEST(StrmoutRun, ADamagedCellFileIsNamedAndLeftOut) {
  struct Case {
    const char* name;
    std::function<void(const testkit::TempDir&)> damage;
    std::string message;
    int srefs;       // of TOP
    int boundaries;  // of the file
    std::vector<std::string> named;  // the structures when TOP is named with its lesser cells
  };
  // The inner lambda captures by copy because it runs long after `cut` has returned, when the
  // parameters are gone.
  const auto cut = [](const std::string& file, std::size_t bytes) {
    return [=](const testkit::TempDir& dir) {
      testkit::WriteBytes(dir / file, testkit::ReadBytes(dir / file).substr(0, bytes));
    };
  };
  const Case cases[] = {
      {"INV.BPV cut short", cut("INV.BPV", 100), "INV.BPV is Cut Short ... Not Read!", 4, 1, {"INV", "TOP"}},
      {"INV.BPV a directory",
       [](const testkit::TempDir& dir) {
         std::filesystem::remove(dir / "INV.BPV");
         std::filesystem::create_directory(dir / "INV.BPV");
       },
       "INV.BPV is no Regular File ... Not Read!", 4, 1, {"INV", "TOP"}},
      {"TOP.CEL cut short", cut("TOP.CEL", 60), "TOP.CEL is Cut Short ... Not Read!", 0, 4, {"TOP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDir dir;
    TwoCells().WriteTo(dir.path());
    c.damage(dir);
    // The damaged file is met on two paths: when the whole drawing is converted, and when the walk
    // from TOP has to find its lesser cells.
    for (const bool lesser : {false, true}) {
      Answers a;
      if (lesser) {
        a.cells = {"top"};
        a.lesser = "y";
      }
      const Ran ran = Export(dir, a);
      EXPECT_FALSE(ran.result.timedOut);
      EXPECT_EQ(ran.result.exitStatus, 1) << ran.result.err;
      EXPECT_TRUE(Has(ran.result.err, "strmout: " + c.message)) << ran.result.err;
      // Matches "program" with or without a capital, so a message that blames the program fails
      // the test.
      EXPECT_FALSE(Has(ran.result.err, "rogram")) << ran.result.err;
      // INV is still written, so that TOP's references name a structure.
      const std::vector<std::string> names = lesser ? c.named : std::vector<std::string>{"INV", "TOP"};
      EXPECT_EQ(StructureNames(ran), names);
      int srefs = 0, boundaries = 0;
      for (const StreamRecord& r : ran.records) {
        srefs += r.type == gds::SREF;
        boundaries += r.type == gds::BOUNDARY;
      }
      EXPECT_EQ(srefs, c.srefs);
      // When TOP.CEL cannot be read, the walk from TOP finds no lesser cell and INV is not
      // written. Its 3 boundaries are then missing from the 4, which leaves TOP's box.
      EXPECT_EQ(boundaries, c.boundaries - (names.size() == 1 ? 3 : 0));
      ASSERT_FALSE(ran.records.empty());
      EXPECT_EQ(ran.records.back().type, gds::ENDLIB);
      EXPECT_EQ(ran.csf.size() % 2048, 0u);
    }
  }
}

TEST(StrmoutRun, ThePrintedReportHasItsLinesAndColumns) {
  testkit::TempDir dir;
  FixtureDrawing d = TwoCells();
  d.cells[0].boxes.push_back({7, 5, 5, 5, 9});  // TOP: a degenerate box
  d.WriteTo(dir.path());
  Answers a;
  a.cells = {"top"};
  a.lesser = "y";
  a.print = "y";
  a.pause = "y";  // no pause while printing
  testkit::RunOptions options;
  options.env["DRAV_PRINTER"] = dir / "report.txt";
  const Ran ran = Export(dir, a, options);
  EXPECT_EQ(ran.result.exitStatus, 0) << ran.result.err;
  std::string rankLines;
  // The drawing's own cells end at rank 2, but the report prints a heading for the ranks up to 5,
  // empty ones included.
  for (int rank = 3; rank <= 5; ++rank) {
    rankLines += "\r\nRank " + std::to_string(rank) + " Cells:\r\nStructure     Boundries     Paths         Srefs\r\n";
  }
  // The message shows 5 / 4 = 1.25. It breaks TOP's line, so the counts move to a line of their
  // own but keep their columns: 14 blanks, then the number with the blank for its sign. INV had no
  // message, so its counts follow its name. The degenerate box is still counted, which makes 2 for
  // TOP.
  const std::string expected =
      "*** DRAV to CSF Conversion Report  01-01-1970  00:00:00 ***\r\n"
      "\r\n"
      "DOS File Name: OUT.CSF\r\n"
      "CALMA Stream Drawing Name: CHIP.DB\r\n"
      "Physical Units: um\r\n"
      "CALMA Units per Physical Unit: 1000 \r\n"
      "DRAV Units per Physical Unit: 4 \r\n"
      "\r\n"
      "\r\n"
      "Lesser Cells Added:\r\n"
      "INV\r\n"
      "\r\n"
      "Rank 1 Cells:\r\n"
      "Structure     Boundries     Paths         Srefs\r\n"
      "INV            3             2             0 \r\n"
      "\r\n"
      "Rank 2 Cells:\r\n"
      "Structure     Boundries     Paths         Srefs\r\n"
      "TOP\r\n"
      "           Degenerate Box at: X= 1.25 , Y= 1.25 , L= 7 \r\n"
      "               2             0             4 \r\n" +
      rankLines +
      "\r\n"
      "\r\n"
      "*** Finished with 2048 bytes in CSF File ***\r\n";
  EXPECT_EQ(ran.csf.size(), 2048u);
  EXPECT_EQ(testkit::ReadBytes(dir / "report.txt"), expected);
  // The pause was answered with "y", yet no screen may show the prompt while the report is being
  // printed.
  for (const auto& shot : ran.shots) EXPECT_EQ(shot.at(24).find("Hit any Key to Continue"), std::string::npos);
}

TEST(StrmoutRun, HelpForAnyCommandLine) {
  testkit::TempDir dir;
  testkit::RunOptions options;
  options.cwd = dir.path();
  const testkit::RunResult help = testkit::RunProgram(kStrmout, {"--help"}, options);
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_TRUE(Has(help.out, "Usage: strmout")) << help.out;
  const testkit::RunResult words = testkit::RunProgram(kStrmout, {"chip"}, options);
  // An argument that is not asked for help is a usage error with status 2, but the text still goes
  // to standard output.
  EXPECT_EQ(words.exitStatus, 2);
  EXPECT_TRUE(Has(words.out, "It takes no command line arguments"));
}

}  // namespace

namespace {

// A signal at any question of the dialogue ends the run as the abort does:
// no answer taken, no stream file, an earlier one kept, status 1.
TEST(StrmoutRun, ASignalAtAnyQuestionEndsTheRunWithoutAFile) {
  // One answer for each question in the order asked, a full dialogue. Round n types the first n
  // answers and sends the signal at the question that follows, so a question added to the program
  // needs its answer added here.
  const std::vector<std::string> answers = {"chip", "", "OUT", "", "", "", "", "top", "", "y", "n", "n"};
  for (std::size_t asked = 0; asked < answers.size(); ++asked) {
    // SIGINT (2) and SIGTERM (15) take turns: the first question gets 2, the second 15.
    const int signal = asked % 2 == 0 ? 2 : 15;
    SCOPED_TRACE("question " + std::to_string(asked + 1) + ", signal " + std::to_string(signal));
    testkit::TempDir dir;
    TwoCells().WriteTo(dir.path());
    testkit::WriteBytes(dir / "OUT.CSF", "an earlier run");
    testkit::SignalAtQuestion how;
    how.cwd = dir.path();
    how.signal = signal;
    // This run does not go through RunStrmout, so the clock is fixed here.
    how.env.emplace("SOURCE_DATE_EPOCH", "0");
    for (std::size_t i = 0; i < asked; ++i) how.typedBefore += answers[i] + "\n";
    const testkit::SignalledRun r = testkit::RunWithSignalAtQuestion(kStrmout, {}, how);
    // If the program ended before reaching the question, no signal was sent and the checks below
    // would judge some other ending.
    ASSERT_TRUE(r.signalled) << r.out;
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    const std::vector<std::vector<std::string>> shots = testkit::SplitSnapshots(r.out);
    ASSERT_FALSE(shots.empty());
    EXPECT_TRUE(Has(shots.back().at(15), "Aborted ... No CSF File Written!")) << r.out;
    EXPECT_TRUE(Has(r.err, "strmout: aborted, no stream file written")) << r.err;
    EXPECT_EQ(testkit::ReadBytes(dir / "OUT.CSF"), "an earlier run");
    EXPECT_EQ(testkit::ListFolder(dir.path()), "CELLS.DBD CONSTS.DBD FORM.DBD INV.BPV OUT.CSF TOP.BPV TOP.CEL");
  }
}

}  // namespace
