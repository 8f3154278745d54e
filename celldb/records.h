#pragma once
// The record types of the .BPV and .CEL files: 16-bit words as on disk.
#include <cstdint>

namespace celldb {

struct BoxRecord {
  std::int16_t layerWord = 0;  // bits 0-5: layer
  std::int16_t maskHigh = 0;   // layers 17-32
  std::int16_t maskLow = 0;    // layers 1-16
  std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct PathRecord {
  std::int16_t layerWord = 0;
  std::int16_t maskHigh = 0;
  std::int16_t maskLow = 0;
  std::int16_t width = 0;        // 0 polygon, > 0 flush path, < 0 extended path
  std::int16_t firstVertex = 0;  // 1-based index into the vertex table
};

struct VertexRecord {
  std::int16_t pathNo = 0;  // 1-based owning path
  std::int16_t x = 0, y = 0;
  std::int16_t next = 0;    // next vertex of the path, 0 after the last
};

struct CellRefRecord {
  std::int16_t refWord = 0;  // bits 0-7 index, 9-11 orientation, 12 outlined
  std::int16_t dx = 0, dy = 0;
  std::int16_t reserved = 0;
};

inline int LayerOf(std::int16_t layerWord) { return layerWord & 63; }
inline int CellIndexOf(const CellRefRecord& r) { return r.refWord & 255; }
inline int OrientationOf(const CellRefRecord& r) { return (r.refWord & 3584) / 512; }
// Orientation code plus 8 when outlined: (refWord AND 7680) / 512.
inline int OrientationValueOf(const CellRefRecord& r) { return (r.refWord & 7680) / 512; }

struct LayerMasks {
  std::int16_t maskHigh = 0;
  std::int16_t maskLow = 0;
};
// The two mask words of layer 1 to 32 (bit L-1 of the 32-bit set); 0 and 0 otherwise.
LayerMasks MasksForLayer(int layer);

struct Point {
  std::int16_t x = 0, y = 0;
};
// orient(x, y) of an orientation code 0-7, in int arithmetic.
void Orient(int code, int x, int y, int& outX, int& outY);

}  // namespace celldb
