#include "plotgl/placement_frame.h"

namespace plotgl {
namespace {

// Orientation codes as matrices: 0 (x, y); 1 (-y, x); 2 (-x, -y); 3 (y, -x);
// 4 (x, -y); 5 (y, x); 6 (-x, y); 7 (-y, -x).
constexpr int kOrient[8][4] = {
    {1, 0, 0, 1},  {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0},
    {1, 0, 0, -1}, {0, 1, 1, 0},  {-1, 0, 0, 1},  {0, -1, -1, 0},
};

}  // namespace

PlacementFrame PlacementFrame::Place(int code, int offX, int offY) const {
  const int* o = kOrient[code & 7];
  PlacementFrame f;
  // The placement's own orientation acts first, then this frame's.
  f.a = a * o[0] + b * o[2];
  f.b = a * o[1] + b * o[3];
  f.c = c * o[0] + d * o[2];
  f.d = c * o[1] + d * o[3];
  f.dx = dx + a * offX + b * offY;
  f.dy = dy + c * offX + d * offY;
  return f;
}

}  // namespace plotgl
