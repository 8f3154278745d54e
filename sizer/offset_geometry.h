#pragma once
// Offsetting of one layer of a cell: boxes grow on every side, paths change
// width by twice the distance, closed outlines move every edge outward.
// Angles and products are single precision, exactly as the expander has
// always computed them, so that results agree to the last unit.
#include <array>
#include <cstdint>
#include <vector>

#include "celldb/cell_tables.h"
#include "celldb/records.h"
#include "celldb/vertex_chain.h"

namespace sizer {

inline constexpr float kPi = 3.1415927f;
inline constexpr float kHalfPi = 1.5707964f;
inline constexpr float kThreeHalfPi = 4.712389f;
inline constexpr float kTwoPi = 6.2831855f;
// The factor of a right angle, as the decimal was always stored (not sqrt(2)).
inline constexpr float kCornerCap = 1.414213f;

// The working tables hold at most this many edges of one outline.
inline constexpr int kMaxOutlineEdges = 500;

struct OffsetParams {
  int layer = 0;
  std::int16_t distanceI = 0;  // boxes and path widths
  float distanceF = 0;         // outline vertices
};

struct OffsetCounts {
  std::int16_t boxesExpanded = 0;
  std::int16_t pathsExpanded = 0;
  std::int16_t pathsUnchanged = 0;
};

// Why a record cannot be offset; the cell is then not rewritten.
enum class OffsetFault {
  kNone,
  kOutOfRange,      // a coordinate or width would leave -32768..32767
  kCornersMeet,     // a shrunk box whose corners would meet or cross
  kWidthCollapses,  // a path width that would reach 0 or change sign
};

struct OffsetProblem {
  OffsetFault fault = OffsetFault::kNone;
  bool isBox = false;    // else a path or outline
  bool outline = false;  // a path of width 0
  int record = 0;        // 1-based number in its table
};

// Working tables for one outline at a time, sized once per run.
struct OutlineWork {
  std::array<float, kMaxOutlineEdges + 1> edgeAngle{};   // 1..500
  std::array<std::int16_t, kMaxOutlineEdges + 1> newX{};  // new places, checked before any is stored
  std::array<std::int16_t, kMaxOutlineEdges + 1> newY{};
  int edgeCount = 0;
  int winding = 0;
  celldb::VertexChainWalker chain;  // the outline's vertices, 0..edgeCount

  explicit OutlineWork(int vertexSlots = 0) : chain(vertexSlots) {}
};

// Direction of the edge (dx, dy) in [0, 2*pi).
float EdgeDirection(float dx, float dy);
// t brought into [-pi, pi]; pi and -pi stay as they are.
float WrapAngle(float t);

// One box: each side moved outward by distanceI. The box is left untouched
// when the result would be out of range, or when a shrink makes its corners
// meet or cross.
OffsetFault GrowBox(celldb::BoxRecord& box, std::int16_t distanceI, OffsetCounts& counts);

// One path of non-zero width, or one outline (width 0) with its vertex chain.
// A faulty result leaves the path and its vertices untouched.
OffsetFault ProcessPath(celldb::CellTables& t, int pathIndex, const OffsetParams& p, OutlineWork& w,
                        OffsetCounts& counts);

// Every box, then every path, of the layer. Stops at the first record that
// cannot be offset and reports it: the tables then hold a partly offset cell
// that must not be written back.
OffsetProblem OffsetCell(celldb::CellTables& t, const OffsetParams& p, OutlineWork& w,
                         OffsetCounts& counts);

}  // namespace sizer
