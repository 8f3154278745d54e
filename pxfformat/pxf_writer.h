#pragma once
// Writing PXF text: record by record in any order (PxfTextWriter), or one
// whole cell from the cell tables (FormatPxfCell).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "celldb/catalogue.h"
#include "celldb/cell_tables.h"
#include "platform/text_items.h"
#include "pxfformat/pxf_records.h"

namespace pxfformat {

struct PxfPoint {
  std::int16_t x = 0, y = 0;
  bool operator==(const PxfPoint&) const = default;
};

// Appends the header and records to one text, CR LF lines, numbers in the
// printed number form. Readers find the header wherever it stands, so a
// writer that learns the counts only at the end writes the header last.
class PxfTextWriter {
 public:
  // The ten header lines. An empty drawing version is written as "0.00";
  // the counts line holds h.boxes, h.paths, h.vertices and h.references.
  void Header(const PxfHeader& h);
  // "=C": the placed cell's name, then orientation value (orientation code
  // plus 8 when outlined, 0 to 15), dx, dy and the reserved word.
  void Reference(std::string_view placed, int orientationValue, std::int16_t dx, std::int16_t dy,
                 std::int16_t reserved);
  // "=B": layer and the corners, lower left first.
  void Box(int layer, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
  // "=P": layer, width (0 polygon, > 0 flush, < 0 extended) and the vertex
  // count, then the vertices five pairs a line (no line when there are none).
  void Path(int layer, std::int16_t width, const std::vector<PxfPoint>& vertices);
  // The same record in two steps, the vertices straight from the tables:
  // the "=P" line for a path of vertexCount vertices, then those vertices
  // (chain holds their indices in t.vertices).
  void PathStart(int layer, std::int16_t width, std::size_t vertexCount);
  void PathVertices(const celldb::CellTables& t, const std::vector<int>& chain);

  void Reserve(std::size_t bytes);
  const std::string& Text() const { return out_.Text(); }
  std::string TakeText() { return out_.Take(); }
  std::string_view View() const { return out_.View(); }
  void Clear() { out_.Clear(); }

 private:
  platform::TextBuilder out_;
};

// The vertex indices of a path from firstVertex along next. The walk stops at
// 0, at an index outside the loaded vertices, or before a vertex it passed,
// so a damaged chain can neither run off the table nor loop; `broken` tells
// whether it stopped anywhere but at a next of 0.
std::vector<int> VertexChain(const celldb::CellTables& t, int path, bool* broken = nullptr);

// The text of one PXF file from the cell tables: the header first, its counts
// line from t.nBoxes, t.nPaths, t.nVertices and `refCount` (the counts in
// `header` are not used); then the references of list `level` of the tables
// (none when `level` is outside them), each placed cell named through the
// catalogue; boxes 1 to t.nBoxes; paths 1 to t.nPaths, each with its vertex
// chain. Layers are written as bits 0-5 of the layer word. `brokenPath`, when
// given, gets the number of the first path whose chain is damaged, or 0.
std::string FormatPxfCell(const PxfHeader& header, const celldb::Catalogue& cat, const celldb::CellTables& t,
                          int level, int refCount, int* brokenPath = nullptr);

}  // namespace pxfformat
