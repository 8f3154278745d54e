/*
 * Turns a layer number into its bit in two 16-bit mask words, and a point into its image under an
 * orientation code.
 */
#include "celldb/records.h"

namespace celldb {

LayerMasks MasksForLayer(int layer) {
  LayerMasks m;
  // Layer 16 and 32 land on the sign bit: the word holds 32768 as -32768.
  if (layer >= 1 && layer <= 16) {
    m.maskLow = static_cast<std::int16_t>(static_cast<std::uint16_t>(1u << (layer - 1)));
  } else if (layer >= 17 && layer <= 32) {
    m.maskHigh = static_cast<std::int16_t>(static_cast<std::uint16_t>(1u << (layer - 17)));
  }
  return m;
}

// Codes 0 to 3 turn by quarter steps; 4 to 7 negate y first, then turn by code - 4. Higher bits
// are dropped.
void Orient(int code, int x, int y, int& outX, int& outY) {
  switch (code & 7) {
    case 0: outX = x;  outY = y;  break;
    case 1: outX = -y; outY = x;  break;
    case 2: outX = -x; outY = -y; break;
    case 3: outX = y;  outY = -x; break;
    case 4: outX = x;  outY = -y; break;
    case 5: outX = y;  outY = x;  break;
    case 6: outX = -x; outY = y;  break;
    default: outX = -y; outY = -x; break;
  }
}

}  // namespace celldb
