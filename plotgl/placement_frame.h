#pragma once
// The mapping of a placed cell's points into the plotted cell's frame: the
// orientations of every enclosing placement composed into one matrix, and
// the sum of their offsets.
#include <cstdint>

namespace plotgl {

struct PlacementFrame {
  // x' = a*x + b*y + dx, y' = c*x + d*y + dy; entries -1, 0 or 1.
  int a = 1, b = 0, c = 0, d = 1;
  int dx = 0, dy = 0;

  // The frame of a placement with orientation `code` (0 to 7) at offset
  // (offX, offY), both given in the coordinates of the cell this frame maps.
  PlacementFrame Place(int code, int offX, int offY) const;
  // The point mapped, in int arithmetic (no wrap). Inline, as Saturate16:
  // a plot maps and clamps every point it draws.
  void Map(int x, int y, int& outX, int& outY) const {
    outX = a * x + b * y + dx;
    outY = c * x + d * y + dy;
  }
};

// The 16-bit value nearest to v: coordinates leaving the range stop at its ends.
inline std::int16_t Saturate16(int v) {
  return static_cast<std::int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

}  // namespace plotgl
