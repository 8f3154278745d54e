/*
 * Checks the encoders, decoders and disk functions for a cell's two files, geometry (.BPV) and
 * references (.CEL). A fixture cell goes down two paths: TablesOf turns it into CellTables for the
 * encoder under test, while the testkit encodes the same cell by itself, and the bytes must agree.
 * Hand-made byte strings then drive the decoders through closing slots, limits and short files.
 * The CellFilesOnDisk tests share a temporary folder holding a small drawing and its catalogue,
 * and the last test sends random tables through a write and a read. Tables count from 1
 * throughout, while records and slots in the files count from 0.
 */
#include "celldb/cell_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "platform/run_time_error.h"
#include "tests/testkit/drawing_fixture.h"
#include "tests/testkit/random_cell.h"
#include "tests/testkit/temp_dir.h"

namespace celldb {
namespace {

// In the order rank, boxes, paths, vertices, references. TablesOf does not check counts against
// these, so they must stay above the largest cell built with them: 40 boxes, 25 paths and 175
// vertices, or 33 references.
const FormLimits kLimits{5, 200, 200, 2000, 200};

// The tables a fixture cell describes, built the plain way (contiguous
// vertices, masks from the layer) so the writer is checked against the
// fixture's own encoding of the file rules.
CellTables TablesOf(const testkit::FixtureCell& c, const testkit::FixtureDrawing& d, FormLimits limits = kLimits) {
  CellTables t(limits);
  for (const auto& b : c.boxes) {
    LayerMasks m = MasksForLayer(b.layer);
    // The count is raised before it is used as the index, so the first box lands in entry 1 and
    // the count is also the number of the last entry.
    t.boxes[static_cast<std::size_t>(++t.nBoxes)] = {static_cast<std::int16_t>(b.layer), m.maskHigh, m.maskLow,
                                                     static_cast<std::int16_t>(b.x1), static_cast<std::int16_t>(b.y1),
                                                     static_cast<std::int16_t>(b.x2), static_cast<std::int16_t>(b.y2)};
  }
  for (const auto& p : c.paths) {
    LayerMasks m = MasksForLayer(p.layer);
    int pathNo = ++t.nPaths;
    // The path's vertices are appended right after this, so its first one will be the current
    // count plus 1. With six vertices per path, path 2 starts at vertex 7. A path without points
    // gets 0, which is no vertex.
    t.paths[static_cast<std::size_t>(pathNo)] = {static_cast<std::int16_t>(p.layer), m.maskHigh, m.maskLow,
                                                 static_cast<std::int16_t>(p.width),
                                                 static_cast<std::int16_t>(p.points.empty() ? 0 : t.nVertices + 1)};
    for (std::size_t i = 0; i < p.points.size(); ++i) {
      int own = ++t.nVertices;
      // Each vertex links to the one after it, and the last link is 0. For path 2 with six points
      // these are vertices 7 to 12: 7 links to 8, and 12 holds 0.
      t.vertices[static_cast<std::size_t>(own)] = {static_cast<std::int16_t>(pathNo),
                                                   static_cast<std::int16_t>(p.points[i].first),
                                                   static_cast<std::int16_t>(p.points[i].second),
                                                   static_cast<std::int16_t>(i + 1 < p.points.size() ? own + 1 : 0)};
    }
  }
  auto& list = t.refLists[0];
  for (const auto& r : c.refs) {
    // The cell index takes bits 0 to 8, the orientation bits 9 to 11 and the outline flag bit 12.
    // Index 1 with orientation 3 and an outline gives 1 + 1536 + 4096 = 5633. An index of 512 or
    // more would run into the orientation.
    int word = d.IndexOf(r.cell) | (r.orientation << 9) | (r.outlined ? 1 << 12 : 0);
    list.refs[static_cast<std::size_t>(++list.count)] = {static_cast<std::int16_t>(word),
                                                         static_cast<std::int16_t>(r.dx),
                                                         static_cast<std::int16_t>(r.dy),
                                                         static_cast<std::int16_t>(r.reserved)};
  }
  return t;
}

// Every value follows from the entry's position i, counted from 0, so tests can work out what to
// expect. Box 10 has i = 9 and thus y2 = 3 * 9 + 1 = 28. Coordinates and path widths take both
// signs, so that negative words are covered too.
testkit::FixtureCell CellWith(int boxes, int paths, int verticesPerPath, int refs = 0) {
  testkit::FixtureCell c;
  c.name = "CELL";
  for (int i = 0; i < boxes; ++i) c.boxes.push_back({i % 32 + 1, -i, -2 * i, i + 5, 3 * i + 1});
  for (int i = 0; i < paths; ++i) {
    testkit::FixturePath p{i % 32 + 1, i % 2 == 0 ? 2 * i + 1 : -(2 * i + 1), {}};
    for (int v = 0; v < verticesPerPath; ++v) p.points.push_back({100 * i + v, -v});
    c.paths.push_back(p);
  }
  for (int i = 0; i < refs; ++i) c.refs.push_back({"LEAF", i % 8, i % 3 == 0, 10 * i, -10 * i, i});
  return c;
}

// LEAF comes first and so has index 1, the target of the references made by CellWith; the cell
// under test has index 2. The tests on disk rely on both numbers.
testkit::FixtureDrawing DrawingOf(const testkit::FixtureCell& c) {
  testkit::FixtureDrawing d;
  testkit::FixtureCell leaf;
  leaf.name = "LEAF";
  d.cells = {leaf, c};
  return d;
}

// Records count from 0. Asking for one that starts beyond the end of the bytes throws
// std::out_of_range, so tests check the total length first.
std::string Record(int record, std::string_view bytes) {
  return std::string(bytes.substr(static_cast<std::size_t>(record) * 128, 128));
}

// The expected length is written out by hand for each case. A record holds 9 boxes, 12 paths or 16
// vertices, and no two lists share a record.
struct GeometryLayout {
  const char* label;
  int boxes, paths, verticesPerPath;
  std::size_t length;
};

// Each list takes n / slots + 1 records: a full last record is followed by a
// whole zero record.
TEST(CellGeometryLayout, RecordCountsAndBytesFollowTheRules) {
  // For nineBoxesSixteenVertices the boxes take 9 / 9 + 1 = 2 records, the path 1 and the vertices
  // 16 / 16 + 1 = 2, together 5 * 128 = 640 bytes. An empty cell still takes one record per list,
  // 384 bytes.
  const GeometryLayout cases[] = {
      {"empty", 0, 0, 0, 384},
      {"eightBoxes", 8, 0, 0, 384},
      {"nineBoxes", 9, 0, 0, 512},
      {"nineBoxesSixteenVertices", 9, 1, 16, 640},
      {"elevenPaths", 0, 11, 1, 384},
      {"twelvePaths", 0, 12, 1, 512},
      {"fifteenVertices", 0, 1, 15, 384},
      {"seventeenVertices", 0, 1, 17, 512},
      {"larger", 40, 25, 7, (5 + 3 + 11) * 128},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    testkit::FixtureCell cell = CellWith(c.boxes, c.paths, c.verticesPerPath);
    std::string bytes = EncodeGeometry(TablesOf(cell, DrawingOf(cell)));
    // The length is compared with the hand-worked number as well, so a mistake shared by both
    // encoders would still show.
    EXPECT_EQ(bytes.size(), c.length);
    EXPECT_EQ(bytes, testkit::EncodeBpv(cell));
  }
}

TEST(CellGeometryLayout, NineBoxesNoPathsSixteenVerticesRecordByRecord) {
  testkit::FixtureCell cell = CellWith(9, 0, 0);
  cell.boxes[8].layer = 16;  // sign bit of maskLow
  // Sixteen vertex slots and no path: the lists are independent of each other.
  CellTables t = TablesOf(cell, DrawingOf(cell));
  // Filled in directly, because TablesOf creates vertices only through a path. The encoder goes by
  // the three counts, so path number 1 may stand here while nPaths is 0.
  for (int v = 1; v <= 16; ++v) t.vertices[static_cast<std::size_t>(v)] = {1, static_cast<std::int16_t>(v), 7, 0};
  t.nVertices = 16;
  std::string bytes = EncodeGeometry(t);
  ASSERT_EQ(bytes.size(), 640u);
  const std::string zero(128, '\0');
  // Ninth box at byte 112: layer 16, maskHigh 0, maskLow 0x8000; word 63 zero.
  std::string r0 = Record(0, bytes);
  // Words are stored low byte first. The length is passed to std::string because the literal
  // contains zero bytes, which would otherwise end it early.
  EXPECT_EQ(r0.substr(112, 6), std::string("\x10\x00\x00\x00\x00\x80", 6));
  EXPECT_EQ(r0.substr(126, 2), std::string(2, '\0'));
  EXPECT_EQ(Record(1, bytes), zero);  // zero box record
  EXPECT_EQ(Record(2, bytes), zero);  // zero path record
  std::string r3 = Record(3, bytes);  // sixteen vertices fill it exactly
  // Vertex 16 is in slot 15 of four words, at byte 15 * 8 = 120: path 1, x 16, y 7, next 0.
  EXPECT_EQ(r3.substr(120, 8), std::string("\x01\x00\x10\x00\x07\x00\x00\x00", 8));
  EXPECT_EQ(Record(4, bytes), zero);  // zero vertex record
}

TEST(CellRefsLayout, SixteenAndSeventeenReferences) {
  // These counts lie on both sides of a full record. 15 references fit in one record, 16 need a
  // second for the closing slot, and 32 and 33 both take three.
  for (int n : {1, 15, 16, 17, 32, 33}) {
    SCOPED_TRACE(n);
    testkit::FixtureCell cell = CellWith(0, 0, 0, n);
    testkit::FixtureDrawing d = DrawingOf(cell);
    std::string bytes = EncodeRefs(TablesOf(cell, d), 0);
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(n / 16 + 1) * 128);
    EXPECT_EQ(bytes, testkit::EncodeCel(cell, d));
  }
  testkit::FixtureCell cell = CellWith(0, 0, 0, 17);
  std::string bytes = EncodeRefs(TablesOf(cell, DrawingOf(cell)), 0);
  // Second record: reference 17 (index 1, orientation 0, not outlined, dx 160, dy -160, reserved 16), then zeros.
  std::string second = Record(1, bytes);
  // 160 is 0x00A0 and -160 is 0xFF60 in two's complement, each with its low byte first.
  EXPECT_EQ(second.substr(0, 8), std::string("\x01\x00\xA0\x00\x60\xFF\x10\x00", 8));
  EXPECT_EQ(second.substr(8), std::string(120, '\0'));
}

// Word helpers for hand-made record files.
void Put(std::string& bytes, std::size_t word, int value) {
  // The word is an index in 16-bit units, and the string must already reach past it. The cast
  // keeps the low 16 bits, so -7 becomes 0xFFF9 and is stored as F9 FF.
  auto bits = static_cast<std::uint16_t>(value);
  bytes[2 * word] = static_cast<char>(bits & 0xFF);
  bytes[2 * word + 1] = static_cast<char>(bits >> 8);
}

TEST(CellGeometryRead, ListStopsAtFirstZeroSlotAndNextListStartsAtNextRecord) {
  std::string bytes(3 * 128, '\0');
  // Record 0: box slot 0 empty, slot 1 filled: no boxes at all.
  Put(bytes, 7, 5);
  // A box takes seven words, so words 7 and 8 are the layer word and the high mask of slot 1.
  Put(bytes, 8, 1);
  // Record 1: two paths, a zero slot, then a stray path.
  Put(bytes, 64 + 0, 3);
  // A path takes five words: word 3 is the width of the first path, word 4 its first vertex, and
  // word 5 the layer word of the second. Slot 2, at word 10, stays zero and ends the list before
  // the stray entry at word 15.
  Put(bytes, 64 + 3, -7);
  Put(bytes, 64 + 4, 1);
  Put(bytes, 64 + 5, 4);
  Put(bytes, 64 + 15, 9);
  // Record 2: three vertices.
  for (int v = 0; v < 3; ++v) {
    // Only the path number is set for the first vertex, whose x and y are 0, and it still counts
    // as an entry.
    Put(bytes, 128 + 4 * static_cast<std::size_t>(v), 1);
    Put(bytes, 128 + 4 * static_cast<std::size_t>(v) + 1, 10 * v);
  }
  CellTables t(kLimits);
  ASSERT_EQ(DecodeGeometry(bytes, t, nullptr), CellFileStatus::kLoaded);
  EXPECT_EQ(t.nBoxes, 0);
  EXPECT_EQ(t.nPaths, 2);
  EXPECT_EQ(t.paths[1].width, -7);
  EXPECT_EQ(t.paths[2].layerWord, 4);
  EXPECT_EQ(t.nVertices, 3);
  EXPECT_EQ(t.vertices[3].x, 20);
}

TEST(CellRefsRead, SixteenReferencesInTwoRecordsLoadSixteen) {
  std::string bytes(256, '\0');
  for (std::size_t k = 0; k < 16; ++k) {
    // The reference word starts at 1, since a zero one would end the list. The sixteen entries
    // fill the first record, and the zero second record supplies the closing slot.
    Put(bytes, 4 * k, static_cast<int>(k + 1));
    Put(bytes, 4 * k + 1, -static_cast<int>(k));
  }
  CellTables t(kLimits);
  ASSERT_EQ(DecodeRefs(bytes, t, 2, nullptr), CellFileStatus::kLoaded);
  EXPECT_EQ(t.refLists[2].count, 16);
  EXPECT_EQ(t.refLists[2].refs[16].refWord, 16);
  EXPECT_EQ(t.refLists[2].refs[16].dx, -15);
}

// The problem is the FORM.DBD key of the limit expected to be exceeded, and is empty when the cell
// should load.
struct LimitCase {
  const char* label;
  int boxes, paths, verticesPerPath, refs;
  FormLimits limits;
  CellFileStatus status;
  const char* problem;
};

// A list longer than this drawing's limit refuses the cell; one exactly at the limit loads.
TEST(CellFilesRead, ListsLongerThanTheirLimitAreRefused) {
  // Vertices count over the whole cell: two paths of 8 make 16, which fits a limit of 16 but not
  // one of 15. In pathsOver the 13 vertices are within their limit, so only the path limit can be
  // named.
  const LimitCase cases[] = {
      {"boxesAtLimit", 9, 0, 0, 0, {5, 9, 0, 0, 0}, CellFileStatus::kLoaded, ""},
      {"boxesOver", 10, 0, 0, 0, {5, 9, 5, 5, 5}, CellFileStatus::kTooLong, "BOX"},
      {"noBoxesAllowed", 1, 0, 0, 0, {5, 0, 5, 5, 5}, CellFileStatus::kTooLong, "BOX"},
      {"pathsOver", 0, 13, 1, 0, {5, 0, 12, 100, 0}, CellFileStatus::kTooLong, "PATH"},
      {"verticesAtLimit", 0, 2, 8, 0, {5, 0, 2, 16, 0}, CellFileStatus::kLoaded, ""},
      {"verticesOver", 0, 2, 8, 0, {5, 0, 2, 15, 0}, CellFileStatus::kTooLong, "VTX"},
      {"refsAtLimit", 0, 0, 0, 16, {5, 0, 0, 0, 16}, CellFileStatus::kLoaded, ""},
      {"refsOver", 0, 0, 0, 17, {5, 0, 0, 0, 16}, CellFileStatus::kTooLong, "CELL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    testkit::FixtureCell cell = CellWith(c.boxes, c.paths, c.verticesPerPath, c.refs);
    testkit::FixtureDrawing d = DrawingOf(cell);
    CellTables t(ParseFormLimits("", c.limits));
    FormLimit exceeded = FormLimit::kBox;
    // A case tests one file only: the references when it has any, otherwise the geometry.
    CellFileStatus status = c.refs > 0 ? DecodeRefs(testkit::EncodeCel(cell, d), t, 0, &exceeded)
                                       : DecodeGeometry(testkit::EncodeBpv(cell), t, &exceeded);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(status == CellFileStatus::kTooLong ? FormKey(exceeded) : "", c.problem);
    if (status == CellFileStatus::kTooLong) {
      // A refused cell leaves no entries behind, not even from lists that were read in full before
      // the one that was too long.
      EXPECT_EQ(t.nBoxes + t.nPaths + t.nVertices + t.refLists[0].count, 0);
    }
  }
}

// Nothing is stored past the limit: neither the entry that makes a list too
// long nor the closing zero slot of a list exactly at its limit.
TEST(CellFilesRead, NoEntryIsStoredPastTheLimit) {
  for (int boxes : {9, 10}) {
    SCOPED_TRACE(boxes);
    CellTables t(ParseFormLimits("BOX=9\r\n"));
    // A limit of 9 gives entries 0 to 9, so a write to entry 10 would fall outside the table. The
    // table is enlarged while its limit stays 9, which puts a marker there that such a write would
    // change.
    t.boxes.resize(20);
    t.boxes[10].layerWord = 77;
    DecodeGeometry(testkit::EncodeBpv(CellWith(boxes, 0, 0)), t, nullptr);
    EXPECT_EQ(t.boxes[10].layerWord, 77);
  }
}

TEST(CellFilesRead, ListRunningPastTheEndIsReadingPastEnd) {
  std::string full(128, '\0');
  for (std::size_t k = 0; k < 9; ++k) Put(full, 7 * k, 1);  // nine boxes and no closing slot
  // The nine boxes fill the record, so the reader has to go on to a second one. In one case
  // nothing follows, in the other 100 zero bytes, which could hold a closing slot but are not a
  // whole record.
  const std::string cases[] = {full, full + std::string(100, '\0')};
  for (const std::string& bytes : cases) {
    CellTables t(kLimits);
    try {
      DecodeGeometry(bytes, t, nullptr);
      // FAIL returns from the test, so a decoder that does not throw cannot pass unnoticed.
      FAIL() << "expected 62";
    } catch (const platform::RunTimeError& e) {
      EXPECT_EQ(e.code, platform::kInputPastEnd);
    }
  }
  // Bytes behind the last list that no list needs are not read.
  CellTables t(kLimits);
  // Three zero records satisfy the three lists, and the 50 bytes after them are no whole record,
  // yet the cell loads.
  EXPECT_EQ(DecodeGeometry(std::string(384 + 50, '\0'), t, nullptr), CellFileStatus::kLoaded);
}

class CellFilesOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    cell_ = CellWith(10, 3, 6, 20);
    // The name has to be set before DrawingOf, which copies the cell into the drawing.
    cell_.name = "INV";
    drawing_ = DrawingOf(cell_);
    drawing_.WriteTo(dir_.path());
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can count on a
    // loaded catalogue.
    ASSERT_EQ(ReadCatalogue(prefix(), cat_).status, CatalogueStatus::kLoaded);
  }
  // The file name is joined straight onto this prefix, so the closing slash is needed.
  std::string prefix() const { return dir_.path() + "/"; }
  testkit::TempDir dir_;
  testkit::FixtureCell cell_;
  testkit::FixtureDrawing drawing_;
  Catalogue cat_;
  CellTables t_{kLimits};
};

TEST_F(CellFilesOnDisk, ReadsTheFixtureFiles) {
  CellFileRead r = ReadCellGeometry(prefix(), cat_, 2, t_);
  EXPECT_EQ(r.status, CellFileStatus::kLoaded);
  EXPECT_EQ(r.fileName, prefix() + "INV.BPV");
  EXPECT_EQ(t_.loadedCell, 2);
  EXPECT_EQ(t_.nBoxes, 10);
  EXPECT_EQ(t_.nPaths, 3);
  EXPECT_EQ(t_.nVertices, 18);
  // Box 10 has i = 9, so y2 is 28. Path 2 follows six vertices and starts at 7, and vertex 12 is
  // its last. Reference 20 has i = 19, which gives orientation 19 % 8 = 3.
  EXPECT_EQ(t_.boxes[10].y2, 28);
  EXPECT_EQ(t_.paths[2].firstVertex, 7);
  EXPECT_EQ(t_.vertices[12].next, 0);
  EXPECT_EQ(ReadCellRefs(prefix(), cat_, 2, 1, t_).status, CellFileStatus::kLoaded);
  EXPECT_EQ(t_.refLists[1].count, 20);
  EXPECT_EQ(OrientationOf(t_.refLists[1].refs[20]), 3);
  EXPECT_EQ(CellIndexOf(t_.refLists[1].refs[20]), 1);
}

// Reading changes nothing on the disk: an empty file is missing, and stays.
TEST_F(CellFilesOnDisk, MissingOrEmptyFilesAreMissingAndLeftAsTheyAre) {
  const std::string before = testkit::ListFolder(dir_.path());
  // LEAF has no .CEL: asking for it is "missing", and no file appears.
  CellFileRead refs = ReadCellRefs(prefix(), cat_, 1, 0, t_);
  EXPECT_EQ(refs.status, CellFileStatus::kMissing);
  EXPECT_EQ(refs.fileName, prefix() + "LEAF.CEL");
  EXPECT_EQ(testkit::ListFolder(dir_.path()), before);

  // INV is loaded first so that the tables are full when the next read finds nothing. That read
  // must clear the counts and loadedCell, or INV's geometry would pass for LEAF's.
  ASSERT_EQ(ReadCellGeometry(prefix(), cat_, 2, t_).status, CellFileStatus::kLoaded);
  testkit::WriteBytes(dir_ / "LEAF.BPV", "");
  CellFileRead geometry = ReadCellGeometry(prefix(), cat_, 1, t_);
  EXPECT_EQ(geometry.status, CellFileStatus::kMissing);
  EXPECT_EQ(t_.nBoxes + t_.nPaths + t_.nVertices, 0);
  EXPECT_EQ(t_.loadedCell, 0);
  EXPECT_TRUE(testkit::Exists(dir_ / "LEAF.BPV"));
}

TEST_F(CellFilesOnDisk, NameThatIsNotAStemNeverBecomesAPath) {
  cat_.SetName(1, "../EVIL");
  // Each call gets its own round, because the exception ends the try block.
  for (int attempt = 0; attempt < 3; ++attempt) {
    try {
      if (attempt == 0) ReadCellGeometry(prefix(), cat_, 1, t_);
      if (attempt == 1) WriteCellGeometry(prefix(), cat_, 1, t_);
      if (attempt == 2) WriteCellRefs(prefix(), cat_, 1, 0, t_);
      FAIL() << "expected a bad file name";
    } catch (const platform::RunTimeError& e) {
      EXPECT_EQ(e.code, platform::kBadFileName);
    }
  }
  EXPECT_FALSE(testkit::Exists(dir_.path() + "/../EVIL.BPV"));
}

TEST_F(CellFilesOnDisk, EveryPrefixOfAGoodFileLoadsOrFailsCleanly) {
  for (const char* ext : {".BPV", ".CEL"}) {
    const std::string path = dir_ / (std::string("INV") + ext);
    const std::string good = testkit::ReadBytes(path);
    ASSERT_FALSE(good.empty());
    // Starts one byte short of the full length and ends with 0. The good bytes were read
    // beforehand, since each round overwrites the file.
    for (std::size_t n = good.size(); n-- > 0;) {
      testkit::WriteBytes(path, std::string_view(good).substr(0, n));
      try {
        CellFileRead r = ext[1] == 'B' ? ReadCellGeometry(prefix(), cat_, 2, t_)
                                       : ReadCellRefs(prefix(), cat_, 2, 0, t_);
        // Only a length of 0 may count as missing; any other cut must give another status or throw
        // kInputPastEnd.
        EXPECT_EQ(r.status == CellFileStatus::kMissing, n == 0) << ext << n;
      } catch (const platform::RunTimeError& e) {
        EXPECT_EQ(e.code, platform::kInputPastEnd) << ext << n;
      }
    }
  }
}

TEST_F(CellFilesOnDisk, WritersSayWhatTheyWroteAndStoreCounts) {
  ASSERT_EQ(ReadCellGeometry(prefix(), cat_, 2, t_).status, CellFileStatus::kLoaded);
  ASSERT_EQ(ReadCellRefs(prefix(), cat_, 2, 0, t_).status, CellFileStatus::kLoaded);
  // Slot 3 is new, so the writers take the file name from the name set here, and the geometry
  // writer stores its counts there.
  cat_.count = 3;
  cat_.SetName(3, "COPY");
  const CellFileWritten geometry = WriteCellGeometry(prefix(), cat_, 3, t_);
  EXPECT_EQ(geometry.fileName, prefix() + "COPY.BPV");
  // 10 boxes take 2 records, 3 paths take 1 and 18 vertices take 2, which makes 5 * 128 = 640.
  EXPECT_EQ(geometry.length, 640u);
  EXPECT_EQ(cat_.slots[3].boxCount, 10);
  EXPECT_EQ(cat_.slots[3].pathCount, 3);
  EXPECT_EQ(cat_.slots[3].vertexCount, 18);
  const CellFileWritten refs = WriteCellRefs(prefix(), cat_, 3, 0, t_);
  EXPECT_EQ(refs.fileName, prefix() + "COPY.CEL");
  EXPECT_EQ(refs.length, 256u);
  EXPECT_EQ(testkit::ReadBytes(dir_ / "COPY.BPV"), testkit::ReadBytes(dir_ / "INV.BPV"));
  EXPECT_EQ(testkit::ReadBytes(dir_ / "COPY.CEL"), testkit::ReadBytes(dir_ / "INV.CEL"));
  // No references: the old .CEL goes, none is written.
  t_.refLists[0].count = 0;
  EXPECT_EQ(WriteCellRefs(prefix(), cat_, 3, 0, t_).length, 0u);
  EXPECT_FALSE(testkit::Exists(dir_ / "COPY.CEL"));
  // Writing no references again, with no old file left to remove, is not an error.
  EXPECT_EQ(WriteCellRefs(prefix(), cat_, 3, 0, t_).length, 0u);
}

TEST_F(CellFilesOnDisk, ReplacingAFileOfOtherCaseKeepsOneFile) {
  std::rename((dir_ / "INV.BPV").c_str(), (dir_ / "inv.bpv").c_str());
  ASSERT_EQ(ReadCellGeometry(prefix(), cat_, 2, t_).status, CellFileStatus::kLoaded);
  // One box needs one record instead of two, so the length falls from 640 to 512 bytes and shows
  // that the file was really replaced.
  t_.nBoxes = 1;
  WriteCellGeometry(prefix(), cat_, 2, t_);
  EXPECT_EQ(testkit::ListFolder(dir_.path()), "CELLS.DBD CONSTS.DBD FORM.DBD INV.CEL LEAF.BPV inv.bpv");
  EXPECT_EQ(testkit::ReadBytes(dir_ / "inv.bpv").size(), 128u + 128u + 256u);
}

// Random cells written and read back give the same tables; the length is
// the record count times 128; writing what was read gives the same bytes.
TEST(CellFilesRoundTrip, RandomCellsSurviveWriteAndRead) {
  const FormLimits limits = ParseFormLimits("RANK=4\r\nBOX=300\r\nPATH=200\r\nVTX=900\r\nCELL=100\r\n");
  testkit::TempDir dir;
  const std::string prefix = dir.path() + "/";
  Catalogue cat;
  cat.count = 1;
  cat.SetName(1, "RND");
  // The fixed seed gives the same sequence of cells in every run, so a failing round can be
  // repeated.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    CellTables out(limits);
    testkit::RandomCellCounts counts = testkit::RandomCounts(rng, limits);
    // Every third round lists that fill their last record exactly.
    if (round % 3 == 0) {
      // Round 9 has 9 * 4 = 36 boxes, 12 paths and 16 * 3 + 32 = 80 vertices, so each of these
      // lists needs a further zero record.
      counts = {9 * (round % 5), 12 * (round % 4), 16 * (round % 6) + 32 * (round % 4), 16 * (round % 3)};
    }
    if (round % 2 == 0) {
      testkit::FillRawCell(rng, counts, out, 1);
    } else {
      testkit::FillWellFormedCell(rng, counts, out, 1, 10000, 1);
    }
    WriteCellGeometry(prefix, cat, 1, out);
    WriteCellRefs(prefix, cat, 1, 1, out);
    const std::string bpv = testkit::ReadBytes(dir / "RND.BPV");
    const std::string cel = testkit::ReadBytes(dir / "RND.CEL");
    // The 3 is the extra record of each list. For 36 boxes, 12 paths and 80 vertices that is 4 + 1
    // + 5 + 3 = 13 records.
    std::size_t records = static_cast<std::size_t>(counts.boxes / 9 + counts.paths / 12 + counts.vertices / 16 + 3);
    EXPECT_EQ(bpv.size(), records * 128);
    // All rounds use the same file name, so a round without references must also remove the .CEL
    // of an earlier round.
    EXPECT_EQ(cel.size(), counts.refs == 0 ? 0 : static_cast<std::size_t>(counts.refs / 16 + 1) * 128);

    CellTables in(limits);
    ASSERT_EQ(ReadCellGeometry(prefix, cat, 1, in).status, CellFileStatus::kLoaded);
    // Written from level 1 but read into level 2: the nesting level belongs to the tables, not to
    // the file.
    CellFileStatus refs = ReadCellRefs(prefix, cat, 1, 2, in).status;
    ASSERT_EQ(refs, counts.refs == 0 ? CellFileStatus::kMissing : CellFileStatus::kLoaded);
    // The counts are asserted before the loops, which index both sets of tables by the expected
    // counts.
    ASSERT_EQ(in.nBoxes, counts.boxes);
    ASSERT_EQ(in.nPaths, counts.paths);
    ASSERT_EQ(in.nVertices, counts.vertices);
    ASSERT_EQ(in.refLists[2].count, counts.refs);
    for (int k = 1; k <= counts.boxes; ++k) {
      const BoxRecord &a = out.boxes[static_cast<std::size_t>(k)], &b = in.boxes[static_cast<std::size_t>(k)];
      ASSERT_TRUE(a.layerWord == b.layerWord && a.maskHigh == b.maskHigh && a.maskLow == b.maskLow &&
                  a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2) << k;
    }
    for (int k = 1; k <= counts.paths; ++k) {
      const PathRecord &a = out.paths[static_cast<std::size_t>(k)], &b = in.paths[static_cast<std::size_t>(k)];
      ASSERT_TRUE(a.layerWord == b.layerWord && a.maskHigh == b.maskHigh && a.maskLow == b.maskLow &&
                  a.width == b.width && a.firstVertex == b.firstVertex) << k;
    }
    for (int k = 1; k <= counts.vertices; ++k) {
      const VertexRecord &a = out.vertices[static_cast<std::size_t>(k)], &b = in.vertices[static_cast<std::size_t>(k)];
      ASSERT_TRUE(a.pathNo == b.pathNo && a.x == b.x && a.y == b.y && a.next == b.next) << k;
    }
    for (int k = 1; k <= counts.refs; ++k) {
      const CellRefRecord &a = out.refLists[1].refs[static_cast<std::size_t>(k)],
                          &b = in.refLists[2].refs[static_cast<std::size_t>(k)];
      ASSERT_TRUE(a.refWord == b.refWord && a.dx == b.dx && a.dy == b.dy && a.reserved == b.reserved) << k;
    }
    // Written twice, the same bytes.
    WriteCellGeometry(prefix, cat, 1, in);
    WriteCellRefs(prefix, cat, 1, 2, in);
    EXPECT_EQ(testkit::ReadBytes(dir / "RND.BPV"), bpv);
    EXPECT_EQ(testkit::ReadBytes(dir / "RND.CEL"), cel);
  }
}

}  // namespace
}  // namespace celldb
