// Import end to end: PXF files into a destination drawing, in batch mode.
#include <gtest/gtest.h>

#include <filesystem>

#include "pxf/pxf_test_support.h"

namespace pxf {
namespace {

using namespace pxf::testing;
using testkit::FixtureCell;
using testkit::ReadBytes;
using testkit::TempDir;

// A PXF file spelled out: the header, then record lines.
std::string Pxf(const std::string& name, int rank, std::array<int, 4> outline, std::array<int, 4> counts,
                const std::vector<std::string>& records) {
  // The counts go into the header in the order boxes, paths, vertices, references, and are never
  // checked against the record lines here. That lets a test write a header that disagrees with its
  // records.
  std::vector<std::string> lines =
      HeaderLines(name, "3.10", " 4 ", "um", rank, outline, counts[0], counts[1], counts[2], counts[3]);
  lines.insert(lines.end(), records.begin(), records.end());
  return Crlf(lines);
}

// Room enough for the cells below. Tests that need a table to overflow, or a larger one, write a
// form of their own.
const std::string kForm = "RANK=5\r\nBOX=20\r\nPATH=20\r\nVTX=100\r\nCELL=20\r\n";

// Sets up a source of four cells and a destination that holds FORM.DBD alone. There is neither a
// CELLS.DBD nor a CELLS.REF at the start, so a test that needs a catalogue or a list has to add it
// before the run.
class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir / "SRC");
    std::filesystem::create_directory(dir / "DST");
    testkit::WriteBytes(Dst("FORM.DBD"), kForm);
    Source("A", Pxf("A", 1, {0, 0, 10, 10}, {1, 0, 0, 0}, {"=B", " 1  0  0  10  10 "}));
    // The header outline of -1 to 1 is deliberately not that of the path, which reaches x = 20.
    // The catalogue is expected to hold -1 -1 21 1, so a stored outline has to come from the
    // records and not from the header.
    Source("CC", Pxf("CC", 1, {-1, -1, 1, 1}, {0, 1, 2, 0}, {"=P", " 2  2  2 ", " 0  0  20  0 "}));
    // B has both a box and a reference, so that its outline must join its own shapes with those of
    // a cell it places.
    Source("B", Pxf("B", 2, {-1, -1, 1, 1}, {1, 0, 0, 1}, {"=C", "A", " 1  100  0  0 ", "=B", " 3  0  0  5  5 "}));
    Source("TOP", Pxf("TOP", 3, {-1, -1, 1, 1}, {0, 0, 0, 2},
                      {"=C", "B", " 0  0  0  0 ", "=C", "CC", " 4  0  50  0 "}));
  }
  // A second call for the same name replaces the file, which is how tests swap a cell from SetUp
  // for their own version.
  void Source(const std::string& name, const std::string& text) const {
    testkit::WriteBytes(dir / ("SRC/" + name + ".PXF"), text);
  }
  std::string Dst(const std::string& f) const { return dir / ("DST/" + f); }
  void CellsRef(const std::string& text) const { testkit::WriteBytes(dir / "SRC/CELLS.REF", text); }
  // Without names the run imports the whole list, from CELLS.REF or the folder; with names it
  // imports those cells and walks the cells they place.
  std::vector<std::string> Words(std::vector<std::string> names = {}) const {
    std::vector<std::string> w = {"}", dir / "SRC", dir / "DST"};
    w.insert(w.end(), names.begin(), names.end());
    return w;
  }
  TempDir dir;
};

// The drawing the four cells make, with outlines worked out by hand:
// CC's path of width 2 widens by 1; B places A turned by 90 degrees at
// (100, 0); TOP places B and CC mirrored at (0, 50).
testkit::FixtureDrawing ImportedDrawing() {
  testkit::FixtureDrawing d;
  // B: A's outline 0 0 10 10 turned by 90 degrees covers x -10 to 0, and moved by 100 covers 90 to
  // 100; joined with the box 0 0 5 5 this gives 0 0 100 10. TOP: CC's y range of -1 to 1 mirrored
  // and moved by 50 is 49 to 51, its x range stays -1 to 21, and joined with B this gives -1 0 100
  // 51.
  d.cells = {
      FixtureCell{"A", 1, {0, 0, 10, 10}, {{1, 0, 0, 10, 10}}, {}, {}, 0},
      FixtureCell{"CC", 1, {-1, -1, 21, 1}, {}, {{2, 2, {{0, 0}, {20, 0}}}}, {}, 0},
      FixtureCell{"B", 2, {0, 0, 100, 10}, {{3, 0, 0, 5, 5}}, {}, {{"A", 1, false, 100, 0, 0}}, 0},
      FixtureCell{"TOP", 3, {-1, 0, 100, 51}, {}, {}, {{"B", 0, false, 0, 0, 0}, {"CC", 4, false, 0, 50, 0}}, 0},
  };
  return d;
}

// TOP stands first although it places the others, so an import in list order would meet references
// to cells not yet stored. The first number after a name is the rank, the last four are the counts
// of boxes, paths, vertices and references.
const std::string kCellsRef =
    " 4 \r\nTOP\r\n 3  0  0  0  0  0  0  0  2 \r\nA\r\n 1  0  0  0  0  1  0  0  0 \r\n"
    "B\r\n 2  0  0  0  0  1  0  0  1 \r\nCC\r\n 1  0  0  0  0  0  1  2  0 \r\n";

TEST_F(ImportTest, AllCellsOfCellsRefLowestRankFirst) {
  CellsRef(kCellsRef);
  const InProcessRun run = RunInProcess(Words(), {"y"});
  EXPECT_EQ(run.status, 0);
  // Ranks 1, 1, 2 and 3: A and CC come before B, which places A, and TOP comes last because it
  // places B and CC.
  EXPECT_EQ(WrittenOrder(run.rec->filesAtBlink, ".BPV"), (std::vector<std::string>{"A", "CC", "B", "TOP"}));
  const testkit::FixtureDrawing d = ImportedDrawing();
  EXPECT_EQ(ReadBytes(Dst("CELLS.DBD")), testkit::EncodeCatalogue(d));
  for (const FixtureCell& c : d.cells) {
    EXPECT_EQ(ReadBytes(Dst(c.name + ".BPV")), testkit::EncodeBpv(c)) << c.name;
    // A cell without references gets no .CEL file, and the absent file is expected to read as an
    // empty string.
    EXPECT_EQ(ReadBytes(Dst(c.name + ".CEL")), c.refs.empty() ? "" : testkit::EncodeCel(c, d)) << c.name;
  }
}

TEST_F(ImportTest, BatchRunReportsTheMissingCatalogueAndMakesANewOne) {
  CellsRef(kCellsRef);
  const testkit::RunResult r = RunTool(dir.path(), {"}", "SRC", "DST"}, "y\n");
  EXPECT_EQ(r.exitStatus, 0) << r.out;
  // A missing catalogue is reported but is no failure: the exit status stays 0 and the run builds
  // the catalogue from nothing.
  EXPECT_NE(r.out.find("DST\\CELLS.DBD is Missing!"), std::string::npos);
  EXPECT_EQ(ReadBytes(Dst("CELLS.DBD")), testkit::EncodeCatalogue(ImportedDrawing()));
  // The .CEL files belong to B and TOP alone, the two cells that place others.
  EXPECT_EQ(testkit::ListFolder(dir / "DST"), "A.BPV B.BPV B.CEL CC.BPV CELLS.DBD FORM.DBD TOP.BPV TOP.CEL");
}

TEST_F(ImportTest, CellsKeepTheirPlaceAndOthersStay) {
  // The destination already holds OLD and B; B is replaced in place.
  testkit::FixtureDrawing existing;
  existing.form = kForm;
  existing.cells = {FixtureCell{"OLD", 1, {0, 0, 1, 1}, {{7, 0, 0, 1, 1}}, {}, {}, 0},
                    FixtureCell{"B", 1, {0, 0, 2, 2}, {{9, 0, 0, 2, 2}}, {}, {}, 0}};
  // Puts OLD first and B second in the catalogue. Reference files are encoded against the
  // catalogue, so a cell that is replaced must not move from its place.
  existing.WriteTo(dir / "DST");
  CellsRef(" 2 \r\nA\r\n 1 \r\nA\r\n 1 \r\n");  // the same entry twice goes to one entry
  // The empty answer counts as "n", yet A is stored before B: the destination has no A, and B
  // could not be stored without it.
  const InProcessRun run = RunInProcess(Words({"B"}), {"", ""});  // lesser cells: "n"
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(WrittenOrder(run.rec->filesAtBlink, ".BPV"), (std::vector<std::string>{"A", "B"}));
  const std::string catalogue = ReadBytes(Dst("CELLS.DBD"));
  // OLD and B keep entries 1 and 2, B with its new rank, outline and counts, and A is added behind
  // them as entry 3.
  EXPECT_EQ(catalogue, Crlf({" 3 ", "OLD", " 1  0  0  1  1  1  0  0  0 ", "B", " 2  0  0  100  10  1  0  0  1 ", "A",
                             " 1  0  0  10  10  1  0  0  0 "}));
  EXPECT_EQ(ReadBytes(Dst("OLD.BPV")), testkit::EncodeBpv(existing.cells[0]));

  // Now the list is used. A is written twice, once for each line of CELLS.REF, but the catalogue
  // must stay the same to the byte, with no second entry for A.
  const InProcessRun twice = RunInProcess(Words(), {"y"});
  EXPECT_EQ(WrittenOrder(twice.rec->filesAtBlink, ".BPV"), (std::vector<std::string>{"A", "A"}));
  EXPECT_EQ(ReadBytes(Dst("CELLS.DBD")), catalogue);
}

TEST_F(ImportTest, LesserCellsOfANamedCell) {
  Source("NEW", Pxf("NEW", 1, {-1, -1, 1, 1}, {1, 0, 0, 0}, {"=B", " 4  0  0  1  1 "}));
  Source("MID", Pxf("MID", 2, {-1, -1, 1, 1}, {0, 0, 0, 1}, {"=C", "NEW", " 0  0  0  0 "}));
  // NEW is reached by two ways, directly from TOP and through MID, so the walk meets it twice.
  Source("TOP", Pxf("TOP", 3, {-1, -1, 1, 1}, {0, 0, 0, 3},
                    {"=C", "A", " 0  0  0  0 ", "=C", "MID", " 0  0  0  0 ", "=C", "NEW", " 0  9  9  0 "}));
  struct Case {
    const char* lesser;
    std::vector<std::string> order;
  } cases[] = {
      {"", {"NEW", "MID", "TOP"}},         // A is at the destination: kept
      {"n", {"NEW", "MID", "TOP"}},
      {"y", {"A", "NEW", "MID", "TOP"}},  // NEW, placed twice, is stored once
  };
  for (const Case& c : cases) {
    // The catalogue is put back to A alone for each case. Otherwise the second case would find NEW
    // and MID already at the destination, keep them, and write TOP alone.
    testkit::FixtureDrawing existing;
    existing.form = kForm;
    existing.cells = {FixtureCell{"A", 1, {0, 0, 2, 2}, {{9, 0, 0, 2, 2}}, {}, {}, 0}};
    existing.WriteTo(dir / "DST");
    const InProcessRun run = RunInProcess(Words({"TOP"}), {c.lesser});
    EXPECT_EQ(run.status, 0) << c.lesser;
    EXPECT_EQ(WrittenOrder(run.rec->filesAtBlink, ".BPV"), c.order) << c.lesser;
    // The run must stop here when no question was asked, since the next check reads the first one.
    ASSERT_FALSE(run.rec->questions.empty());
    EXPECT_NE(run.rec->questions[0].find("Named Cell Conversion ... Replace Lesser Cells (y or n)? (n) "),
              std::string::npos);
  }
}

// Over several named cells: a lesser cell stored by an earlier walk is not
// stored again, a named cell always is.
TEST_F(ImportTest, NamedCellsAreAlwaysStoredLesserCellsOncePerRun) {
  Source("NEW", Pxf("NEW", 1, {-1, -1, 1, 1}, {1, 0, 0, 0}, {"=B", " 4  0  0  1  1 "}));
  Source("MID", Pxf("MID", 2, {-1, -1, 1, 1}, {0, 0, 0, 1}, {"=C", "NEW", " 0  0  0  0 "}));
  Source("TOP", Pxf("TOP", 3, {-1, -1, 1, 1}, {0, 0, 0, 3},
                    {"=C", "A", " 0  0  0  0 ", "=C", "MID", " 0  0  0  0 ", "=C", "NEW", " 0  9  9  0 "}));
  // First case: MID's walk stores NEW and MID, so TOP's walk adds A and TOP alone. Second: NEW is
  // stored below TOP and again under its own name. Third: with "n" the walk keeps the old A, but A
  // is then named itself and is stored after TOP.
  struct Case {
    std::vector<std::string> names;
    const char* lesser;
    std::vector<std::string> order;
  } cases[] = {
      {{"MID", "TOP"}, "y", {"NEW", "MID", "A", "TOP"}},
      {{"TOP", "NEW"}, "y", {"A", "NEW", "MID", "TOP", "NEW"}},
      {{"TOP", "A"}, "n", {"NEW", "MID", "TOP", "A"}},
  };
  for (const Case& c : cases) {
    testkit::FixtureDrawing existing;
    existing.form = kForm;
    existing.cells = {FixtureCell{"A", 1, {0, 0, 2, 2}, {{9, 0, 0, 2, 2}}, {}, {}, 0}};
    existing.WriteTo(dir / "DST");
    const InProcessRun run = RunInProcess(Words(c.names), {c.lesser});
    EXPECT_EQ(run.status, 0) << c.names[0] << c.lesser;
    EXPECT_EQ(WrittenOrder(run.rec->filesAtBlink, ".BPV"), c.order) << c.names[0] << c.lesser;
  }
}

TEST_F(ImportTest, AMissingLesserCellKeepsEveryCellAboveItFromBeingStored) {
  // The walk from TOP stores A, goes down to MID and finds no file for GONE. The failure passes up
  // through MID to TOP, and neither is stored.
  Source("MID", Pxf("MID", 2, {-1, -1, 1, 1}, {0, 0, 0, 1}, {"=C", "GONE", " 0  0  0  0 "}));
  Source("TOP", Pxf("TOP", 3, {-1, -1, 1, 1}, {0, 0, 0, 2}, {"=C", "A", " 0  0  0  0 ", "=C", "MID", " 0  0  0  0 "}));
  const testkit::RunResult r = RunTool(dir.path(), {"}", "SRC", "DST", "TOP"}, "y\n");
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.out.find("SRC\\GONE.PXF is Missing!"), std::string::npos) << r.out;
  EXPECT_NE(LastScreen(r).find("Major Error Occurred ... Conversion Aborted!"), std::string::npos);
  // A, below TOP but not on the failed path, is stored; MID and TOP are not.
  EXPECT_EQ(testkit::ListFolder(dir / "DST"), "A.BPV CELLS.DBD FORM.DBD");
  // The catalogue is written even though the run ends in an error, so that it agrees with the
  // A.BPV already stored.
  EXPECT_EQ(ReadBytes(Dst("CELLS.DBD")), Crlf({" 1 ", "A", " 1  0  0  10  10  1  0  0  0 "}));
}

TEST_F(ImportTest, CountsThatDifferFromTheHeaderAreShownAndTheCellStored) {
  Source("A", Pxf("A", 1, {0, 0, 10, 10}, {10, 0, 3, 0}, {"=B", " 1  0  0  10  10 "}));
  const testkit::RunResult r = RunTool(dir.path(), {"}", "SRC", "DST", "A"}, "n\n");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_NE(r.out.find("? B Count (T= 10,I= 1)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("? V Count ( T= 3,I= 0)"), std::string::npos);
  // What is stored follows the records, so the file is the same as that of an A with a correct
  // header.
  EXPECT_EQ(ReadBytes(Dst("A.BPV")), testkit::EncodeBpv(ImportedDrawing().cells[0]));
}

// A cell that cannot be stored keeps its old version at the destination.
TEST_F(ImportTest, RefusedCellsLeaveTheOldVersion) {
  struct Case {
    std::string text;
    const char* message;
    bool viaList = false;  // through CELLS.REF, where no walk looks for the placed cell first
  } cases[] = {
      {Pxf("A", 1, {0, 0, 1, 1}, {0, 0, 0, 0}, {"=B", " 1  0  0  1  1 ", "=B", " 1  0  0  1  1 ", "=B", " 1 0 0 1 1 "}),
       "B Full (T= 0,I= 2)"},
      {Pxf("A", 2, {0, 0, 1, 1}, {0, 0, 0, 1}, {"=C", "NOWHERE", " 0  0  0  0 "}),
       "Bad Reference to NOWHERE in A ... Cell not Stored!", true},
      {Pxf("A", 1, {0, 0, 1, 1}, {1, 0, 0, 0}, {"=B", " 0  0  0  1  1 "}), "Layer 0 Box in A ... Cell not Stored!"},
      {Pxf("A", 9, {0, 0, 1, 1}, {0, 0, 0, 0}, {}), "The Cell Rank of 9 for A exceeds FORM Allocation!"},
      {Pxf("A", 1, {0, 0, 40000, 1}, {0, 0, 0, 0}, {}), "Value out of Range in A ... Cell not Stored!"},
      {"=B\r\n 1  0  0  1  1 \r\n", "The Header Record for Ais Missing!"},
      {"=H\r\nA\r\n3.10\r\n3.5\r\n 4 \r\num\r\n", "A File has been read Past the End!"},
  };
  for (const Case& c : cases) {
    testkit::FixtureDrawing existing;
    // BOX=2 makes the third box of the first case overflow the table: T= 0 is the header's count
    // and I= 2 the boxes already taken. RANK=5 is what the rank of 9 exceeds.
    existing.form = "RANK=5\r\nBOX=2\r\nPATH=20\r\nVTX=100\r\nCELL=20\r\n";
    existing.cells = {FixtureCell{"A", 1, {0, 0, 2, 2}, {{9, 0, 0, 2, 2}}, {}, {}, 0}};
    existing.WriteTo(dir / "DST");
    Source("A", c.text);
    // Read in the case that goes through the list; the others name A on the command line.
    CellsRef(" 1 \r\nA\r\n 2 \r\n");
    const testkit::RunResult r = c.viaList ? RunTool(dir.path(), {"}", "SRC", "DST"}, "y\n")
                                           : RunTool(dir.path(), {"}", "SRC", "DST", "A"}, "n\n");
    EXPECT_EQ(r.exitStatus, 1) << c.message;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.message << r.out;
    // Both the cell's file and its catalogue entry must be unchanged. A new file beside an old
    // entry, or the reverse, would leave outline and counts that do not fit the shapes.
    EXPECT_EQ(ReadBytes(Dst("A.BPV")), testkit::EncodeBpv(existing.cells[0])) << c.message;
    EXPECT_EQ(ReadBytes(Dst("CELLS.DBD")), testkit::EncodeCatalogue(existing)) << c.message;
  }
}

TEST_F(ImportTest, LayerAbove32IsReportedAndStored) {
  Source("A", Pxf("A", 1, {0, 0, 10, 10}, {1, 0, 0, 0}, {"=B", " 40  0  0  10  10 "}));
  // Unlike a box on layer 0, which refuses the cell, a layer above 32 is reported and the run
  // still ends with status 0.
  const testkit::RunResult r = RunTool(dir.path(), {"}", "SRC", "DST", "A"}, "n\n");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_NE(r.out.find("Layer Error Detected!"), std::string::npos);
  // Layer 40 has no mask bit.
  std::string bpv = ReadBytes(Dst("A.BPV"));
  // Checked with an assertion that ends the test, because the next line takes a part of the text.
  ASSERT_EQ(bpv.size(), 384u);
  // The length of 14 must be given: the literal holds zero bytes, and without it the expected
  // string would end after the first byte. That byte, 0x28, is layer 40.
  EXPECT_EQ(bpv.substr(0, 14), std::string("\x28\x00\x00\x00\x00\x00\x00\x00\x00\x00\x0a\x00\x0a\x00", 14));
}

TEST_F(ImportTest, RanksThatDoNotFallAlongTheReferencesAreReported) {
  // X and Y place each other: a cycle that ranks do not fall along.
  Source("X", Pxf("X", 3, {-1, -1, 1, 1}, {0, 0, 0, 1}, {"=C", "Y", " 0  0  0  0 "}));
  // Y has the same rank 3 as X, so the check already fails at the first reference. Following the
  // references without it would go from X to Y and back to X without end.
  Source("Y", Pxf("Y", 3, {-1, -1, 1, 1}, {0, 0, 0, 1}, {"=C", "X", " 0  0  0  0 "}));
  const testkit::RunResult r = RunTool(dir.path(), {"}", "SRC", "DST", "X"}, "y\n");
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.out.find("The Cell Rank of Y is not below that of X!"), std::string::npos) << r.out;
  // Neither cell is stored, but a catalogue with a count of zero is still written, since the
  // destination had none.
  EXPECT_EQ(ReadBytes(Dst("CELLS.DBD")), " 0 \r\n");
}

TEST_F(ImportTest, CellListProblemsImportNothing) {
  // A well-formed list whose count agrees with its 300 entries, so that its length is the one
  // thing wrong with it.
  std::string many = " 300 \r\n";
  for (int i = 0; i < 300; ++i) many += "C" + std::to_string(i) + "\r\n 1 \r\n";
  struct Case {
    std::string cellsRef;
    const char* message;
  } cases[] = {
      {"", "There is No Cell Count in CELLS.REF!"},
      {" 5 \r\nA\r\n 1 \r\n", "There is a Wrong Cell Count in CELLS.REF!"},
      {many, "There are Too Many Cells in CELLS.REF ... Nothing Imported!"},
  };
  for (const Case& c : cases) {
    CellsRef(c.cellsRef);
    const testkit::RunResult r = RunTool(dir.path(), {"}", "SRC", "DST"}, "y\n");
    EXPECT_EQ(r.exitStatus, 1) << c.message;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.message;
    EXPECT_NE(LastScreen(r).find("Cell List is Incorrect or Missing ... Conversion Aborted!"), std::string::npos);
    // The run ends before anything is written: not even an empty CELLS.DBD appears, unlike a run
    // that fails at a cell.
    EXPECT_EQ(testkit::ListFolder(dir / "DST"), "FORM.DBD");
  }
  // Without CELLS.REF the folder's PXF files are the list: none is a list
  // that is missing.
  std::filesystem::remove(dir / "SRC/CELLS.REF");
  // Removes the four cells SetUp made, which would otherwise serve as the list.
  for (const char* f : {"A", "B", "CC", "TOP"}) std::filesystem::remove(dir / ("SRC/" + std::string(f) + ".PXF"));
  const testkit::RunResult r = RunTool(dir.path(), {"}", "SRC", "DST"}, "y\n");
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.out.find("There is No CELLS.REF and No PXF File in SRC!"), std::string::npos) << r.out;
  EXPECT_NE(LastScreen(r).find("Cell List is Incorrect or Missing ... Conversion Aborted!"), std::string::npos);
  EXPECT_EQ(testkit::ListFolder(dir / "DST"), "FORM.DBD");
}

// strmin writes PXF files but no CELLS.REF: without one, every PXF file of
// the folder is imported, ranked by its header, so that a cell is stored
// after the cells it places whatever the order of the names.
TEST_F(ImportTest, WithoutCellsRefEveryPxfFileIsImportedLowestRankFirst) {
  // AAA comes first by name and places TOP; "low" is a lower-case file name.
  Source("AAA", Pxf("AAA", 4, {-1, -1, 1, 1}, {0, 0, 0, 1}, {"=C", "TOP", " 0  0  0  0 "}));
  // Written directly, because Source would add the extension in upper case.
  testkit::WriteBytes(dir / "SRC/low.pxf", Pxf("low", 1, {0, 0, 1, 1}, {1, 0, 0, 0}, {"=B", " 5  0  0  1  1 "}));
  const InProcessRun run = RunInProcess(Words(), {"y"});
  EXPECT_EQ(run.status, 0);
  // The ranks in the headers give the order: A, CC and low have 1, B has 2, TOP 3 and AAA 4. By
  // name alone AAA would come first and its reference to TOP would fail.
  EXPECT_EQ(WrittenOrder(run.rec->filesAtBlink, ".BPV"),
            (std::vector<std::string>{"A", "CC", "low", "B", "TOP", "AAA"}));
  const testkit::FixtureDrawing d = ImportedDrawing();
  for (const FixtureCell& c : d.cells) EXPECT_EQ(ReadBytes(Dst(c.name + ".BPV")), testkit::EncodeBpv(c)) << c.name;

  // The screen and standard error say that the folder was the list.
  std::filesystem::remove_all(dir / "DST");
  std::filesystem::create_directory(dir / "DST");
  testkit::WriteBytes(Dst("FORM.DBD"), kForm);
  const std::string notice = "No CELLS.REF in SRC ... All PXF Files will be Imported";
  const testkit::RunResult r = RunTool(dir.path(), {"}", "SRC", "DST"}, "y\n");
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  // Searching backwards from position 0 can match at the very start only, so this checks that the
  // notice is the first thing on standard error.
  EXPECT_EQ(r.err.rfind("pxf: " + notice + "\n", 0), 0u) << r.err;
  const auto shots = testkit::SplitSnapshots(r.out);
  ASSERT_FALSE(shots.empty());
  EXPECT_NE(shots[0][7].find(notice), std::string::npos) << shots[0][7];  // the step line, row 8
  EXPECT_EQ(testkit::ListFolder(dir / "DST"),
            "A.BPV AAA.BPV AAA.CEL B.BPV B.CEL CC.BPV CELLS.DBD FORM.DBD TOP.BPV TOP.CEL low.BPV");

  // A file whose name is no cell name is named and left out; the rest is imported.
  testkit::WriteBytes(dir / "SRC/TOOLONGNAME.PXF", Pxf("TOOLONGN", 1, {0, 0, 1, 1}, {0, 0, 0, 0}, {}));
  const testkit::RunResult bad = RunTool(dir.path(), {"}", "SRC", "DST"}, "y\n");
  // The bad name makes the run end with status 1 even though the other files are taken.
  EXPECT_EQ(bad.exitStatus, 1);
  EXPECT_NE(bad.err.find("TOOLONGNAME"), std::string::npos) << bad.err;
  std::filesystem::remove(dir / "SRC/TOOLONGNAME.PXF");

  // With a CELLS.REF, only its cells, and not a word about the folder.
  CellsRef(" 1 \r\nA\r\n 1 \r\n");
  const InProcessRun listed = RunInProcess(Words(), {"y"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(WrittenOrder(listed.rec->filesAtBlink, ".BPV"), (std::vector<std::string>{"A"}));
  const testkit::RunResult withList = RunTool(dir.path(), {"}", "SRC", "DST"}, "y\n");
  // The folder still holds the other PXF files; a list, even one with a single cell, takes
  // precedence and the notice must not appear.
  EXPECT_EQ(withList.err.find("No CELLS.REF"), std::string::npos) << withList.err;
}

TEST_F(ImportTest, EscKeepsTheCellsStoredSoFarInTheCatalogue) {
  CellsRef(kCellsRef);
  // The last argument brings in Esc once two cells are stored, so B and TOP are never reached.
  const InProcessRun run = RunInProcess(Words(), {"y"}, 2);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(WrittenOrder(run.rec->filesAtBlink, ".BPV"), (std::vector<std::string>{"A", "CC"}));
  // The two cells written before Esc must be in the catalogue, or their files would lie in the
  // folder with no entry.
  EXPECT_EQ(ReadBytes(Dst("CELLS.DBD")),
            Crlf({" 2 ", "A", " 1  0  0  10  10  1  0  0  0 ", "CC", " 1 -1 -1  21  1  0  1  2  0 "}));
  ASSERT_FALSE(run.rec->snapshots.empty());
  EXPECT_NE(run.rec->snapshots.back().find("Aborted ... Conversion may be Incomplete!"), std::string::npos);
}

TEST_F(ImportTest, AMissingFileOfTheListIsSkipped) {
  CellsRef(kCellsRef);
  // In a list a missing file costs that cell and those that place it, and the import goes on. For
  // a named cell a missing lesser cell ends the conversion.
  std::filesystem::remove(dir / "SRC/CC.PXF");
  // TOP places CC, which is then not in the destination: TOP is refused too.
  const testkit::RunResult r = RunTool(dir.path(), {"}", "SRC", "DST"}, "y\n");
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.out.find("SRC\\CC.PXF is Missing!"), std::string::npos);
  EXPECT_NE(r.out.find("Bad Reference to CC in TOP ... Cell not Stored!"), std::string::npos);
  // B does not place CC and is stored as usual. CC and TOP leave no file behind.
  EXPECT_EQ(testkit::ListFolder(dir / "DST"), "A.BPV B.BPV B.CEL CELLS.DBD FORM.DBD");
}

TEST_F(ImportTest, AFullDiskLeavesEveryFileWhole) {
  testkit::FixtureDrawing existing;
  // BOX=400 leaves room for the 300 boxes written below, so the records are read in full and the
  // failure comes from the writing.
  existing.form = "RANK=5\r\nBOX=400\r\nPATH=20\r\nVTX=100\r\nCELL=20\r\n";
  existing.cells = {FixtureCell{"A", 1, {0, 0, 2, 2}, {{9, 0, 0, 2, 2}}, {}, {}, 0}};
  existing.WriteTo(dir / "DST");
  std::vector<std::string> boxes;
  for (int i = 0; i < 300; ++i) boxes.insert(boxes.end(), {"=B", " 1  0  0  10  10 "});
  Source("A", Pxf("A", 1, {0, 0, 10, 10}, {300, 0, 0, 0}, boxes));
  // The limit of 2000 stands in for the full disk; 300 boxes need more than that.
  const testkit::RunResult r = RunTool(dir.path(), {"}", "SRC", "DST", "A"}, "n\n", 2000);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.out.find("Disk is Full!"), std::string::npos) << r.out;
  EXPECT_EQ(ReadBytes(Dst("A.BPV")), testkit::EncodeBpv(existing.cells[0]));
  EXPECT_EQ(ReadBytes(Dst("CELLS.DBD")), testkit::EncodeCatalogue(existing));
  // No part-written file may remain under any name, which comparing A.BPV and CELLS.DBD alone
  // would not show.
  EXPECT_EQ(testkit::ListFolder(dir / "DST"), "A.BPV CELLS.DBD CONSTS.DBD FORM.DBD");
}

TEST_F(ImportTest, MissingDestinationOrFormEndsTheRun) {
  const testkit::RunResult noPath = RunTool(dir.path(), {"}", "SRC", "NOWHERE", "A"}, "y\n");
  EXPECT_EQ(noPath.exitStatus, 1);
  EXPECT_NE(LastScreen(noPath).find("Path is Incorrect ... Conversion Aborted!"), std::string::npos);
  // The folder now exists but has no limits to size the tables by, so the run has to end before it
  // reads a cell.
  std::filesystem::remove(Dst("FORM.DBD"));
  const testkit::RunResult noForm = RunTool(dir.path(), {"}", "SRC", "DST", "A"}, "y\n");
  EXPECT_EQ(noForm.exitStatus, 1);
  EXPECT_NE(noForm.out.find("DST\\FORM.DBD is Missing!"), std::string::npos);
  // With the form removed the folder must stay empty: the run may not leave a new catalogue
  // behind.
  EXPECT_EQ(testkit::ListFolder(dir / "DST"), "");
}

}  // namespace
}  // namespace pxf
