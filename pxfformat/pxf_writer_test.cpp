// The PXF writer against texts spelled out from the format.
#include <gtest/gtest.h>

#include "tests/testkit/pxf_cell_fixture.h"
#include "pxfformat/pxf_reader.h"
#include "pxfformat/pxf_writer.h"

namespace pxfformat {
namespace {

using testkit::kSmallHeaderText;
using testkit::SmallHeader;
using testkit::SmallLimits;

// The tables are filled by hand and FormatPxfCell must turn them into exact text: header, counts,
// references, boxes, then paths, whatever order the tables were filled in.
TEST(PxfWriter, WritesRecordsInTheFixedLayout) {
  celldb::Catalogue cat;
  cat.count = 1;
  cat.SetName(1, "INV");
  celldb::CellTables t(SmallLimits());
  t.nBoxes = 1;
  t.boxes[1] = {5, 0, 16, 0, 0, 10, 20};
  t.nPaths = 1;
  t.paths[1] = {1 | 64, 0, 1, -4, 1};  // upper layer bits are not written
  t.nVertices = 8;                      // one slot no path reaches
  // Vertices 1 to 7 form one chain: each names the next slot in its last field, and vertex 7 ends
  // it with 0.
  for (int v = 1; v <= 7; ++v) {
    t.vertices[static_cast<std::size_t>(v)] = {1, static_cast<std::int16_t>(v), static_cast<std::int16_t>(-v),
                                               static_cast<std::int16_t>(v == 7 ? 0 : v + 1)};
  }
  // Nothing links to slot 8, so the counts line says 8 vertices while the path record says 7 and
  // 99 never appears.
  t.vertices[8] = {1, 99, 99, 0};
  t.refLists[0].count = 1;
  // The word 11 * 512 + 1 = 5633 splits into orientation value 11 (5633 / 512) and catalogue slot
  // 1 (the remainder), which is written as INV.
  t.refLists[0].refs[1] = {static_cast<std::int16_t>(11 * 512 + 1), -100, 40, 0};
  // The empty drawing version is written as "0.00".
  const std::string text = FormatPxfCell(SmallHeader(), cat, t, 0, 1);
  // A number that is not negative starts with a space and each number ends with one, hence two
  // spaces before a positive number and one before a minus.
  EXPECT_EQ(text, std::string(kSmallHeaderText) +
                      " 1  1  8  1 \r\n"
                      "=C\r\nINV\r\n 11 -100  40  0 \r\n"
                      "=B\r\n 5  0  0  10  20 \r\n"
                      "=P\r\n 1 -4  7 \r\n"
                      " 1 -1  2 -2  3 -3  4 -4  5 -5 \r\n"
                      " 6 -6  7 -7 \r\n");
}

// Path 1 goes 1, 2 and stops because 2 leads back to 1, giving two vertices. Path 2 starts at 30
// with only 2 loaded, so its chain is empty, as is that of path 3, whose start of 0 is the regular
// sign for no vertices.
TEST(PxfWriter, DamagedVertexChainsEndWithinTheTable) {
  celldb::CellTables t(SmallLimits());
  t.nPaths = 3;
  t.nVertices = 2;
  t.paths[1].firstVertex = 1;
  t.vertices[1] = {1, 0, 0, 2};
  t.vertices[2] = {1, 0, 0, 1};  // a loop
  t.paths[2].firstVertex = 30;   // beyond the loaded vertices
  t.paths[3].firstVertex = 0;
  EXPECT_EQ(VertexChain(t, 1).size(), 2u);
  EXPECT_TRUE(VertexChain(t, 2).empty());
  EXPECT_TRUE(VertexChain(t, 3).empty());
}

// Records first, kinds mixed, header last: read back as the same cell.
TEST(PxfTextWriter, HeaderLastReadsBackAsTheSameCell) {
  PxfTextWriter w;
  w.Box(5, 0, 0, 10, 20);
  w.Reference("INV", 11, -100, 40, 0);
  // Six vertices make two lines, five pairs and then one.
  w.Path(2, -4, {{1, -1}, {2, -2}, {3, -3}, {4, -4}, {5, -5}, {6, -6}});
  w.Path(3, 0, {});
  PxfHeader h = SmallHeader();
  h.drawingVersion = "3.5";
  // Header writes these counts as given and does not tally the records, so they must match the
  // calls above: one box, two paths, 6 + 0 vertices, one reference.
  h.boxes = 1;
  h.paths = 2;
  h.vertices = 6;
  h.references = 1;
  w.Header(h);
  EXPECT_EQ(w.Text(),
            "=B\r\n 5  0  0  10  20 \r\n"
            "=C\r\nINV\r\n 11 -100  40  0 \r\n"
            "=P\r\n 2 -4  6 \r\n 1 -1  2 -2  3 -3  4 -4  5 -5 \r\n 6 -6 \r\n"
            "=P\r\n 3  0  0 \r\n"
            "=H\r\nCELL\r\n3.5\r\n3.5\r\n .25 \r\num\r\n03-14-1995\r\n12:30:45\r\n 2 -1 -1  1  1 \r\n"
            " 1  2  6  1 \r\n");

  const std::optional<PxfHeader> back = ReadPxfHeader(w.Text());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, "CELL");
  EXPECT_EQ(back->drawingVersion, "3.5");
  EXPECT_EQ(back->rank, 2);
  EXPECT_EQ(back->vertices, 6);
  // The catalogue needs INV in slot 1 before the records are read, as the reference is stored by
  // slot number: the word checked below ends in + 1.
  celldb::Catalogue cat;
  cat.count = 1;
  cat.SetName(1, "INV");
  celldb::CellTables t(SmallLimits());
  CellRecords rec;
  ReadPxfRecords(w.Text(), cat, t, 0, rec, {});
  ASSERT_EQ(rec.stop, RecordStop::kNone);
  EXPECT_EQ(t.nBoxes, 1);
  EXPECT_EQ(t.boxes[1].y2, 20);
  EXPECT_EQ(t.nPaths, 2);
  EXPECT_EQ(t.nVertices, 6);
  EXPECT_EQ(t.paths[1].width, -4);
  EXPECT_EQ(t.vertices[6].y, -6);
  // A path without vertices is kept with a first vertex of 0, which is why the rewritten text
  // gives it a count of 0 and no vertex line.
  EXPECT_EQ(t.paths[2].firstVertex, 0);
  ASSERT_EQ(t.refLists[0].count, 1);
  EXPECT_EQ(t.refLists[0].refs[1].refWord, 11 * 512 + 1);
  EXPECT_EQ(t.refLists[0].refs[1].dx, -100);
  // Written again from the tables, the cell comes out in the order pxf
  // writes it, with the same numbers.
  EXPECT_EQ(FormatPxfCell(h, cat, t, 0, 1),
            "=H\r\nCELL\r\n3.5\r\n3.5\r\n .25 \r\num\r\n03-14-1995\r\n12:30:45\r\n 2 -1 -1  1  1 \r\n"
            " 1  2  6  1 \r\n"
            "=C\r\nINV\r\n 11 -100  40  0 \r\n"
            "=B\r\n 5  0  0  10  20 \r\n"
            "=P\r\n 2 -4  6 \r\n 1 -1  2 -2  3 -3  4 -4  5 -5 \r\n 6 -6 \r\n"
            "=P\r\n 3  0  0 \r\n");
}

}  // namespace
}  // namespace pxfformat
