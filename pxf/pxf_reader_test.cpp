// The PXF reader against texts spelled out from the format.
#include <gtest/gtest.h>

#include "platform/run_time_error.h"
#include "pxf/pxf_cell_fixture.h"
#include "pxf/pxf_reader.h"

namespace pxf {
namespace {

using namespace pxf::testing;

// The records stand before the header, and the count line " 1  1  2  0 " is added by hand after
// kHeaderText, so the header has to be found by its marker and the records read without having
// passed it first.
TEST(PxfReader, FindsTheHeaderWhereverItStandsAndSkipsOtherLines) {
  // The comment line and the blank line must be skipped, and the comma in "1 2, 3 4" must separate
  // numbers just as a blank does.
  const std::string records = "=B\r\n 5  0  0  10  20 \r\n\r\n; a comment\r\n=P\r\n 40 3 2\r\n 1 2, 3 4\r\n";
  const std::string text = records + kHeaderText + " 1  1  2  0 \r\n";
  const std::optional<PxfHeader> h = ReadPxfHeader(text);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->rank, 2);
  EXPECT_EQ(h->vertices, 2);
  EXPECT_FLOAT_EQ(h->unitsPerPhysical, 0.25f);

  celldb::Catalogue cat;
  celldb::CellTables t(Limits());
  CellRecords rec;
  int layerErrors = 0;
  ReadPxfRecords(text, *h, "CELL", cat, t, 0, rec, [&] { ++layerErrors; });
  EXPECT_TRUE(rec.refusal.empty());
  EXPECT_EQ(t.nBoxes, 1);
  // Layer 5 sets bit 4 of the mask, 1 << 4 = 16.
  EXPECT_EQ(t.boxes[1].maskLow, 16);
  EXPECT_EQ(t.nPaths, 1);
  EXPECT_EQ(layerErrors, 1);  // layer 40 is stored as read after the warning
  EXPECT_EQ(t.paths[1].layerWord, 40);
  EXPECT_EQ(t.paths[1].firstVertex, 1);
  // Tables are counted from 1, so the second pair "3 4" lands in slot 2; that leaves 0 free to end
  // the next chain below.
  EXPECT_EQ(t.vertices[2].x, 3);
  EXPECT_EQ(t.vertices[1].next, 2);
  EXPECT_EQ(t.vertices[2].next, 0);
  EXPECT_EQ(t.vertices[2].pathNo, 1);
  // The same records without a "=H" line give no header rather than an error.
  EXPECT_FALSE(ReadPxfHeader(records));
}

// A box's mask has bit layer - 1 set across two signed words: layers 1 to 16 in the low word, 17
// to 32 in the high one. Layer 16 is bit 15, 32768, which reads as -32768 in a signed word; layer
// 17 starts again at 1 in the high word.
TEST(PxfReader, LayerMasks) {
  struct Case {
    int layer;
    std::int16_t high, low;
  } cases[] = {{1, 0, 1}, {15, 0, 16384}, {16, 0, -32768}, {17, 1, 0}, {31, 16384, 0}, {32, -32768, 0}};
  for (const Case& c : cases) {
    celldb::Catalogue cat;
    celldb::CellTables t(Limits());
    CellRecords rec;
    // The empty callback is allowed because no layer here is above 32; calling an empty
    // std::function would throw.
    ReadPxfRecords("=B\r\n" + std::to_string(c.layer) + " 0 0 1 1\r\n", Header(), "CELL", cat, t, 0, rec, {});
    EXPECT_EQ(t.boxes[1].maskHigh, c.high) << c.layer;
    EXPECT_EQ(t.boxes[1].maskLow, c.low) << c.layer;
  }
}

TEST(PxfReader, FullTablesGiveTheFullLine) {
  struct Case {
    std::string records;
    int kind;
    const char* line;
  } cases[] = {
      {"=B\r\n1 0 0 1 1\r\n=B\r\n1 0 0 1 1\r\n=B\r\n1 0 0 1 1\r\n", kBoxKind, "B Full (T= 3,I= 2)"},
      {"=P\r\n1 0 0\r\n=P\r\n1 0 0\r\n=P\r\n1 0 0\r\n", kPathKind, "P Full (T= 3,I= 2)"},
      // 3 vertices fit exactly; 2 more do not, and that path is taken back.
      {"=P\r\n1 0 3\r\n0 0 1 1 2 2\r\n=P\r\n1 0 2\r\n0 0 1 1\r\n", kVertexKind, "V Full (T= 3,I= 3)"},
      {"=C\r\nA\r\n0 0 0 0\r\n=C\r\nA\r\n0 0 0 0\r\n=C\r\nA\r\n0 0 0 0\r\n", kRefKind, "C Full (T= 3,I= 2)"},
  };
  for (const Case& c : cases) {
    celldb::Catalogue cat;
    cat.count = 1;
    cat.SetName(1, "A");
    celldb::CellTables t(Limits(2, 2, 3, 2));
    PxfHeader h = Header();
    // All four counts are 3, so each expected line shows the same T whichever table fills up.
    h.boxes = h.paths = h.vertices = h.references = 3;
    CellRecords rec;
    ReadPxfRecords(c.records, h, "CELL", cat, t, 0, rec, {});
    EXPECT_TRUE(rec.cellError) << c.line;
    EXPECT_EQ(rec.fullLines[c.kind], c.line);
  }
}

// Each text has one bad record, and the message names the cell being read, or the placed cell as
// well for a reference. Orientation 16 is refused even though cell A is known, 40000 is above the
// 16-bit limit of 32767, and a negative vertex count is refused before any point is given.
TEST(PxfReader, RecordsThatWouldBreakTheFilesAreRefused) {
  struct Case {
    const char* records;
    const char* refusal;
  } cases[] = {
      {"=C\r\nNOWHERE\r\n0 0 0 0\r\n", "Bad Reference to NOWHERE in CELL ... Cell not Stored!"},
      {"=C\r\nA\r\n16 0 0 0\r\n", "Bad Reference to A in CELL ... Cell not Stored!"},
      {"=B\r\n0 0 0 1 1\r\n", "Layer 0 Box in CELL ... Cell not Stored!"},
      {"=P\r\n0 5 0\r\n", "Layer 0 Path in CELL ... Cell not Stored!"},
      {"=B\r\n1 0 0 40000 1\r\n", "Value out of Range in CELL ... Cell not Stored!"},
      {"=P\r\n1 5 -2\r\n", "Value out of Range in CELL ... Cell not Stored!"},
      {"=P\r\n1 5 1\r\n1E99 0\r\n", "Value out of Range in CELL ... Cell not Stored!"},
  };
  for (const Case& c : cases) {
    celldb::Catalogue cat;
    cat.count = 1;
    cat.SetName(1, "A");
    celldb::CellTables t(Limits());
    CellRecords rec;
    ReadPxfRecords(c.records, Header(), "CELL", cat, t, 0, rec, {});
    EXPECT_EQ(rec.refusal, c.refusal) << c.records;
  }
}

// Every prefix of a good file reads or fails with "read past the end", never worse.
TEST(PxfReader, EveryPrefixOfAGoodFileReadsOrFailsCleanly) {
  const std::string text = std::string(kHeaderText) + " 1  1  3  1 \r\n=C\r\nA\r\n 3  10 -10  0 \r\n" +
                           "=B\r\n 2  0  0  5  5 \r\n=P\r\n 1  2  3 \r\n 0  0  5  5  9  9 \r\n";
  // The bound is inclusive, so the last pass reads the whole text.
  for (std::size_t n = 0; n <= text.size(); ++n) {
    const std::string cut = text.substr(0, n);
    celldb::Catalogue cat;
    cat.count = 1;
    cat.SetName(1, "A");
    celldb::CellTables t(Limits());
    CellRecords rec;
    try {
      std::optional<PxfHeader> h = ReadPxfHeader(cut);
      // Cuts too short to hold the "=H" line fall back on a ready-made header, so the record
      // reader is run on them too.
      ReadPxfRecords(cut, h ? *h : Header(), "CELL", cat, t, 0, rec, {});
      EXPECT_LE(t.nVertices, 3);
    } catch (const platform::RunTimeError& e) {
      // Any other exception type escapes this handler and fails the test.
      EXPECT_EQ(e.code, platform::kInputPastEnd) << n;
    }
  }
}

// Repeated names are kept and count towards the limit: 5000 placings of X give 20 entries, not
// one.
TEST(PxfReader, CollectsPlacedNamesUpToTheLimit) {
  EXPECT_EQ(CollectReferenceNames("=C\r\nA\r\n0 0 0 0\r\n=B\r\n1 0 0 1 1\r\n=C\r\nB\r\n0 0 0 0\r\n", 5),
            (std::vector<std::string>{"A", "B"}));
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "=C\r\nX\r\n0 0 0 0\r\n";
  EXPECT_EQ(CollectReferenceNames(many, 20).size(), 20u);
}

}  // namespace
}  // namespace pxf
