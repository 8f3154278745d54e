// Where the tool's lines, questions and messages stand on the screen and in
// which colours, read from screen memory at every wait and line input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "pxf/pxf_test_support.h"

namespace pxf {
namespace {

using namespace pxf::testing;
using testkit::FixtureCell;
using testkit::ReadBytes;

// The screen is held by value, so a shot still shows the moment it was taken after the run has
// painted over it.
struct Shot {
  std::string why;  // "line", "wait" or "end"
  platform::ScreenMemory screen;
};

// Held through a shared_ptr by both the device and the ScreenRun: RunPxf takes the device over,
// and the tests read the record after it returns.
struct Seen {
  std::vector<Shot> shots;
  std::vector<std::string> stepLines;  // each new text of row 8, in order
};

class ScreenDevice : public testkit::TestDevice {
 public:
  explicit ScreenDevice(std::shared_ptr<Seen> s) : seen(std::move(s)) { batch = true; }
  void Present(const platform::ScreenMemory& screen) override {
    const std::string step = Trimmed(screen.RowBytes(8, 5, 76));
    // The same step can be presented many times, so a text equal to the last one recorded is
    // dropped, even with a blank row in between. A text that comes back after a different one is
    // recorded again.
    if (!step.empty() && (seen->stepLines.empty() || seen->stepLines.back() != step)) seen->stepLines.push_back(step);
    TestDevice::Present(screen);
  }
  // The shot is taken before the base device answers, so it shows what the operator would be
  // looking at when the key is wanted.
  int WaitKey(const platform::ScreenMemory& screen) override {
    seen->shots.push_back({"wait", screen});
    return TestDevice::WaitKey(screen);
  }
  // The screen can be changed by the base call, so the shot comes first: a question is recorded
  // without its answer, ending in the blank after the default.
  std::optional<std::string> ReadLine(platform::ScreenMemory& screen) override {
    seen->shots.push_back({"line", screen});
    return TestDevice::ReadLine(screen);
  }
  void Snapshot(const platform::ScreenMemory& screen) override {
    seen->shots.push_back({"end", screen});
    TestDevice::Snapshot(screen);
  }
  static std::string Trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(' ');
    // An all-blank row gives an empty string. Otherwise a last non-blank surely exists: "  ab "
    // has its first at 2 and its last at 3, so two characters are taken.
    return a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') - a + 1);
  }
  std::shared_ptr<Seen> seen;
};

struct ScreenRun {
  int status = -1;
  std::shared_ptr<Seen> seen = std::make_shared<Seen>();
  // Searches from the newest shot back. The pointer leads into the shared record, so the ScreenRun
  // must stay alive while it is used; nullptr means no such shot, which is why the tests check
  // Count or the pointer first where the shot is in doubt.
  const Shot* Last(const std::string& why) const {
    for (auto it = seen->shots.rbegin(); it != seen->shots.rend(); ++it) {
      if (it->why == why) return &*it;
    }
    return nullptr;
  }
  int Count(const std::string& why) const {
    int n = 0;
    for (const Shot& s : seen->shots) n += s.why == why ? 1 : 0;
    return n;
  }
};

// Runs the whole tool in this process on a ScreenDevice. The words are the command line, the lines
// answer questions in order and the keys are queued for the device. The device keeps its own share
// of run.seen, so moving it into RunPxf loses nothing.
ScreenRun RunWithScreens(const std::vector<std::string>& words, const std::vector<std::string>& lines,
                   const std::vector<int>& keys = {}) {
  ScreenRun run;
  auto device = std::make_unique<ScreenDevice>(run.seen);
  for (const auto& l : lines) device->lines.push_back(l);
  for (int k : keys) device->keys.push_back(k);
  FixTheClock();
  run.status = RunPxf(words, std::move(device));
  return run;
}

// Centring: the integer nearest to M - L / 2, halves to the even neighbour.
int CentreStart(int centre, const std::string& text) {
  // With centre 41, a text of 7 gives 37.5 and starts at 38, while a text of 5 gives 38.5 and also
  // starts at 38. Rounding halves upwards would put the second one column off. This relies on the
  // default rounding mode.
  return static_cast<int>(std::nearbyint(centre - static_cast<double>(text.size()) / 2.0));
}

// Both ends of the column range are included. Colours are checked cell by cell, blanks too, so
// padding painted in the wrong colour fails even though its bytes match.
void ExpectText(const platform::ScreenMemory& s, int row, int column, const std::string& text, int fg, int bg) {
  const int last = column + static_cast<int>(text.size()) - 1;
  EXPECT_EQ(s.RowBytes(row, column, last), text) << "row " << row << "\n" << s.Snapshot();
  for (int col = column; col <= last; ++col) {
    EXPECT_EQ(s.ForegroundAt(row, col), fg) << text << " at " << row << "," << col;
    EXPECT_EQ(s.BackgroundAt(row, col), bg) << text << " at " << row << "," << col;
  }
}

// A negative width becomes an empty string; converted to size_t unchecked it would ask for an
// enormous one.
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), ' '); }

// A line of PXF's panels: blanks from column 5, the text centred on 41,
// blanks up to column 76, all in fg on 6.
void ExpectCentredLine(const platform::ScreenMemory& s, int row, const std::string& text, int fg) {
  // The end is one past the text, hence 77 for a line that stops at column 76. "Finding Outlines
  // ..." has 20 characters: it starts at 31, ends before 51, and gets 26 blanks on each side, 72
  // columns in all.
  const int start = CentreStart(41, text);
  const int end = start + static_cast<int>(text.size());
  ExpectText(s, row, 5, Blanks(start - 5) + text + Blanks(77 - end), fg, 6);
}

// A framed message with its top row, centred on 38.
void ExpectBox(const platform::ScreenMemory& s, int top, const std::string& text, int fg, int bg) {
  // This is the column of the frame's leading blank, not of the text, which begins three columns
  // further on. A text of 44 gives 16 and stands in columns 19 to 62, so it lines up with the
  // panel lines centred on 41.
  const int c = CentreStart(38, text);
  // The rule also covers the blank on each side of the text, which makes all three rows the text's
  // length plus 6.
  const std::string rule(text.size() + 2, '\xC4');
  ExpectText(s, top, c, " \xDA" + rule + "\xBF ", fg, bg);
  ExpectText(s, top + 1, c, " \xB3 " + text + " \xB3 ", fg, bg);
  ExpectText(s, top + 2, c, " \xC0" + rule + "\xD9 ", fg, bg);
}

void ExpectStatus(const platform::ScreenMemory& s, const std::string& text) {
  // Right-aligned so that the last character, a blank in the texts used here, falls in column 80:
  // the 31 characters of the "Working" line start at column 50.
  ExpectText(s, 25, 81 - static_cast<int>(text.size()), text, 15, 1);
}

void ExpectEmptyPanelRow(const platform::ScreenMemory& s, int row) {
  // Columns 4 to 77, one wider on each side than a centred line. The colour matters as much as the
  // blanks: a row blanked in a message's colour is not a cleared one.
  ExpectText(s, row, 4, Blanks(74), 7, 6);
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short relative paths keep the process and file lines readable.
    char* cwd = getcwd(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    // getcwd allocated the buffer, so the path is copied before the buffer is freed.
    home = cwd;
    std::free(cwd);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    std::filesystem::create_directory("SRC");
    std::filesystem::create_directory("DST");
  }
  // The working directory belongs to the whole process, so it has to be put back before the next
  // test starts.
  void TearDown() override { EXPECT_EQ(chdir(home.c_str()), 0); }
  testkit::TempDir dir;
  std::string home;
};

// The counts are, in order, boxes, paths, path vertices and placed cells. They go into the header
// as given and are not worked out from the records, so a caller must keep the two in step or
// differ on purpose.
std::string PxfText(const std::string& name, int rank, std::array<int, 4> counts, const std::vector<std::string>& rec) {
  std::vector<std::string> lines =
      HeaderLines(name, "3.10", " 4 ", "um", rank, {0, 0, 10, 10}, counts[0], counts[1], counts[2], counts[3]);
  lines.insert(lines.end(), rec.begin(), rec.end());
  return Crlf(lines);
}

TEST_F(ScreenTest, ExportProcessLineQuestionWarningStepAndFilesLines) {
  SmallDrawing().WriteTo("SRC");
  // The empty answer takes the question's default, y. NOSUCH comes before C to show that the run
  // goes on after the warning.
  const ScreenRun run = RunWithScreens({"{", "SRC", "DST", "NOSUCH", "C"}, {""});
  EXPECT_EQ(run.status, 1);  // NOSUCH was left out

  ASSERT_EQ(run.Count("line"), 1);
  const platform::ScreenMemory& asked = run.Last("line")->screen;
  ExpectCentredLine(asked, 6, "Named Internal Cell Files in SRC\\ -> PXF Files in DST\\", 14);
  ExpectText(asked, 19, 10, "Named Cell Conversion ... Make Lesser Cells (y or n)? (y) ", 10, 6);
  ExpectText(asked, 3, 36, " Process ", 11, 6);
  ExpectText(asked, 11, 32, " Files Generated ", 11, 6);
  ExpectText(asked, 15, 36, " Messages ", 11, 6);
  ExpectStatus(asked, "Working ... Hit <esc> to Abort ");

  // The name not in the catalogue: a warning, the question already cleared.
  ASSERT_EQ(run.Count("wait"), 1);
  const platform::ScreenMemory& warned = run.Last("wait")->screen;
  ExpectCentredLine(warned, 8, "Doing Conversions for NOSUCH ...", 15);
  ExpectBox(warned, 18, "NOSUCH is Missing from CELLS.DBD ... PXF can't be Made!", 4, 7);
  ExpectEmptyPanelRow(warned, 16);
  ExpectEmptyPanelRow(warned, 17);
  ExpectStatus(warned, "Paused ... Hit any Key to Continue ");

  // No pause at the end; the warning was cleared from row 16 down.
  const platform::ScreenMemory& end = run.Last("end")->screen;
  ExpectCentredLine(end, 8, "Doing Conversions for C ...", 15);
  // The size shown is compared with the length of the expected text, and the last check compares
  // the file itself with that same text.
  ExpectCentredLine(end, 13, "DST\\C.PXF   " + std::to_string(ExpectedPxf("C").size()) + " bytes", 10);
  for (int row = 16; row <= 23; ++row) ExpectEmptyPanelRow(end, row);
  ExpectStatus(end, "Working ... Hit <esc> to Abort ");
  EXPECT_EQ(ReadBytes("DST/C.PXF"), ExpectedPxf("C"));
}

// Each ending by its first case that holds; all but the last end with the exit pause.
TEST_F(ScreenTest, EndingsAndTheExitPause) {
  SmallDrawing().WriteTo("SRC");
  testkit::WriteBytes("DST/FORM.DBD", SmallDrawing().form);
  // A case with neither a closing line nor a box is one that ends quietly: status 0, no pause.
  struct Case {
    const char* what;
    std::vector<std::string> words;
    std::vector<std::string> lines;
    // 27 is the Esc key.
    std::vector<int> keys;
    const char* closingLine;  // row 19, 14 on 6
    const char* fatalBox;     // top row 18, 15 on 4
  } cases[] = {
      {"Esc", {"{", "SRC", "DST", "C"}, {"n"}, {27}, "Aborted ... Conversion may be Incomplete!", nullptr},
      {"replace declined", {"{", "SRC", "DST"}, {""}, {}, nullptr, nullptr},
      {"no CELLS.REF", {"}", "SRC", "DST"}, {}, {}, nullptr,
       "Cell List is Incorrect or Missing ... Conversion Aborted!"},
      {"no directory", {"}", "SRC", "NODIR"}, {}, {}, nullptr, "Path is Incorrect ... Conversion Aborted!"},
      // Last: it leaves the empty PXF file behind.
      {"missing .BPV", {"{", "SRC", "DST", "C"}, {"n"}, {}, nullptr, "Major Error Occurred ... Conversion Aborted!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case is picked out by its label, so the two strings must stay the same. The file goes
    // only now because the Esc case exports the same cell.
    if (std::string(c.what) == "missing .BPV") std::filesystem::remove("SRC/C.BPV");
    const ScreenRun run = RunWithScreens(c.words, c.lines, c.keys);
    if (!c.closingLine && !c.fatalBox) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.Count("wait"), 0);
      // The folders are shared by the cases, so this also shows that the Esc case before it left
      // no file.
      EXPECT_EQ(testkit::ListFolder("DST"), "FORM.DBD");
      continue;
    }
    EXPECT_EQ(run.status, 1);
    ASSERT_NE(run.Last("wait"), nullptr);
    // The last shot is the end snapshot, so the one before it must be the exit pause; the check on
    // its kind fails if anything else was recorded between them.
    const Shot& pause = run.seen->shots[run.seen->shots.size() - 2];
    ASSERT_EQ(pause.why, "wait");  // the exit pause is the last wait, right before the end
    ExpectStatus(pause.screen, "Paused ... Hit any Key to Exit ");
    if (c.closingLine) ExpectCentredLine(pause.screen, 19, c.closingLine, 14);
    if (c.fatalBox) ExpectBox(pause.screen, 18, c.fatalBox, 15, 4);
  }
  EXPECT_EQ(testkit::ListFolder("DST"), "C.PXF FORM.DBD");
}

TEST_F(ScreenTest, ImportFullAndCountLinesAndTheStepLines) {
  // BOX=2 is the limit the three boxes exceed; the path and its two vertices are well within
  // theirs.
  testkit::WriteBytes("DST/FORM.DBD", "RANK=5\r\nBOX=2\r\nPATH=20\r\nVTX=100\r\nCELL=20\r\n");
  // Three boxes where two fit: the reading stops, so the path is not read either.
  testkit::WriteBytes("SRC/A.PXF", PxfText("A", 1, {3, 1, 2, 0},
                                           {"=B", " 1  0  0  1  1 ", "=B", " 1  0  0  1  1 ", "=B", " 1  0  0  1  1 ",
                                            "=P", " 1  0  2 ", " 0  0  5  5 "}));
  const ScreenRun run = RunWithScreens({"}", "SRC", "DST", "A"}, {"n"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.seen->stepLines, (std::vector<std::string>{"Making Destination CELLS.DBD ...",
                                                           "Doing Conversions for A ...", "Finding Outlines ..."}));
  ASSERT_EQ(run.Count("wait"), 3);  // missing CELLS.DBD, the warning lines, the exit pause
  // Shot 0 is the question's line input, so the three waits are shots 1 to 3.
  const platform::ScreenMemory& missing = run.seen->shots[1].screen;
  ExpectBox(missing, 18, "DST\\CELLS.DBD is Missing!", 4, 7);

  const platform::ScreenMemory& lines = run.seen->shots[2].screen;
  ExpectStatus(lines, "Paused ... Hit any Key to Continue ");
  ExpectText(lines, 18, 8, Blanks(69), 7, 6);  // nothing for the references
  const std::string full = "B Full (T= 3,I= 2)";
  // The left half runs from column 8 to 43 and the right from 44 to 76, each padded to its full
  // width: 18 characters of text here are followed by 18 blanks.
  ExpectText(lines, 19, 8, full + Blanks(44 - 8 - static_cast<int>(full.size())), 12, 6);
  const std::string counts[] = {"? B Count (T= 3,I= 2)", "? P Count (T= 1,I= 0)", "? V Count ( T= 2,I= 0)"};
  for (int k = 0; k < 3; ++k) {
    ExpectText(lines, 19 + k, 44, counts[k] + Blanks(77 - 44 - static_cast<int>(counts[k].size())), 14, 6);
  }
  // Row 20 has a Count line on the right but no Full line on the left, since the paths did not
  // exceed their limit.
  ExpectText(lines, 20, 8, Blanks(36), 7, 6);

  // The lines were cleared before the run went on; the cell was not stored.
  const platform::ScreenMemory& exit = run.seen->shots[3].screen;
  ExpectBox(exit, 18, "Major Error Occurred ... Conversion Aborted!", 15, 4);
  ExpectEmptyPanelRow(exit, 21);
  EXPECT_EQ(testkit::ListFolder("DST"), "CELLS.DBD FORM.DBD");
  // The catalogue was made before the cell was read, so it remains, with a count of zero.
  EXPECT_EQ(ReadBytes("DST/CELLS.DBD"), " 0 \r\n");
}

TEST_F(ScreenTest, ImportOfAllCellsShowsTheSortStepFirst) {
  testkit::WriteBytes("DST/FORM.DBD", "RANK=5\r\nBOX=20\r\nPATH=20\r\nVTX=100\r\nCELL=20\r\n");
  testkit::WriteBytes("SRC/A.PXF", PxfText("A", 1, {1, 0, 0, 0}, {"=B", " 1  0  0  10  10 "}));
  testkit::WriteBytes("SRC/CELLS.REF", " 1 \r\nA\r\n 1  0  0  10  10  1  0  0  0 \r\n");
  // With no cell names after the folders the run takes all cells. The default answer here is n, so
  // y has to be typed.
  const ScreenRun run = RunWithScreens({"}", "SRC", "DST"}, {"y"});
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.Count("line"), 1);
  const platform::ScreenMemory& asked = run.Last("line")->screen;
  ExpectCentredLine(asked, 6, "All PXF Cell Files in SRC\\ -> Internal Files in DST\\", 14);
  ExpectText(asked, 19, 7, "All Destination Cells will be Replaced ... Continue (y or n)? (n) ", 10, 6);
  EXPECT_EQ(run.seen->stepLines,
            (std::vector<std::string>{"Reading and Sorting CELLS.REF ...", "Making Destination CELLS.DBD ...",
                                      "Doing Conversions for A ...", "Finding Outlines ..."}));
  const platform::ScreenMemory& end = run.Last("end")->screen;
  ExpectCentredLine(end, 13, "DST\\A.BPV   384 bytes", 10);
  ExpectEmptyPanelRow(end, 19);  // the question was cleared once answered
  EXPECT_EQ(ReadBytes("DST/CELLS.DBD"), " 1 \r\nA\r\n 1  0  0  10  10  1  0  0  0 \r\n");
}

// A cell that places another has its .CEL on the same Files Generated line as its .BPV.
TEST_F(ScreenTest, ImportShowsTheCelBesideTheBpv) {
  testkit::WriteBytes("DST/FORM.DBD", "RANK=5\r\nBOX=20\r\nPATH=20\r\nVTX=100\r\nCELL=20\r\n");
  testkit::WriteBytes("SRC/A.PXF", PxfText("A", 1, {1, 0, 0, 0}, {"=B", " 1  0  0  10  10 "}));
  testkit::WriteBytes("SRC/TOP.PXF",
                      PxfText("TOP", 2, {1, 0, 0, 1}, {"=C", "A", " 0  0  0  0 ", "=B", " 1  0  0  10  10 "}));
  // TOP is listed first but has rank 2, so sorting by rank puts A, rank 1, ahead of it. TOP is
  // therefore converted last and its files line is the one still on the screen at the end. A
  // values line may hold the rank alone.
  testkit::WriteBytes("SRC/CELLS.REF", " 2 \r\nTOP\r\n 2 \r\nA\r\n 1 \r\n");
  const ScreenRun run = RunWithScreens({"}", "SRC", "DST"}, {"y"});
  EXPECT_EQ(run.status, 0);
  ExpectCentredLine(run.Last("end")->screen, 13, "DST\\TOP.BPV   384 bytes        DST\\TOP.CEL   128 bytes", 10);
}

// A full catalogue takes a new version of a cell it holds, but no new cell:
// the warning ends the job, and what was stored is kept in CELLS.DBD.
TEST_F(ScreenTest, TooManyCellsInTheCollectionAbortsTheImport) {
  testkit::FixtureDrawing full;
  // 255 cells fill the catalogue. Their box of -1 to 1 differs from the 0 to 10 of the PXF files,
  // so a replaced cell can be told from an untouched one.
  for (int i = 1; i <= 255; ++i) full.cells.push_back(FixtureCell{"C" + std::to_string(i), 1, {-1, -1, 1, 1}, {}, {}, {}, 0});
  full.WriteTo("DST");
  testkit::WriteBytes("SRC/C1.PXF", PxfText("C1", 1, {1, 0, 0, 0}, {"=B", " 1  0  0  10  10 "}));
  testkit::WriteBytes("SRC/NEW.PXF", PxfText("NEW", 1, {1, 0, 0, 0}, {"=B", " 1  0  0  10  10 "}));
  testkit::WriteBytes("SRC/C2.PXF", PxfText("C2", 1, {1, 0, 0, 0}, {"=B", " 1  0  0  10  10 "}));
  // C1 is already held, NEW is not, and C2 is held but comes after the refusal.
  const ScreenRun run = RunWithScreens({"}", "SRC", "DST", "C1", "NEW", "C2"}, {"n"});
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.Count("wait"), 2);
  ExpectBox(run.seen->shots[1].screen, 18, "There are Too Many Cells in the Collection!", 4, 7);
  ExpectCentredLine(run.seen->shots[2].screen, 19, "Aborted ... Conversion may be Incomplete!", 14);
  // C2 would have found its place in the catalogue, so its missing step shows that the job ended
  // at NEW and did not merely skip it.
  EXPECT_EQ(std::count(run.seen->stepLines.begin(), run.seen->stepLines.end(), "Doing Conversions for C2 ..."), 0);

  testkit::FixtureDrawing expected = full;
  // Only C1 changes: it takes the box and the single shape of its PXF file, while the other 254
  // entries stay as they were.
  expected.cells[0] = FixtureCell{"C1", 1, {0, 0, 10, 10}, {{1, 0, 0, 10, 10}}, {}, {}, 0};
  EXPECT_EQ(ReadBytes("DST/CELLS.DBD"), testkit::EncodeCatalogue(expected));
  EXPECT_EQ(ReadBytes("DST/C1.BPV"), testkit::EncodeBpv(expected.cells[0]));
  EXPECT_EQ(ReadBytes("DST/C2.BPV"), testkit::EncodeBpv(full.cells[1]));
  EXPECT_FALSE(std::filesystem::exists("DST/NEW.BPV"));
}

}  // namespace
}  // namespace pxf
