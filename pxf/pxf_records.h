#pragma once
// The parts of a PXF text cell: the header and the record markers.
#include <cstdint>
#include <string>
#include <string_view>

namespace pxf {

inline constexpr std::string_view kHeaderMarker = "=H";
inline constexpr std::string_view kReferenceMarker = "=C";
inline constexpr std::string_view kBoxMarker = "=B";
inline constexpr std::string_view kPathMarker = "=P";
inline constexpr int kPairsPerLine = 5;
inline constexpr std::string_view kNoDrawingVersion = "0.00";

// Header values as read; numbers stay wide so a reader can refuse what
// would not fit the 16-bit tables instead of wrapping it.
struct PxfHeader {
  std::string name;
  std::string drawingVersion;
  std::string converterVersion;
  float unitsPerPhysical = 0;
  std::string unitName;
  std::string date;
  std::string time;
  std::int64_t rank = 0;
  std::int64_t outline[4] = {0, 0, 0, 0};
  // Header counts of boxes, paths, vertices and references.
  std::int64_t boxes = 0, paths = 0, vertices = 0, references = 0;
};

}  // namespace pxf
