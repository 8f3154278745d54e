/*
 * Resizes the records of one layer in the loaded tables of a cell. OffsetCell passes boxes to
 * GrowBox and paths to ProcessPath, which either changes a width or moves the vertices of a closed
 * outline. For an outline the order is fixed: walk the chain, find the edge directions, derive the
 * winding from them, then compute the new places into OutlineWork and copy them back. OutlineWork
 * is overwritten by the next outline. Boxes and widths use the whole-number distance, outlines the
 * fractional one, rounded at the vertex.
 */
#include "sizer/offset_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/number_form.h"

namespace sizer {

namespace {

constexpr int kMin16 = std::numeric_limits<std::int16_t>::min();
constexpr int kMax16 = std::numeric_limits<std::int16_t>::max();

bool Fits16(int v) { return v >= kMin16 && v <= kMax16; }

// Nearest integer of a coordinate plus a single-precision offset; the sum is
// formed in single precision from the integer and the product.
bool MovedCoordinate(std::int16_t value, float factor, float distanceF, std::int16_t& out) {
  const float product = factor * distanceF;
  const float sum = static_cast<float>(value) + product;
  const double rounded = platform::RoundHalfEven(static_cast<double>(sum));
  // Written as a negated "inside" test so that a NaN is refused too. Rounding comes first, so
  // 32767.4 still fits; on refusal `out` keeps its old value.
  if (!(rounded >= kMin16 && rounded <= kMax16)) return false;
  out = static_cast<std::int16_t>(rounded);
  return true;
}

// A chain that cannot be held: a link outside the loaded vertices, one that
// comes back to a vertex already walked, or more than 500 edges. A negative
// link has always ended a chain here, as 0 does.
constexpr celldb::ChainRule kOutlineChain{
    .maxVertices = kMaxOutlineEdges + 1, .stopAtPassedVertex = true, .negativeLinkEnds = true};

// The direction of each edge of the walked chain, 1 to edgeCount.
void FindEdgeAngles(const celldb::CellTables& t, std::span<const int> chain, OutlineWork& w) {
  // Edge k runs from chain[k - 1] to chain[k], so entry 0 of edgeAngle stays unused.
  int prevX = t.vertices[chain[0]].x;
  int prevY = t.vertices[chain[0]].y;
  for (std::size_t k = 1; k < chain.size(); ++k) {
    const celldb::VertexRecord& vr = t.vertices[chain[k]];
    w.edgeAngle[k] = EdgeDirection(static_cast<float>(vr.x - prevX), static_cast<float>(vr.y - prevY));
    prevX = vr.x;
    prevY = vr.y;
  }
}

// Adds up the turns between successive edges: about 2*pi for a counterclockwise outline, -2*pi for
// a clockwise one. A square with directions 0, pi/2, pi, 3*pi/2 turns pi/2 four times, the closing
// turn being -3*pi/2 wrapped. Comparing with pi leaves room for rounding. An outline that runs out
// and straight back sums to 0.
int Winding(const OutlineWork& w) {
  float s = 0;
  for (int k = 1; k <= w.edgeCount - 1; ++k) {
    const float turn = WrapAngle(w.edgeAngle[k + 1] -
                                 w.edgeAngle[k]);
    s = s + turn;
  }
  const float closing =
      WrapAngle(w.edgeAngle[1] - w.edgeAngle[w.edgeCount]);
  s = s + closing;
  if (s > kPi) return 1;
  if (s < -kPi) return -1;
  return 0;
}

// New place of one vertex with incoming direction a and outgoing direction b,
// every intermediate stored in single precision.
bool MoveVertex(const celldb::VertexRecord& v, float a, float b, int winding, float distanceF,
                std::int16_t& x, std::int16_t& y) {
  // The turn at the vertex; a plus half of it is the mean direction of the two edges.
  const float tau = WrapAngle(b - a);
  const float halfTau = tau / 2.0f;
  float f;
  // 1/cos(tau/2) lengthens the step so that both edges move by the full distance. It grows without
  // bound as the turn nears pi, so turns sharper than a right angle get the fixed cap and their
  // edges move less.
  if (std::fabs(tau) > kHalfPi) {
    f = kCornerCap;
  } else {
    const float c = std::cos(halfTau);
    f = 1.0f / c;
  }
  // A quarter turn against the winding points the step outward; a negative distance then reverses
  // it. On a counterclockwise square, corner (10, 0) has a = 0 and b = pi/2, so phi = -pi/4 and
  // the factors are 1 and -1: distance 2 gives (12, -2).
  const float quarter = static_cast<float>(winding) * kPi / 2.0f;
  const float turned = halfTau - quarter;
  const float phi = WrapAngle(turned + a);
  const float cx = std::cos(phi) * f;
  const float cy = std::sin(phi) * f;
  return MovedCoordinate(v.x, cx, distanceF, x) && MovedCoordinate(v.y, cy, distanceF, y);
}

}  // namespace

float EdgeDirection(float dx, float dy) {
  // Vertical edges are taken first to keep dx out of the division; an edge of no length also ends
  // here, as kThreeHalfPi.
  if (dx == 0.0f) return dy > 0.0f ? kHalfPi : kThreeHalfPi;
  const float ratio = dy / dx;
  float t = std::atan(ratio);
  // atan covers just the right half-plane, so the quadrant is restored from the signs: (-1, 1)
  // gives -pi/4 + pi = 3*pi/4.
  if (dx < 0.0f) {
    t = t + kPi;
  } else if (dy < 0.0f) {
    t = t + kTwoPi;
  }
  return t;
}

float WrapAngle(float t) {
  while (t > kPi) t = t + (-kTwoPi);
  while (t < -kPi) t = t + kTwoPi;
  return t;
}

OffsetFault GrowBox(celldb::BoxRecord& box, std::int16_t distanceI, OffsetCounts& counts) {
  // Computed as int, where the sums cannot overflow, and stored after both checks. For the box 0,
  // 0, 10, 5 a distance of -2 gives 2, 2, 8, 3, while -3 is refused because y1 = 3 would pass y2 =
  // 2.
  const int x1 = box.x1 - distanceI;
  const int y1 = box.y1 - distanceI;
  const int x2 = box.x2 + distanceI;
  const int y2 = box.y2 + distanceI;
  if (!Fits16(x1) || !Fits16(y1) || !Fits16(x2) || !Fits16(y2)) return OffsetFault::kOutOfRange;
  if (distanceI < 0 && (x1 >= x2 || y1 >= y2)) return OffsetFault::kCornersMeet;
  box.x1 = static_cast<std::int16_t>(x1);
  box.y1 = static_cast<std::int16_t>(y1);
  box.x2 = static_cast<std::int16_t>(x2);
  box.y2 = static_cast<std::int16_t>(y2);
  ++counts.boxesExpanded;
  return OffsetFault::kNone;
}

OffsetFault ProcessPath(celldb::CellTables& t, int pathIndex, const OffsetParams& p, OutlineWork& w,
                        OffsetCounts& counts) {
  celldb::PathRecord& path = t.paths[pathIndex];
  if (path.width != 0) {
    // The sign makes a negative width grow in magnitude: -10 with distance 2 becomes -14. Width 4
    // with distance -2 reaches 0 and is refused.
    const int sign = path.width > 0 ? 1 : -1;
    const int width = path.width + 2 * p.distanceI * sign;
    if (!Fits16(width)) return OffsetFault::kOutOfRange;
    if (width == 0 || (width > 0) != (path.width > 0)) return OffsetFault::kWidthCollapses;
    path.width = static_cast<std::int16_t>(width);
    ++counts.pathsExpanded;
    return OffsetFault::kNone;
  }

  // A chain that cannot be held, or an outline that is not closed, stays as it is.
  const celldb::ChainEnd end = w.chain.Walk(t, path.firstVertex, kOutlineChain);
  const std::span<const int> chain = w.chain.Chain();
  if (end != celldb::ChainEnd::kEnd || chain.size() < 2) {
    ++counts.pathsUnchanged;
    return OffsetFault::kNone;
  }
  // At most 500, since the chain rule admits 501 vertices; the arrays of OutlineWork rely on this
  // bound.
  w.edgeCount = static_cast<int>(chain.size()) - 1;
  const auto& first = t.vertices[chain[0]];
  const auto& last = t.vertices[chain[static_cast<std::size_t>(w.edgeCount)]];
  if (last.x != first.x || last.y != first.y) {
    ++counts.pathsUnchanged;
    return OffsetFault::kNone;
  }
  FindEdgeAngles(t, chain, w);
  w.winding = Winding(w);
  // Without a winding there is no outward side. This counts as unchanged and not as a fault, so
  // the rest of the cell is still processed.
  if (w.winding == 0) {
    ++counts.pathsUnchanged;
    return OffsetFault::kNone;
  }

  // Every new place is found (and checked) before any vertex moves.
  const int n = w.edgeCount;
  for (int k = 1; k <= n - 1; ++k) {
    const auto ku = static_cast<std::size_t>(k);
    const auto& v = t.vertices[chain[ku]];
    if (!MoveVertex(v, w.edgeAngle[ku], w.edgeAngle[ku + 1], w.winding, p.distanceF, w.newX[ku],
                    w.newY[ku]))
      return OffsetFault::kOutOfRange;
  }
  // The first vertex lies between the last edge and edge 1, so it is handled apart from the loop.
  if (!MoveVertex(first, w.edgeAngle[n], w.edgeAngle[1], w.winding,
                  p.distanceF, w.newX[0], w.newY[0]))
    return OffsetFault::kOutOfRange;
  // The closing vertex is a separate record at the same place; copying the result keeps the
  // outline closed exactly.
  w.newX[n] = w.newX[0];
  w.newY[n] = w.newY[0];
  for (int k = 0; k <= n; ++k) {
    const auto ku = static_cast<std::size_t>(k);
    auto& v = t.vertices[chain[ku]];
    v.x = w.newX[ku];
    v.y = w.newY[ku];
  }
  ++counts.pathsExpanded;
  return OffsetFault::kNone;
}

OffsetProblem OffsetCell(celldb::CellTables& t, const OffsetParams& p, OutlineWork& w,
                         OffsetCounts& counts) {
  // Records are numbered from 1. `counts` is added to and never reset here, and it keeps the
  // records done before a fault.
  for (int b = 1; b <= t.nBoxes; ++b) {
    celldb::BoxRecord& box = t.boxes[b];
    if (celldb::LayerOf(box.layerWord) != p.layer) continue;
    const OffsetFault fault = GrowBox(box, p.distanceI, counts);
    if (fault != OffsetFault::kNone) return {fault, true, false, b};
  }
  for (int k = 1; k <= t.nPaths; ++k) {
    const celldb::PathRecord& path = t.paths[k];
    if (celldb::LayerOf(path.layerWord) != p.layer) continue;
    const bool outline = path.width == 0;
    const OffsetFault fault = ProcessPath(t, k, p, w, counts);
    if (fault != OffsetFault::kNone) return {fault, false, outline, k};
  }
  return {};
}

}  // namespace sizer
