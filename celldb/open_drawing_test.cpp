/*
 * Runs OpenDrawing against real folders, each spoiled in one particular way, and checks the status
 * and what is handed back. Each row of kCases first changes a good Drawing through its make
 * function, then states the expected outcome. The main test goes through the table twice, without
 * and with a step runner, and expects the same results both times. Two further tests cover the
 * initial limits and the exclusion between writers and readers.
 */
#include "celldb/open_drawing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/directory_lock.h"
#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/temp_dir.h"

namespace celldb {
namespace {

using P = DrawingPart;
using S = DrawingStatus;

// The lock comes first, so a row that expects kInUse also shows that no file was read before it.
const std::vector<P> kAll = {P::kLock, P::kLimits, P::kCatalogue, P::kConstants};

// A good drawing of two cells in its own folder D.
struct Drawing {
  // Must be declared before dir, whose initializer uses it.
  testkit::TempDir root;
  std::string dir = root / "D/";
  // TOP refers to INV, so the catalogue holds two cells, INV at index 1 and TOP at index 2. The
  // last line of the constants has 32 colour letters, four runs of eight.
  Drawing() {
    testkit::FixtureDrawing d;
    d.form = "RANK=4\r\nBOX=10\r\nPATH=20\r\nVTX=30\r\nCELL=40\r\n";
    d.consts = "3.10\r\n 4 \r\nUM\r\nRGBCYMWKRGBCYMWKRGBCYMWKRGBCYMWK\r\n";
    d.cells = {{"INV", 1, {0, 0, 10, 5}, {{1, 0, 0, 10, 5}}, {}, {}, 0},
               {"TOP", 2, {0, 0, 10, 5}, {{1, 0, 0, 10, 5}}, {}, {{"INV"}}, 0}};
    std::filesystem::create_directories(root / "D");
    d.WriteTo(root / "D");
  }
  void Write(const std::string& name, const std::string& bytes) const { testkit::WriteBytes(dir + name, bytes); }
  // A file of `bytes` bytes that takes no room.
  void Sparse(const std::string& name, off_t bytes) const {
    // truncate needs an existing file, so an empty one is written first and then stretched.
    Write(name, "");
    ASSERT_EQ(::truncate((dir + name).c_str(), bytes), 0);
  }
};

struct Case {
  const char* what;
  // Spoils the drawing, or takes the second argument as another program's lock.
  std::function<void(const Drawing&, platform::DirectoryLock&)> make;
  std::vector<P> parts;
  ConstantsReading reading;
  S status;
  P part;            // when not kOpened
  // Empty for the lock, whose file name is the directory prefix itself.
  const char* file;  // the part's file under D/, when not kOpened
  bool trapped;
  int code;          // of the trapped error
  // Stays 2 when only the constants fail, since the catalogue was read before them; it is 0 when
  // the catalogue fails or is never reached.
  int cells;         // in the catalogue handed back
};

void Nothing(const Drawing&, platform::DirectoryLock&) {}

// The two oversized rows differ in trapped: FORM.DBD is refused by an error, while CELLS.DBD is
// refused through the catalogue's own result. Both must end as kTooLarge. In the same way an
// absent file is a plain status, but an absent folder is a trapped error, met already at the lock.
const Case kCases[] = {
    {"good", Nothing, kAll, ConstantsReading::kWithColours, S::kOpened, P::kLock, "", false, 0, 2},
    {"FORM.DBD absent", [](const Drawing& d, platform::DirectoryLock&) { ::unlink((d.dir + "FORM.DBD").c_str()); },
     kAll, ConstantsReading::kFirstTextItem, S::kMissing, P::kLimits, "FORM.DBD", false, 0, 0},
    {"CELLS.DBD absent", [](const Drawing& d, platform::DirectoryLock&) { ::unlink((d.dir + "CELLS.DBD").c_str()); },
     kAll, ConstantsReading::kFirstTextItem, S::kMissing, P::kCatalogue, "CELLS.DBD", false, 0, 0},
    {"CONSTS.DBD absent", [](const Drawing& d, platform::DirectoryLock&) { ::unlink((d.dir + "CONSTS.DBD").c_str()); },
     kAll, ConstantsReading::kFirstTextItem, S::kMissing, P::kConstants, "CONSTS.DBD", false, 0, 2},
    // Constants before the catalogue, as the stream export reads them: the
    // first missing file in that order is the one said.
    {"both absent, constants first",
     [](const Drawing& d, platform::DirectoryLock&) {
       ::unlink((d.dir + "CONSTS.DBD").c_str());
       ::unlink((d.dir + "CELLS.DBD").c_str());
     },
     {P::kLock, P::kConstants, P::kCatalogue}, ConstantsReading::kWholeFirstLine, S::kMissing, P::kConstants,
     "CONSTS.DBD", false, 0, 0},
    {"CELLS.DBD cut", [](const Drawing& d, platform::DirectoryLock&) { d.Write("CELLS.DBD", " 2 \r\nINV\r\n 1  0 "); },
     kAll, ConstantsReading::kFirstTextItem, S::kCut, P::kCatalogue, "CELLS.DBD", true, platform::kInputPastEnd, 0},
    {"CONSTS.DBD cut", [](const Drawing& d, platform::DirectoryLock&) { d.Write("CONSTS.DBD", "3.10\r\n"); }, kAll,
     ConstantsReading::kFirstTextItem, S::kCut, P::kConstants, "CONSTS.DBD", true, platform::kInputPastEnd, 2},
    // The layer colours are the plotter's only, and may be left out.
    {"CONSTS.DBD without colours", [](const Drawing& d, platform::DirectoryLock&) { d.Write("CONSTS.DBD", "3.10\r\n 4 \r\nUM\r\n"); },
     kAll, ConstantsReading::kWithColours, S::kOpened, P::kLock, "", false, 0, 2},
    {"FORM.DBD oversized", [](const Drawing& d, platform::DirectoryLock&) { d.Sparse("FORM.DBD", off_t{8} << 30); },
     kAll, ConstantsReading::kFirstTextItem, S::kTooLarge, P::kLimits, "FORM.DBD", true, platform::kFileTooLarge, 0},
    {"CELLS.DBD oversized", [](const Drawing& d, platform::DirectoryLock&) { d.Sparse("CELLS.DBD", off_t{2} << 20); },
     kAll, ConstantsReading::kFirstTextItem, S::kTooLarge, P::kCatalogue, "CELLS.DBD", false, 0, 0},
    {"CELLS.DBD names a path",
     [](const Drawing& d, platform::DirectoryLock&) {
       // The cell name contains a parent directory, which the catalogue must refuse; nothing is
       // thrown, so trapped stays false.
       d.Write("CELLS.DBD", " 1 \r\n..\\INV\r\n 1  0  0  10  5  1  0  0  0 \r\n");
     },
     kAll, ConstantsReading::kFirstTextItem, S::kRefused, P::kCatalogue, "CELLS.DBD", false, 0, 0},
    {"locked", [](const Drawing& d, platform::DirectoryLock& other) { other.Acquire(d.dir, platform::LockKind::kExclusive); },
     kAll, ConstantsReading::kFirstTextItem, S::kInUse, P::kLock, "", false, 0, 0},
    // A reader beside another reader is not kept out.
    {"shared beside a reader",
     [](const Drawing& d, platform::DirectoryLock& other) { other.Acquire(d.dir, platform::LockKind::kShared); }, kAll,
     ConstantsReading::kFirstTextItem, S::kOpened, P::kLock, "", false, 0, 2},
    {"folder absent", [](const Drawing& d, platform::DirectoryLock&) { std::filesystem::remove_all(d.root / "D"); },
     kAll, ConstantsReading::kFirstTextItem, S::kFileError, P::kLock, "", true, platform::kPathNotFound, 0},
    // Only the parts asked for are touched: no lock, no catalogue.
    {"limits alone", [](const Drawing& d, platform::DirectoryLock&) { ::unlink((d.dir + "CELLS.DBD").c_str()); },
     {P::kLimits}, ConstantsReading::kFirstTextItem, S::kOpened, P::kLock, "", false, 0, 0},
};

TEST(OpenDrawing, EachStatusAndWhatItHandsBack) {
  for (const bool withRunner : {false, true}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.what) + (withRunner ? ", through a runner" : ""));
      // Built anew for each row, since make may delete files or the whole folder.
      Drawing d;
      // Lives until the end of the row, so a lock that make takes is still held while OpenDrawing
      // runs.
      platform::DirectoryLock other;
      c.make(d, other);
      DrawingNeeds needs;
      needs.parts = c.parts;
      // Nonzero initial values, so the checks on rank 4 and cell 40 below can pass only if
      // FORM.DBD was really read.
      needs.initialLimits = kPlotterInitialLimits;
      needs.constantsReading = c.reading;
      std::vector<P> ran;
      std::vector<std::string> files;
      if (withRunner) {
        // As a tool's trap: every file error abandons the step.
        needs.runStep = [&](P part, const std::string& file, const std::function<void()>& step) {
          ran.push_back(part);
          files.push_back(file);
          try {
            step();
            return true;
          } catch (const platform::RunTimeError&) {
            return false;
          }
        };
      }
      const OpenedDrawing o = OpenDrawing(d.dir, needs);
      EXPECT_EQ(o.status, c.status);
      EXPECT_EQ(o.Opened(), c.status == S::kOpened);
      EXPECT_EQ(o.trapped, c.trapped);
      // Code 0 is expected wherever nothing was trapped, which shows that error kept its default.
      EXPECT_EQ(o.error.code, c.code);
      EXPECT_EQ(o.catalogue.count, c.cells);
      if (c.status != S::kOpened) {
        EXPECT_EQ(o.part, c.part);
        EXPECT_EQ(o.fileName, d.dir + c.file);
      }
      bool locks = false;
      for (const P p : c.parts) locks = locks || p == P::kLock;
      // A failure in a later part does not give the lock back: with CONSTS.DBD absent the result
      // still holds it. The row that asks for limits alone must hold none.
      const bool lockFailed = c.status != S::kOpened && c.part == P::kLock;
      EXPECT_EQ(o.lock.Held(), locks && !lockFailed) << "held only when taken";
      if (withRunner) {
        // The parts in order, up to the one that failed, each with its file.
        std::vector<P> expected;
        for (const P p : c.parts) {
          expected.push_back(p);
          // The failing part itself was run, so it is added before the loop stops.
          if (c.status != S::kOpened && p == c.part) break;
        }
        EXPECT_EQ(ran, expected);
        for (std::size_t i = 0; i < ran.size(); ++i) EXPECT_EQ(files[i], DrawingFileName(d.dir, ran[i]));
      }
      // The cell count leaves out the row that asks for limits alone, which opens without a
      // catalogue or constants to look at.
      if (c.status == S::kOpened && c.cells > 0) {
        EXPECT_EQ(o.limits.rank, 4);
        EXPECT_EQ(o.limits.cell, 40);
        EXPECT_EQ(o.catalogue.slots[2].name, "TOP");
        EXPECT_EQ(o.catalogue.FindCell("INV"), 1);
        EXPECT_EQ(o.constants.unitsPerPhysical, 4.0f);
        // Only the row "good" has both a colour line and a reading that asks for colours, hence 32
        // there and 0 in the other opened rows.
        EXPECT_EQ(o.constants.layerColours.size(), std::string(c.what) == "good" ? 32u : 0u);
      }
      // For an oversized catalogue the status says kTooLarge, but the catalogue's own result must
      // still say that it was refused.
      if (c.status == S::kRefused || (c.status == S::kTooLarge && c.part == P::kCatalogue)) {
        EXPECT_EQ(o.catalogueRead.status, CatalogueStatus::kRefused);
      }
    }
  }
}

// Keys FORM.DBD does not set keep the tool's initial values.
TEST(OpenDrawing, LimitsStartFromTheToolsInitialValues) {
  Drawing d;
  d.Write("FORM.DBD", "RANK=20\r\n");
  DrawingNeeds needs;
  needs.parts = {P::kLimits};
  // needs still has its default zero limits here, so BOX, which no line sets, is 0.
  EXPECT_EQ(OpenDrawing(d.dir, needs).limits.box, 0);
  needs.initialLimits = kPlotterInitialLimits;
  const FormLimits plotter = OpenDrawing(d.dir, needs).limits;
  EXPECT_EQ(plotter.rank, 15);
  EXPECT_EQ(plotter.box, 2000);
  // RANK 20 becomes 15, and the plotter's CELL of 2000 is cut to 8189 / 14 = 584.
  EXPECT_EQ(plotter.cell, 584);
}

// A writer's lock keeps a second writer and a reader out while it is held.
TEST(OpenDrawing, AWritersLockKeepsOthersOut) {
  Drawing d;
  DrawingNeeds writer;
  writer.parts = {P::kLock};
  writer.use = DrawingUse::kWrite;
  // The result owns the lock, so it is kept in a variable for as long as the others are to be
  // refused.
  OpenedDrawing held = OpenDrawing(d.dir, writer);
  ASSERT_TRUE(held.Opened());
  EXPECT_EQ(OpenDrawing(d.dir, writer).status, S::kInUse);
  DrawingNeeds reader = writer;
  reader.use = DrawingUse::kRead;
  EXPECT_EQ(OpenDrawing(d.dir, reader).status, S::kInUse);
  // The same reader that was just refused must now get in, so the refusal came from the held lock
  // and not from the drawing.
  held.lock.Release();
  EXPECT_TRUE(OpenDrawing(d.dir, reader).Opened());
}

}  // namespace
}  // namespace celldb
