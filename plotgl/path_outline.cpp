/*
 * Turns a path of non-zero width into offset corners on its right and left, segment by segment,
 * and sends them out as separate lines or as closed polygons. OutlineSegment leaves its end
 * corners in OutlineState, where the next segment picks them up as its start, so segments must
 * come in vertex order with the same state. In polygon mode the corners gather in pairs, right
 * before left, until FlushOutline sends them. If the last segment drawn still had a successor, the
 * caller must flush.
 */
#include "plotgl/path_outline.h"

#include <cmath>
#include <cstdlib>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/number_form.h"
#include "plotgl/placement_frame.h"

namespace plotgl {
namespace {

constexpr float kPi = 3.1415925f;

// platform::RoundHalfEven, inline for the values an outline rounds (every
// wide segment rounds six or more).
int Round(float v) {
  const double d = v;
  // Written as a negation so that NaN also takes this way out; the conversions below then see
  // values that fit an int.
  if (!(std::fabs(d) < 1073741824.0)) return static_cast<int>(platform::RoundHalfEven(d));
#if defined(__SSE2__)
  // The processor's conversion rounds to the nearest, a half to the even
  // one: the rounding mode every program starts in, which nothing here changes.
  return _mm_cvtsd_si32(_mm_set_sd(d));
#else
  int i = static_cast<int>(d);  // toward zero
  const double fraction = d - i;  // exact
  if (fraction > 0.5 || (fraction == 0.5 && (i & 1) != 0)) {
    ++i;
  } else if (fraction < -0.5 || (fraction == -0.5 && (i & 1) != 0)) {
    --i;
  }
  return i;
#endif
}

// Corners beyond the 16-bit range stop at its ends instead of wrapping round.
OutlinePoint At(int x, int y) { return {Saturate16(x), Saturate16(y)}; }

void Line(HpglEncoder& encoder, OutlinePoint a, OutlinePoint b, const ElementStyle& style) {
  encoder.DrawElement({DrawMode::kSegment, a.x, a.y, b.x, b.y}, style);
}

// Adds one right/left corner pair. A full buffer is sent first as a polygon
// of its own, and its last pair starts the next one, so the pieces join.
void Append(OutlineState& state, OutlinePoint right, OutlinePoint left, const ElementStyle& style,
            HpglEncoder& encoder) {
  std::vector<OutlinePoint>& buffer = state.outlineBuffer;
  if (buffer.size() + 2 > static_cast<std::size_t>(kOutlineBufferPoints)) {
    // Copies, not references: FlushOutline clears the buffer before they are pushed again.
    const OutlinePoint lastRight = buffer[buffer.size() - 2];
    const OutlinePoint lastLeft = buffer[buffer.size() - 1];
    FlushOutline(state, style, encoder);
    buffer.push_back(lastRight);
    buffer.push_back(lastLeft);
  }
  buffer.push_back(right);
  buffer.push_back(left);
}

}  // namespace

float Direction(float dx, float dy) {
  if (dx == 0) return dy > 0 ? kPi / 2 : 3 * kPi / 2;
  float a = std::atan(dy / dx);
  // atan covers just the right half plane: (-1, -1) gives pi/4 + pi = 5 pi/4, and (1, -1) gives
  // -pi/4 + 2 pi = 7 pi/4.
  if (dx < 0) a += kPi;
  if (dy < 0 && dx > 0) a += 2 * kPi;
  return a;
}

namespace {

float DirectionOf(OutlineState& state, int dx, int dy) {
  // Compared on the exact integer differences, so a kept angle is reused just for the same dx and
  // dy.
  if (!state.directionKept || state.keptDx != dx || state.keptDy != dy) {
    state.keptDirection = Direction(static_cast<float>(dx), static_cast<float>(dy));
    state.keptDx = dx;
    state.keptDy = dy;
    state.directionKept = true;
  }
  return state.keptDirection;
}

}  // namespace

void OutlineSegment(OutlineState& state, const OutlineSegmentInput& seg, const ElementStyle& style,
                    HpglEncoder& encoder) {
  if (state.centreLine) {
    ElementStyle centre;
    centre.pen = style.pen;
    centre.lineType = '2';
    centre.dashed = true;
    Line(encoder, seg.p1, seg.p2, centre);
  }
  const int x1 = seg.p1.x, y1 = seg.p1.y, x2 = seg.p2.x, y2 = seg.p2.y;
  // A half goes to the even side: width 3 gives 2, but width 1 gives 0 and both sides fall on the
  // centre line.
  const int h = Round(static_cast<float>(std::abs(static_cast<int>(seg.width))) / 2.0f);
  const float theta = DirectionOf(state, x2 - x1, y2 - y1);
  const float c = std::cos(theta);
  const float s = std::sin(theta);
  // (ox, -oy) leads from the path to its right side, and (oy, ox) leads forward along it, both by
  // h. Heading along +x with h = 10, ox is 0 and oy is 10.
  const int ox = Round(static_cast<float>(h) * s);
  const int oy = Round(static_cast<float>(h) * c);
  const bool extended = seg.width < 0;

  OutlinePoint startRight, startLeft;
  if (seg.firstVertex || seg.segmentSkipped) {
    if (state.polyMode) FlushOutline(state, style, encoder);
    int rx = x1 + ox, ry = y1 - oy, lx = x1 - ox, ly = y1 + oy;
    if (extended) {
      rx -= oy;
      ry -= ox;
      lx -= oy;
      ly -= ox;
    }
    startRight = At(rx, ry);
    startLeft = At(lx, ly);
    if (state.polyMode) {
      Append(state, startRight, startLeft, style, encoder);
    } else {
      Line(encoder, startRight, startLeft, style);
    }
  } else if (state.bevelPending) {
    // The previous join was cut short, so this segment starts on corners of its own. After a left
    // turn (t = 1) its right corner moves back by h and its left one forward.
    const int t = state.bevelSign;
    startRight = At(x1 - oy * t + ox, y1 - ox * t - oy);
    startLeft = At(x1 + oy * t - ox, y1 + ox * t + oy);
    if (state.polyMode) {
      Append(state, startRight, startLeft, style, encoder);
    } else if (t > 0) {
      Line(encoder, startRight, state.endRight, style);
    } else {
      Line(encoder, startLeft, state.endLeft, style);
    }
    state.bevelPending = false;
  } else {
    startRight = state.endRight;
    startLeft = state.endLeft;
  }

  if (!seg.hasP3) {
    int rx = x2 + ox, ry = y2 - oy, lx = x2 - ox, ly = y2 + oy;
    if (extended) {
      rx += oy;
      ry += ox;
      lx += oy;
      ly += ox;
    }
    state.endRight = At(rx, ry);
    state.endLeft = At(lx, ly);
  } else {
    const float theta2 = DirectionOf(state, seg.p3.x - x2, seg.p3.y - y2);
    // The difference can be a full turn off, which halves to pi, and the tangent repeats after pi:
    // from 7 pi/4 to pi/4 alpha is -3 pi/4, with tangent 1 as for pi/4.
    const float alpha = (theta2 - theta) / 2;
    const float ca = std::cos(alpha);
    float kPrime;
    int t;
    if (ca != 0) {
      kPrime = static_cast<float>(h) * std::sin(alpha) / ca;
      t = kPrime > 0 ? 1 : kPrime < 0 ? -1 : 0;
    } else {
      kPrime = 2.0f * static_cast<float>(h);
      t = 0;
    }
    state.bevelSign = static_cast<std::int16_t>(t);
    int k;
    // The mitre length h * tan(alpha) passes h once the path turns by more than 90 degrees and
    // grows steeply towards a reversal, so it is cut at h.
    if (std::fabs(kPrime) > static_cast<float>(h)) {
      k = h * t;
      state.bevelPending = true;
    } else {
      k = Round(kPrime);
    }
    const int kx = Round(static_cast<float>(k) * c);
    const int ky = Round(static_cast<float>(k) * s);
    // The sides move by k in opposite directions. For (0,0), (100,0), (100,100) and h = 10, k is
    // 10: right ends at (110,-10), left at (90,10).
    state.endRight = At(x2 + ox + kx, y2 - oy + ky);
    state.endLeft = At(x2 - ox - kx, y2 + oy - ky);
  }

  if (state.polyMode) {
    Append(state, state.endRight, state.endLeft, style, encoder);
  } else {
    Line(encoder, startRight, state.endRight, style);
    Line(encoder, startLeft, state.endLeft, style);
  }
  if (!seg.hasP3) {
    if (state.polyMode) {
      FlushOutline(state, style, encoder);
    } else {
      Line(encoder, state.endRight, state.endLeft, style);
    }
  }
}

void FlushOutline(OutlineState& state, const ElementStyle& style, HpglEncoder& encoder) {
  std::vector<OutlinePoint>& b = state.outlineBuffer;
  const std::size_t n = b.size();
  // Fewer than two pairs make no polygon; pairs keep the count even.
  if (n >= 4) {
    encoder.DrawElement({DrawMode::kPolygonStart, b[0].x, b[0].y, b[1].x, b[1].y}, style);
    for (std::size_t i = 3; i < n; i += 2) {
      encoder.DrawElement({DrawMode::kPolygonVertex, 0, 0, b[i].x, b[i].y}, style);
    }
    // Back along the right side; four points go out as b[0], b[1], b[3], b[2], b[0]. Stopping at 2
    // leaves b[0] to close the polygon and keeps the unsigned index from wrapping.
    for (std::size_t i = n - 2; i >= 2; i -= 2) {
      encoder.DrawElement({DrawMode::kPolygonVertex, 0, 0, b[i].x, b[i].y}, style);
    }
    encoder.DrawElement({DrawMode::kPolygonEnd, 0, 0, b[0].x, b[0].y}, style);
  }
  b.clear();
}

}  // namespace plotgl
