// Export end to end: the program in batch mode on small drawings.
#include <gtest/gtest.h>

#include <filesystem>

#include "pxf/pxf_test_support.h"

namespace pxf {
namespace {

using namespace pxf::testing;
using testkit::ReadBytes;
using testkit::TempDir;

// Gives each test its own temporary folder with the small drawing already written to SRC and an
// empty DST. GoogleTest builds a new fixture object per test, so nothing carries over between
// tests. A test that alters `drawing` must call WriteTo again, since SetUp has already put the
// unaltered one on disk.
class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir / "SRC");
    std::filesystem::create_directory(dir / "DST");
    drawing.WriteTo(dir / "SRC");
  }
  std::string Src(const std::string& f) const { return dir / ("SRC/" + f); }
  std::string Dst(const std::string& f) const { return dir / ("DST/" + f); }
  TempDir dir;
  testkit::FixtureDrawing drawing = SmallDrawing();
};

// No cell names means the all-cells job, whose one question, the replace question, takes the "y".
// Status 0 also shows that no cell was skipped, because EndRun turns a skipped cell into a
// failure.
TEST_F(ExportTest, AllCellsGiveOnePxfFileEachAndCellsRef) {
  const testkit::RunResult r = RunTool(dir.path(), {"{", "SRC", "DST"}, "y\n");
  EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
  for (const char* name : {"TOP", "A", "B", "C"}) {
    EXPECT_EQ(ReadBytes(Dst(std::string(name) + ".PXF")), ExpectedPxf(name)) << name;
  }
  // CELLS.REF has exactly the layout of CELLS.DBD.
  EXPECT_EQ(ReadBytes(Dst("CELLS.REF")), testkit::EncodeCatalogue(drawing));
  // The listing is exact, so a temporary left behind by the commit would fail here too.
  EXPECT_EQ(testkit::ListFolder(dir / "DST"), "A.PXF B.PXF C.PXF CELLS.REF TOP.PXF");
  const std::string screen = LastScreen(r);
  EXPECT_NE(screen.find("All Internal Cell Files in SRC\\ -> PXF Files in DST\\"), std::string::npos);
  const std::string cLength = std::to_string(ExpectedPxf("C").size());
  EXPECT_NE(screen.find("DST\\C.PXF   " + cLength + " bytes"), std::string::npos) << screen;
}

// Only a single y counts as consent: end of input keeps the default n, and "yes" is taken as a no.
// Declining returns before anything is staged and sets no error flag, hence status 0 with an empty
// folder.
TEST_F(ExportTest, DeclinedReplaceWritesNothing) {
  for (const char* input : {"", "n\n", "yes\n"}) {
    const testkit::RunResult r = RunTool(dir.path(), {"{", "SRC", "DST"}, input);
    EXPECT_EQ(r.exitStatus, 0) << input;
    EXPECT_EQ(testkit::ListFolder(dir / "DST"), "") << input;
  }
  const InProcessRun run = RunInProcess({"{", dir / "SRC", dir / "DST"}, {""});
  // The recorded question is the whole 80-column row: 3 shade characters, 3 spaces, 65 characters
  // of text, 6 spaces and 3 shade characters. Changing the wording changes the padding as well.
  ASSERT_EQ(run.rec->questions.size(), 1u);
  EXPECT_EQ(run.rec->questions[0],
            "▒▒▒   All Destination Cells will be Replaced ... Continue (y or n)? (n)" + std::string(6, ' ') + "▒▒▒");
}

TEST_F(ExportTest, NamedCellsWithLesserCellsAreWrittenAfterTheCellsTheyPlace) {
  // TOP2 has rank 3 and places A, whose rank is 2; Visit only walks to a placed cell of lower
  // rank. SetUp wrote the drawing without TOP2, so it is written again.
  drawing.cells.push_back({"TOP2", 3, {-1, -1, 1, 1}, {}, {}, {{"A", 1, false, 0, 0, 0}}, 0});
  drawing.WriteTo(dir / "SRC");
  // The orders follow from Visit writing a cell after those it places and skipping placed cells
  // already written. For A then TOP, A brings C first, then TOP adds just B and itself. The skip
  // does not cover the named cell, so TOP given twice is written twice. An empty answer keeps the
  // default y, while "yes" counts as no.
  struct Case {
    std::vector<std::string> names;
    const char* lesser;
    std::vector<std::string> order;
  } cases[] = {
      {{"TOP"}, "", {"C", "A", "B", "TOP"}},
      {{"TOP", "TOP2"}, "y", {"C", "A", "B", "TOP", "TOP2"}},
      {{"A", "TOP"}, "Y", {"C", "A", "B", "TOP"}},
      {{"TOP", "TOP"}, "y", {"C", "A", "B", "TOP", "TOP"}},
      {{"TOP", "A"}, "n", {"TOP", "A"}},
      {{"TOP"}, "yes", {"TOP"}},
      {{"TOP"}, "  n ", {"TOP"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"{", dir / "SRC", dir / "DST"};
    words.insert(words.end(), c.names.begin(), c.names.end());
    const InProcessRun run = RunInProcess(words, {c.lesser});
    EXPECT_EQ(run.status, 0) << c.names[0];
    // The order is read from the files line at each blink, one per finished cell. The folder
    // cannot show it, as the files are put in place together at the end and DST is not emptied
    // between cases.
    EXPECT_EQ(WrittenOrder(run.rec->filesAtBlink, ".PXF"), c.order) << c.names.size() << c.lesser;
  }
  EXPECT_EQ(ReadBytes(Dst("TOP.PXF")), ExpectedPxf("TOP"));
  EXPECT_EQ(ReadBytes(Dst("C.PXF")), ExpectedPxf("C"));
}

TEST_F(ExportTest, MissingCellFilesGiveEmptyPxfFilesAndAMajorError) {
  std::filesystem::remove(Src("C.BPV"));
  std::filesystem::remove(Src("A.CEL"));
  const testkit::RunResult r = RunTool(dir.path(), {"{", "SRC", "DST"}, "y\n");
  // A major error does not stop the job in spite of the closing message: every cell still gets its
  // turn and the files are committed. Only the ending box and the status change.
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.out.find("SRC\\C.BPV is Missing ... Empty PXF File Generated!"), std::string::npos);
  EXPECT_NE(r.out.find("SRC\\A.CEL is Missing ... Empty PXF File Generated!"), std::string::npos);
  EXPECT_NE(LastScreen(r).find("Major Error Occurred ... Conversion Aborted!"), std::string::npos);
  EXPECT_NE(LastScreen(r).find("Paused ... Hit any Key to Exit"), std::string::npos);
  // Header counts from what was read; the entry's reference count stays.
  EXPECT_EQ(ReadBytes(Dst("C.PXF")), Crlf(HeaderLines("C", "3.10", " 4 ", "um", 1, {0, 0, 10, 20}, 0, 0, 0, 0)));
  // A.BPV was read, so the path count 1 and vertex count 4 are real and the path follows. The
  // final 1 is the reference count from the catalogue entry, although no reference could be read.
  EXPECT_EQ(ReadBytes(Dst("A.PXF")), Crlf({"=H", "A", "3.10", "3.5", " 4 ", "um", kDate, kTime,
                                          " 2 -120  30 -100  40 ", " 0  1  4  1 ", "=P", " 1  0  4 ",
                                          " 0  0  10  0  10  10  0  0 "}));
  // CELLS.REF lists every cell, also those whose files were missing.
  EXPECT_EQ(ReadBytes(Dst("CELLS.REF")), testkit::EncodeCatalogue(drawing));
}

// The walk reads the references first and the cell's own file reads them
// again, so a missing .CEL is reported twice there; without the walk, once.
TEST_F(ExportTest, AMissingCelIsReportedByTheWalkAndAgainByTheCell) {
  std::filesystem::remove(Src("A.CEL"));
  const std::string warning = "SRC\\A.CEL is Missing ... Empty PXF File Generated!";
  for (const auto& [answer, times] : {std::pair{"y\n", 2}, std::pair{"n\n", 1}}) {
    // Starting from an empty DST makes the listing below speak for this answer alone.
    std::filesystem::remove_all(dir / "DST");
    std::filesystem::create_directory(dir / "DST");
    const testkit::RunResult r = RunTool(dir.path(), {"{", "SRC", "DST", "A"}, answer);
    EXPECT_EQ(r.exitStatus, 1) << answer;
    int shown = 0;
    // Counts appearances in the whole output, moving one character past each hit so that the
    // search ends.
    for (std::size_t at = r.out.find(warning); at != std::string::npos; at = r.out.find(warning, at + 1)) ++shown;
    EXPECT_EQ(shown, times) << answer << r.out;
    EXPECT_NE(LastScreen(r).find("Major Error Occurred ... Conversion Aborted!"), std::string::npos) << answer;
    // No references were read, so the walk found nothing below A.
    EXPECT_EQ(testkit::ListFolder(dir / "DST"), "A.PXF") << answer;
  }
}

TEST_F(ExportTest, ListsLongerThanTheFormAllowsGiveEmptyPxfFiles) {
  // BOX=0 leaves no room for the box in C.BPV, so the file is refused rather than missing. The
  // outcome is the same: the geometry counts are cleared and a PXF file with header alone is
  // written.
  drawing.form = "RANK=5\r\nBOX=0\r\nPATH=200\r\nVTX=2000\r\nCELL=200\r\n";
  drawing.WriteTo(dir / "SRC");
  const testkit::RunResult r = RunTool(dir.path(), {"{", "SRC", "DST", "C"}, "n\n");
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.out.find("SRC\\C.BPV Exceeds BOX ... Empty PXF File Generated!"), std::string::npos) << r.out;
  EXPECT_EQ(ReadBytes(Dst("C.PXF")), Crlf(HeaderLines("C", "3.10", " 4 ", "um", 1, {0, 0, 10, 20}, 0, 0, 0, 0)));
}

// A catalogue whose ranks do not fall along its references (here a cycle)
// is reported, and the walk ends.
TEST_F(ExportTest, RanksAgainstTheReferencesAreReportedNotWalked) {
  testkit::FixtureDrawing cyclic;
  // X (rank 3) may walk to Y (rank 2), but Y places X again, and 3 is not below 2. That reference
  // is reported and passed over, then Y and X are written in turn, so the recursion ends after two
  // levels.
  cyclic.cells = {{"X", 3, {-1, -1, 1, 1}, {}, {}, {{"Y", 0, false, 0, 0, 0}}, 0},
                  {"Y", 2, {-1, -1, 1, 1}, {}, {}, {{"X", 0, false, 0, 0, 0}}, 0}};
  cyclic.WriteTo(dir / "SRC");
  const InProcessRun run = RunInProcess({"{", dir / "SRC", dir / "DST", "X"}, {"y"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(WrittenOrder(run.rec->filesAtBlink, ".PXF"), (std::vector<std::string>{"Y", "X"}));
  bool reported = false;
  // The major error box follows the warning, so every snapshot is searched and not just the last.
  for (const std::string& shot : run.rec->snapshots) {
    reported = reported || shot.find("The Cell Rank of X is not below that of Y!") != std::string::npos;
  }
  EXPECT_TRUE(reported);
}

TEST_F(ExportTest, NamesNotInTheCatalogueAreReportedAndSkipped) {
  const testkit::RunResult r = RunTool(dir.path(), {"{", "SRC", "DST", "nosuch", "c"}, "n\n");
  // The usual ending, but not a success for a script.
  EXPECT_EQ(r.exitStatus, 1);
  // A skipped cell is not among the cases EndRun pauses for: the run counts as completed until
  // after the pause check, and only then does the status become a failure.
  EXPECT_EQ(LastScreen(r).find("Paused ... Hit any Key to Exit"), std::string::npos);
  EXPECT_NE(r.out.find("NOSUCH is Missing from CELLS.DBD ... PXF can't be Made!"), std::string::npos);
  // The unknown name does not stop the list, and the lower-case "c" finds cell C. Named jobs stage
  // no CELLS.REF.
  EXPECT_EQ(testkit::ListFolder(dir / "DST"), "C.PXF");
  const InProcessRun run = RunInProcess({"{", dir / "SRC", dir / "DST", "C"}, {"n"});
  ASSERT_EQ(run.rec->questions.size(), 1u);
  EXPECT_EQ(run.rec->questions[0],
            "▒▒▒      Named Cell Conversion ... Make Lesser Cells (y or n)? (y)" + std::string(11, ' ') + "▒▒▒");
}

// Only a bad cell list has a closing box of its own; the other failures have already shown their
// message and end with the pause alone.
TEST_F(ExportTest, MissingDrawingFilesEndTheRun) {
  struct Case {
    const char* remove;
    std::vector<std::string> args;
    const char* message;
    const char* closing;
  } cases[] = {
      {"CELLS.DBD", {"{", "SRC", "DST"}, "SRC\\CELLS.DBD is Missing!",
       "Cell List is Incorrect or Missing ... Conversion Aborted!"},
      {"CONSTS.DBD", {"{", "SRC", "DST", "A"}, "SRC\\CONSTS.DBD is Missing!", "Paused ... Hit any Key to Exit"},
      {"FORM.DBD", {"{", "SRC", "DST"}, "SRC\\FORM.DBD is Missing!", "Paused ... Hit any Key to Exit"},
      {"", {"{", "NOWHERE", "DST"}, "Path is Incorrect ... Conversion Aborted!", "Paused ... Hit any Key to Exit"},
  };
  for (const Case& c : cases) {
    // Restores the file that the case before removed. An empty `remove` deletes nothing, because
    // there the path itself is wrong.
    drawing.WriteTo(dir / "SRC");
    if (*c.remove) std::filesystem::remove(Src(c.remove));
    const testkit::RunResult r = RunTool(dir.path(), c.args, "y\ny\n");
    EXPECT_EQ(r.exitStatus, 1) << c.message;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.message << r.out;
    EXPECT_NE(LastScreen(r).find(c.closing), std::string::npos) << c.message;
    EXPECT_EQ(testkit::ListFolder(dir / "DST"), "") << c.message;
  }
}

TEST_F(ExportTest, EscStopsBeforeTheNextCellAndWritesNoCellsRef) {
  const InProcessRun run = RunInProcess({"{", dir / "SRC", dir / "DST"}, {"y"}, 2);
  EXPECT_EQ(run.status, 1);
  // TOP and A had their turns before the abort, and ExportJob commits finished files however the
  // job ended. CELLS.REF is staged only when the run was not aborted, so it never names cells that
  // were not exported.
  EXPECT_EQ(testkit::ListFolder(dir / "DST"), "A.PXF TOP.PXF");
  EXPECT_EQ(ReadBytes(Dst("A.PXF")), ExpectedPxf("A"));
  ASSERT_FALSE(run.rec->snapshots.empty());
  EXPECT_NE(run.rec->snapshots.back().find("Aborted ... Conversion may be Incomplete!"), std::string::npos);
}

// New text goes to a temporary and replaces the old file only at the commit, so a write that fails
// cannot damage what was there. The listing shows that no temporary stays behind either.
TEST_F(ExportTest, AFullDiskAbortsAndLeavesTheOldFileWhole) {
  testkit::WriteBytes(Dst("TOP.PXF"), "old");
  const testkit::RunResult r = RunTool(dir.path(), {"{", "SRC", "DST"}, "y\n", 100);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.out.find("Disk is Full!"), std::string::npos) << r.out;
  EXPECT_NE(LastScreen(r).find("Aborted ... Conversion may be Incomplete!"), std::string::npos);
  EXPECT_EQ(ReadBytes(Dst("TOP.PXF")), "old");
  EXPECT_EQ(testkit::ListFolder(dir / "DST"), "TOP.PXF");
}

}  // namespace
}  // namespace pxf
