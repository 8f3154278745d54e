#include "strmin/pxf_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "pxfformat/pxf_writer.h"

namespace {

using pxfformat::PxfPoint;

// Every 16-bit value, in every place of a box record, prints as the PXF
// writer prints it: the number form written 8 bytes at a time leaves
// nothing of its store behind.
TEST(PxfFileText, EveryCoordinateOfABoxAsThePxfWriterWritesIt) {
  strmin::PxfFileText mine;
  pxfformat::PxfTextWriter theirs;
  for (int v = std::numeric_limits<std::int16_t>::min(); v <= std::numeric_limits<std::int16_t>::max(); ++v) {
    const auto a = static_cast<std::int16_t>(v), b = static_cast<std::int16_t>(-v / 3), c = static_cast<std::int16_t>(v / 7);
    mine.Box(static_cast<std::int16_t>(v % 33), a, b, c, a);
    theirs.Box(v % 33, a, b, c, a);
  }
  EXPECT_EQ(mine.View(), theirs.View());
}

// Paths of every length about the five pairs of a line, and one of the
// most vertices, with references and a header among them in order.
TEST(PxfFileText, PathsReferencesAndTheHeaderAsThePxfWriterWritesThem) {
  strmin::PxfFileText mine;
  pxfformat::PxfTextWriter theirs;
  std::vector<PxfPoint> vertices;
  for (int n : {0, 1, 4, 5, 6, 9, 10, 11, 8191}) {
    vertices.clear();
    for (int k = 0; k < n; ++k)
      vertices.push_back({static_cast<std::int16_t>(k * 7919 - 32768), static_cast<std::int16_t>(32767 - k * 104729 % 65536)});
    for (const std::int16_t width : {std::int16_t{0}, std::int16_t{-32768}, std::int16_t{9}}) {
      mine.Path(32, width, vertices);
      theirs.Path(32, width, vertices);
    }
    mine.Reference("S1", 7, -1, 32767, 0);
    theirs.Reference("S1", 7, -1, 32767, 0);
  }
  pxfformat::PxfHeader h;
  h.name = "TOP";
  h.drawingVersion = "3.5";
  h.converterVersion = "3.5";
  h.unitsPerPhysical = 4;
  h.unitName = "um";
  h.date = "03-14-1995";
  h.time = "12:00:00";
  h.rank = 2;
  h.outline[0] = -32768;
  h.boxes = 70000;
  mine.Header(h);
  theirs.Header(h);
  EXPECT_EQ(mine.View(), theirs.View());
  mine.Clear();
  EXPECT_EQ(mine.View(), "");
}

}  // namespace
