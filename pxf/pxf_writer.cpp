/*
 * Turns one cell's loaded tables into PXF text. FormatPxfCell writes ten header lines, then
 * references, boxes and paths in table order, and calls VertexChain to collect the points of each
 * path. Tables are counted from 1, and neither function changes them.
 */
#include "pxf/pxf_writer.h"

#include "platform/number_form.h"
#include "platform/text_items.h"

namespace pxf {

using platform::PrintedNumber;

// The path number is used unchecked, so callers pass 1 to nPaths.
std::vector<int> VertexChain(const celldb::CellTables& t, int path) {
  std::vector<int> chain;
  int v = t.paths[static_cast<std::size_t>(path)].firstVertex;
  // The length test ends a loop: with two vertices linked 1, 2, 1 the result is 1, 2.
  while (v >= 1 && v <= t.nVertices && static_cast<int>(chain.size()) < t.nVertices) {
    chain.push_back(v);
    v = t.vertices[static_cast<std::size_t>(v)].next;
  }
  return chain;
}

// The box, path, vertex and reference counts held in the header argument are ignored; the tables
// and refCount supply them. A level outside refLists writes no references, though refCount is
// still printed.
std::string FormatPxfCell(const PxfHeader& h, const celldb::Catalogue& cat, const celldb::CellTables& t,
                          int level, int refCount) {
  platform::TextBuilder out;
  out.WriteLine(kHeaderMarker);
  out.WriteLine(h.name);
  out.WriteLine(h.drawingVersion.empty() ? kNoDrawingVersion : std::string_view(h.drawingVersion));
  out.WriteLine(h.converterVersion);
  out.WriteLine(platform::PrintedSingle(h.unitsPerPhysical));
  out.WriteLine(h.unitName);
  out.WriteLine(h.date);
  out.WriteLine(h.time);
  // Each printed number brings its own leading blank or minus sign and a trailing blank, so plain
  // joining keeps them apart, as in " 11 -100  40  0 ".
  out.WriteLine(PrintedNumber(h.rank) + PrintedNumber(h.outline[0]) + PrintedNumber(h.outline[1]) +
                PrintedNumber(h.outline[2]) + PrintedNumber(h.outline[3]));
  // nVertices counts loaded slots, including one no path reaches, so it can exceed the sum of the
  // path counts below.
  out.WriteLine(PrintedNumber(t.nBoxes) + PrintedNumber(t.nPaths) + PrintedNumber(t.nVertices) +
                PrintedNumber(refCount));

  if (level >= 0 && level < static_cast<int>(t.refLists.size())) {
    const auto& list = t.refLists[static_cast<std::size_t>(level)];
    for (int i = 1; i <= list.count; ++i) {
      const celldb::CellRefRecord& r = list.refs[static_cast<std::size_t>(i)];
      out.WriteLine(kReferenceMarker);
      out.WriteLine(cat.slots[static_cast<std::size_t>(celldb::CellIndexOf(r))].name);
      out.WriteLine(PrintedNumber(celldb::OrientationValueOf(r)) + PrintedNumber(r.dx) + PrintedNumber(r.dy) +
                    PrintedNumber(r.reserved));
    }
  }
  for (int i = 1; i <= t.nBoxes; ++i) {
    const celldb::BoxRecord& b = t.boxes[static_cast<std::size_t>(i)];
    out.WriteLine(kBoxMarker);
    out.WriteLine(PrintedNumber(celldb::LayerOf(b.layerWord)) + PrintedNumber(b.x1) + PrintedNumber(b.y1) +
                  PrintedNumber(b.x2) + PrintedNumber(b.y2));
  }
  for (int i = 1; i <= t.nPaths; ++i) {
    const celldb::PathRecord& p = t.paths[static_cast<std::size_t>(i)];
    const std::vector<int> chain = VertexChain(t, i);
    out.WriteLine(kPathMarker);
    // The count is the length of the walked chain, so it agrees with the points written even when
    // the walk stopped early.
    out.WriteLine(PrintedNumber(celldb::LayerOf(p.layerWord)) + PrintedNumber(p.width) +
                  PrintedNumber(static_cast<std::int64_t>(chain.size())));
    std::string line;
    for (std::size_t k = 0; k < chain.size(); ++k) {
      const celldb::VertexRecord& v = t.vertices[static_cast<std::size_t>(chain[k])];
      line += PrintedNumber(v.x);
      line += PrintedNumber(v.y);
      // Seven points give lines of five and two; ten give two full lines with no blank one after
      // them, and an empty chain gives none.
      if ((k + 1) % kPairsPerLine == 0 || k + 1 == chain.size()) {
        out.WriteLine(line);
        line.clear();
      }
    }
  }
  return std::move(out.Text());
}

}  // namespace pxf
