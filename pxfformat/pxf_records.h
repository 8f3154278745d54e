#pragma once
// The parts of a PXF text cell: the header and the record markers.
//
// A PXF file is CR LF text. The "=H" header gives, one item a line: the cell
// name, the drawing version, the converter version, the units per physical
// unit, the unit name, the date, the time, then a line of rank and the four
// outline values (xmin ymin xmax ymax), then a line of the counts of boxes,
// paths, vertices and references. The records follow: "=C" (the placed
// cell's name, then orientation value, dx, dy, reserved), "=B" (layer x1 y1
// x2 y2) and "=P" (layer width vertexCount, then the vertices' x y pairs,
// five pairs a line).
#include <cstdint>
#include <string>
#include <string_view>

namespace pxfformat {

inline constexpr std::string_view kHeaderMarker = "=H";
inline constexpr std::string_view kReferenceMarker = "=C";
inline constexpr std::string_view kBoxMarker = "=B";
inline constexpr std::string_view kPathMarker = "=P";
inline constexpr int kPairsPerLine = 5;
// Written in place of an empty drawing version.
inline constexpr std::string_view kNoDrawingVersion = "0.00";

// Header values as read; numbers stay wide so a reader can refuse what
// would not fit the 16-bit tables instead of wrapping it.
struct PxfHeader {
  std::string name;
  std::string drawingVersion;
  std::string converterVersion;
  float unitsPerPhysical = 0;
  std::string unitName;
  std::string date;  // "MM-DD-YYYY"
  std::string time;  // "HH:MM:SS"
  std::int64_t rank = 0;
  std::int64_t outline[4] = {0, 0, 0, 0};  // xmin, ymin, xmax, ymax
  // Header counts of boxes, paths, vertices and references. The writer
  // takes the counts from the tables it writes, not from here.
  std::int64_t boxes = 0, paths = 0, vertices = 0, references = 0;
};

// The four record kinds, in the order a reader reports them.
enum RecordKind { kRefKind = 0, kBoxKind = 1, kPathKind = 2, kVertexKind = 3 };
inline constexpr int kRecordKinds = 4;

// The header count of a kind.
std::int64_t HeaderCount(const PxfHeader& h, RecordKind kind);

}  // namespace pxfformat
