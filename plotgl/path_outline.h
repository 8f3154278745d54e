#pragma once
// Paths of non-zero width, drawn as their outline: two offset lines at half
// the width, mitred at the joins, capped at the ends; in polygon mode the
// outline of each visible piece of a path goes out as one closed polygon.
#include <cstdint>
#include <vector>

#include "plotgl/hpgl_encoder.h"

namespace plotgl {

// The outline buffer holds at most this many points; a longer visible piece
// goes out as several polygons, each complete, sharing their cut corners.
inline constexpr int kOutlineBufferPoints = 1000;

struct OutlinePoint {
  std::int16_t x = 0, y = 0;
  bool operator==(const OutlinePoint&) const = default;
};

struct OutlineState {
  OutlinePoint endRight, endLeft;
  bool bevelPending = false;
  std::int16_t bevelSign = 0;
  std::vector<OutlinePoint> outlineBuffer;  // polygon mode only; size is outlineCount
  bool polyMode = false;
  bool centreLine = false;
  // The direction worked out last, for (keptDx, keptDy): a segment's
  // direction is the one its predecessor worked out for its join.
  bool directionKept = false;
  int keptDx = 0, keptDy = 0;
  float keptDirection = 0;
};

struct OutlineSegmentInput {
  OutlinePoint p1, p2, p3;
  bool hasP3 = false;           // P2 has a successor
  bool firstVertex = false;     // P1 is the path's first vertex
  bool segmentSkipped = false;  // the segment before this one was culled
  std::int16_t width = 0;       // not 0; below 0: ends extended by half the width
};

// The angle of (dx, dy) in 0 to 2 pi, single precision.
float Direction(float dx, float dy);

// One drawn segment of a wide path, in vertex order.
void OutlineSegment(OutlineState& state, const OutlineSegmentInput& segment, const ElementStyle& style,
                    HpglEncoder& encoder);
// Sends the buffered outline as one polygon and empties the buffer.
void FlushOutline(OutlineState& state, const ElementStyle& style, HpglEncoder& encoder);

}  // namespace plotgl
