// The PXF reader against texts spelled out from the format.
#include <gtest/gtest.h>

#include "platform/run_time_error.h"
#include "tests/testkit/pxf_cell_fixture.h"
#include "pxfformat/pxf_reader.h"

namespace pxfformat {
namespace {

using testkit::kSmallHeaderText;
using testkit::SmallLimits;

// The records come before the header here, and both passes run over the same text. ReadPxfHeader
// has to pass over the records, and ReadPxfRecords over the header.
TEST(PxfReader, FindsTheHeaderWhereverItStandsAndSkipsOtherLines) {
  // The vertex line mixes blanks and a comma as separators and must still give the pairs (1, 2)
  // and (3, 4).
  const std::string records = "=B\r\n 5  0  0  10  20 \r\n\r\n; a comment\r\n=P\r\n 40 3 2\r\n 1 2, 3 4\r\n";
  // The line added to the fixture is the header's last: 1 box, 1 path, 2 vertices and 0
  // references.
  const std::string text = records + kSmallHeaderText + " 1  1  2  0 \r\n";
  const std::optional<PxfHeader> h = ReadPxfHeader(text);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->rank, 2);
  EXPECT_EQ(h->vertices, 2);
  EXPECT_FLOAT_EQ(h->unitsPerPhysical, 0.25f);

  celldb::Catalogue cat;
  celldb::CellTables t(SmallLimits());
  CellRecords rec;
  int layerErrors = 0;
  ReadPxfRecords(text, cat, t, 0, rec, [&] { ++layerErrors; });
  EXPECT_EQ(rec.stop, RecordStop::kNone);
  EXPECT_EQ(t.nBoxes, 1);
  // Layer 5 sets bit 4 of the low mask, which is 16.
  EXPECT_EQ(t.boxes[1].maskLow, 16);
  EXPECT_EQ(t.nPaths, 1);
  EXPECT_EQ(layerErrors, 1);  // layer 40 is stored as read after the warning
  EXPECT_EQ(t.paths[1].layerWord, 40);
  EXPECT_EQ(t.paths[1].firstVertex, 1);
  EXPECT_EQ(t.vertices[2].x, 3);
  EXPECT_EQ(t.vertices[1].next, 2);
  EXPECT_EQ(t.vertices[2].next, 0);
  EXPECT_EQ(t.vertices[2].pathNo, 1);
  // Without an "=H" line the result is empty; the end of the text is not an error while a marker
  // is being looked for.
  EXPECT_FALSE(ReadPxfHeader(records));
}

TEST(PxfReader, LayerMasks) {
  struct Case {
    int layer;
    // Layers 1 to 16 take the bits of the low word and 17 to 32 those of the high word. Layers 16
    // and 32 land on the sign bit, hence -32768.
    std::int16_t high, low;
  } cases[] = {{1, 0, 1}, {15, 0, 16384}, {16, 0, -32768}, {17, 1, 0}, {31, 16384, 0}, {32, -32768, 0}};
  for (const Case& c : cases) {
    celldb::Catalogue cat;
    celldb::CellTables t(SmallLimits());
    CellRecords rec;
    // The callback is left empty, which the reader must accept.
    ReadPxfRecords("=B\r\n" + std::to_string(c.layer) + " 0 0 1 1\r\n", cat, t, 0, rec, {});
    EXPECT_EQ(t.boxes[1].maskHigh, c.high) << c.layer;
    EXPECT_EQ(t.boxes[1].maskLow, c.low) << c.layer;
  }
}

TEST(PxfReader, AFullTableStopsTheReadingAndSaysWhichAndHowMany) {
  struct Case {
    std::string records;
    RecordKind kind;
    std::int64_t counters[kRecordKinds];  // references, boxes, paths, vertices
  } cases[] = {
      {"=B\r\n1 0 0 1 1\r\n=B\r\n1 0 0 1 1\r\n=B\r\n1 0 0 1 1\r\n", kBoxKind, {0, 2, 0, 0}},
      {"=P\r\n1 0 0\r\n=P\r\n1 0 0\r\n=P\r\n1 0 0\r\n", kPathKind, {0, 0, 2, 0}},
      // 3 vertices fit exactly; 2 more do not, and that path is taken back.
      {"=P\r\n1 0 3\r\n0 0 1 1 2 2\r\n=P\r\n1 0 2\r\n0 0 1 1\r\n", kVertexKind, {0, 0, 1, 3}},
      {"=C\r\nA\r\n0 0 0 0\r\n=C\r\nA\r\n0 0 0 0\r\n=C\r\nA\r\n0 0 0 0\r\n", kRefKind, {2, 0, 0, 0}},
  };
  // The tables hold 2 boxes, 2 paths, 3 vertices and 2 references, so each case overflows just one
  // of them. The record that finds no room is not counted.
  for (const Case& c : cases) {
    celldb::Catalogue cat;
    cat.count = 1;
    cat.SetName(1, "A");
    celldb::CellTables t(SmallLimits(2, 2, 3, 2));
    CellRecords rec;
    // A box after the full table is not read.
    ReadPxfRecords(c.records + "=B\r\n1 0 0 1 1\r\n", cat, t, 0, rec, {});
    // A full table and a refused record are separate outcomes: exactly one of the two is true
    // here.
    EXPECT_TRUE(rec.TableFull()) << c.records;
    EXPECT_FALSE(rec.Refused());
    EXPECT_EQ(rec.stopKind, c.kind) << c.records;
    // In the cases without boxes, the box counter staying at 0 shows that the appended box was not
    // read.
    for (int k = 0; k < kRecordKinds; ++k) EXPECT_EQ(rec.counters[k], c.counters[k]) << c.records << k;
  }
}

TEST(PxfReader, RecordsThatWouldBreakTheFilesAreRefused) {
  struct Case {
    const char* records;
    RecordStop stop;
    RecordKind kind;
    const char* placed;
  } cases[] = {
      {"=C\r\nNOWHERE\r\n0 0 0 0\r\n", RecordStop::kBadReference, kRefKind, "NOWHERE"},
      {"=C\r\nA\r\n16 0 0 0\r\n", RecordStop::kBadReference, kRefKind, "A"},
      {"=C\r\nA\r\n-1 0 0 0\r\n", RecordStop::kBadReference, kRefKind, "A"},
      {"=B\r\n0 0 0 1 1\r\n", RecordStop::kLayerZero, kBoxKind, ""},
      {"=P\r\n0 5 0\r\n", RecordStop::kLayerZero, kPathKind, ""},
      {"=B\r\n1 0 0 40000 1\r\n", RecordStop::kOutOfRange, kRefKind, ""},
      {"=P\r\n1 5 -2\r\n", RecordStop::kOutOfRange, kRefKind, ""},
      {"=P\r\n1 5 1\r\n1E99 0\r\n", RecordStop::kOutOfRange, kRefKind, ""},
  };
  // The values sit at or beyond the edges: orientations 16 and -1 lie just outside 0 to 15, 40000
  // is above 32767, and 1E99 fits no integer. Each case starts with new tables and a new
  // CellRecords, since a stop left over would end the next reading at once.
  for (const Case& c : cases) {
    celldb::Catalogue cat;
    cat.count = 1;
    cat.SetName(1, "A");
    celldb::CellTables t(SmallLimits());
    CellRecords rec;
    // A later record would be refused too, under another name, were it read.
    ReadPxfRecords(std::string(c.records) + "=C\r\nLATER\r\n0 0 0 0\r\n", cat, t, 0, rec, {});
    EXPECT_TRUE(rec.Refused()) << c.records;
    EXPECT_EQ(rec.stop, c.stop) << c.records;
    // Of the stop reasons in this table, only kLayerZero gives the kind a meaning.
    if (c.stop == RecordStop::kLayerZero) {
      EXPECT_EQ(rec.stopKind, c.kind) << c.records;
    }
    // Also shows that reading stopped in time, as the appended reference would have left "LATER"
    // here.
    EXPECT_EQ(rec.placedName, c.placed) << c.records;
  }
}

// Every prefix of a good file reads or fails with "read past the end", never worse.
TEST(PxfReader, EveryPrefixOfAGoodFileReadsOrFailsCleanly) {
  const std::string text = std::string(kSmallHeaderText) + " 1  1  3  1 \r\n=C\r\nA\r\n 3  10 -10  0 \r\n" +
                           "=B\r\n 2  0  0  5  5 \r\n=P\r\n 1  2  3 \r\n 0  0  5  5  9  9 \r\n";
  // Runs from the empty text up to and including the whole one.
  for (std::size_t n = 0; n <= text.size(); ++n) {
    const std::string cut = text.substr(0, n);
    celldb::Catalogue cat;
    cat.count = 1;
    cat.SetName(1, "A");
    celldb::CellTables t(SmallLimits());
    CellRecords rec;
    try {
      ReadPxfHeader(cut);
      ReadPxfRecords(cut, cat, t, 0, rec, {});
      // A path's vertices are counted only once all of them are read, so a cut inside the list
      // cannot raise the count past the path's 3.
      EXPECT_LE(t.nVertices, 3);
    } catch (const platform::RunTimeError& e) {
      EXPECT_EQ(e.code, platform::kInputPastEnd) << n;
    }
  }
}

TEST(PxfReader, CollectsPlacedNamesUpToTheLimit) {
  // The limit of 5 is not reached, so the end of the text ends the list, and the box between the
  // two references adds no name.
  EXPECT_EQ(CollectReferenceNames("=C\r\nA\r\n0 0 0 0\r\n=B\r\n1 0 0 1 1\r\n=C\r\nB\r\n0 0 0 0\r\n", 5),
            (std::vector<std::string>{"A", "B"}));
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "=C\r\nX\r\n0 0 0 0\r\n";
  // Here the limit ends the list, long before the text does.
  EXPECT_EQ(CollectReferenceNames(many, 20).size(), 20u);
}

// Read without a catalogue and then placed, a cell's records are what the
// reading with it gives; where a placed cell is unknown, placing says so.
TEST(PxfReader, RecordsReadUnplacedAndThenPlacedAreTheSame) {
  // The first case places B before A, the reverse of the catalogue, with a box between them, so a
  // name matched to the wrong reference would show. The second uses the largest orientation value:
  // 15 * 512 + 1 = 7681. The last has no references, and an empty list counts as placed.
  struct Case {
    std::string records;
    bool placed;     // every placed cell is known
    bool highLayer;  // a layer above 32 is read
  } cases[] = {
      {"=C\r\nB\r\n 11 -100 40 0\r\n=B\r\n 5 0 0 10 20\r\n=C\r\nA\r\n 0 1 2 3\r\n", true, false},
      {"=P\r\n 2 4 3\r\n 0 0 1 1 2 2\r\n=C\r\nA\r\n 15 0 0 0\r\n=B\r\n 33 0 0 1 1\r\n", true, true},
      {"=C\r\nA\r\n 0 0 0 0\r\n=C\r\nGHOST\r\n 0 0 0 0\r\n=B\r\n 1 0 0 1 1\r\n", false, false},
      {"=B\r\n 1 0 0 1 1\r\n", true, false},
  };
  for (const Case& c : cases) {
    celldb::Catalogue cat;
    cat.count = 2;
    cat.SetName(1, "A");
    cat.SetName(2, "B");
    celldb::CellTables with(SmallLimits());
    CellRecords withRec;
    ReadPxfRecords(c.records, cat, with, 0, withRec, {});
    celldb::CellTables without(SmallLimits());
    CellRecords withoutRec;
    std::vector<std::string> names;
    bool high = false;
    ReadPxfRecordsUnplaced(c.records, without, 0, withoutRec, names, high);
    // An unknown name is no reason to stop without a catalogue, so even the GHOST case reads to
    // its end.
    EXPECT_EQ(withoutRec.stop, RecordStop::kNone) << c.records;
    EXPECT_EQ(high, c.highLayer) << c.records;
    ASSERT_EQ(PlaceReferences(cat, without, 0, names), c.placed) << c.records;
    if (!c.placed) {
      // Reading with the catalogue stops at GHOST, while the other tables hold the later box and a
      // half placed list. The two cannot be compared, so the case ends here.
      EXPECT_EQ(withRec.stop, RecordStop::kBadReference);
      continue;
    }
    EXPECT_EQ(withRec.stop, RecordStop::kNone);
    for (int k = 0; k < kRecordKinds; ++k) EXPECT_EQ(withoutRec.counters[k], withRec.counters[k]) << c.records;
    ASSERT_EQ(without.refLists[0].count, with.refLists[0].count);
    for (int k = 1; k <= with.refLists[0].count; ++k) {
      const celldb::CellRefRecord& a = with.refLists[0].refs[k];
      const celldb::CellRefRecord& b = without.refLists[0].refs[k];
      // The index added afterwards must give the same word as the one packed in a single step.
      EXPECT_EQ(b.refWord, a.refWord) << c.records << k;
      EXPECT_EQ(b.dx, a.dx);
      EXPECT_EQ(b.dy, a.dy);
      EXPECT_EQ(b.reserved, a.reserved);
    }
    ASSERT_EQ(without.nBoxes, with.nBoxes);
    for (int k = 1; k <= with.nBoxes; ++k) EXPECT_EQ(without.boxes[k].layerWord, with.boxes[k].layerWord);
    ASSERT_EQ(without.nVertices, with.nVertices);
    for (int k = 1; k <= with.nVertices; ++k) EXPECT_EQ(without.vertices[k].y, with.vertices[k].y);
  }
}

}  // namespace
}  // namespace pxfformat
