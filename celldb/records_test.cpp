/*
 * Pins down the layer masks, the eight orientations and the packed fields of the record words with
 * worked values.
 */
#include "celldb/records.h"

#include <gtest/gtest.h>

namespace celldb {
namespace {

TEST(LayerMasks, BitOfTheLayerInTwoWords) {
  struct Case {
    int layer;
    std::int16_t high, low;
  };
  const Case cases[] = {{1, 0, 1},       {2, 0, 2},     {15, 0, 16384}, {16, 0, -32768}, {17, 1, 0},
                        {31, 16384, 0},  {32, -32768, 0}, {0, 0, 0},     {33, 0, 0},      {-1, 0, 0}};
  for (const auto& c : cases) {
    LayerMasks m = MasksForLayer(c.layer);
    EXPECT_EQ(m.maskHigh, c.high) << c.layer;
    EXPECT_EQ(m.maskLow, c.low) << c.layer;
  }
}

TEST(Orientation, EightCodesMapAPoint) {
  // The point 2,3 has unequal, nonzero coordinates, so all eight images differ and no two codes
  // can be confused.
  const int expected[8][2] = {{2, 3}, {-3, 2}, {-2, -3}, {3, -2}, {2, -3}, {3, 2}, {-2, 3}, {-3, -2}};
  for (int code = 0; code < 8; ++code) {
    int x = 0, y = 0;
    Orient(code, 2, 3, x, y);
    EXPECT_EQ(x, expected[code][0]) << code;
    EXPECT_EQ(y, expected[code][1]) << code;
  }
}

TEST(ReferenceWord, FieldsOfTheWord) {
  // The outlined bit adds 8 to the orientation value, 5 + 8 = 13, but must not leak into
  // OrientationOf, which stays 5.
  CellRefRecord r{static_cast<std::int16_t>(17 | (5 << 9) | (1 << 12)), 0, 0, 0};
  EXPECT_EQ(CellIndexOf(r), 17);
  EXPECT_EQ(OrientationOf(r), 5);
  EXPECT_EQ(OrientationValueOf(r), 13);
  EXPECT_EQ(LayerOf(static_cast<std::int16_t>(0x7FC0 | 33)), 33);
}

}  // namespace
}  // namespace celldb
