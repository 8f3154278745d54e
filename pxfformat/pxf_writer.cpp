#include "pxfformat/pxf_writer.h"

#include "platform/number_form.h"

namespace pxfformat {

using platform::PrintedNumber;

void PxfTextWriter::Header(const PxfHeader& h) {
  out_.WriteLine(kHeaderMarker);
  out_.WriteLine(h.name);
  out_.WriteLine(h.drawingVersion.empty() ? kNoDrawingVersion : std::string_view(h.drawingVersion));
  out_.WriteLine(h.converterVersion);
  out_.WriteLine(platform::PrintedSingle(h.unitsPerPhysical));
  out_.WriteLine(h.unitName);
  out_.WriteLine(h.date);
  out_.WriteLine(h.time);
  out_.WriteLine(PrintedNumber(h.rank) + PrintedNumber(h.outline[0]) + PrintedNumber(h.outline[1]) +
                 PrintedNumber(h.outline[2]) + PrintedNumber(h.outline[3]));
  out_.WriteLine(PrintedNumber(h.boxes) + PrintedNumber(h.paths) + PrintedNumber(h.vertices) +
                 PrintedNumber(h.references));
}

void PxfTextWriter::Reference(std::string_view placed, int orientationValue, std::int16_t dx, std::int16_t dy,
                              std::int16_t reserved) {
  out_.WriteLine(kReferenceMarker);
  out_.WriteLine(placed);
  out_.WriteLine(PrintedNumber(orientationValue) + PrintedNumber(dx) + PrintedNumber(dy) +
                 PrintedNumber(reserved));
}

void PxfTextWriter::Box(int layer, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  out_.WriteLine(kBoxMarker);
  out_.WriteLine(PrintedNumber(layer) + PrintedNumber(x1) + PrintedNumber(y1) + PrintedNumber(x2) +
                 PrintedNumber(y2));
}

void PxfTextWriter::Path(int layer, std::int16_t width, const std::vector<PxfPoint>& vertices) {
  out_.WriteLine(kPathMarker);
  out_.WriteLine(PrintedNumber(layer) + PrintedNumber(width) + PrintedNumber(std::ssize(vertices)));
  std::string line;
  for (std::size_t k = 0; k < vertices.size(); ++k) {
    line += PrintedNumber(vertices[k].x);
    line += PrintedNumber(vertices[k].y);
    if ((k + 1) % kPairsPerLine == 0 || k + 1 == vertices.size()) {
      out_.WriteLine(line);
      line.clear();
    }
  }
}

std::vector<int> VertexChain(const celldb::CellTables& t, int path) {
  std::vector<int> chain;
  int v = t.paths[path].firstVertex;
  while (v >= 1 && v <= t.nVertices && std::ssize(chain) < t.nVertices) {
    chain.push_back(v);
    v = t.vertices[v].next;
  }
  return chain;
}

std::string FormatPxfCell(const PxfHeader& header, const celldb::Catalogue& cat, const celldb::CellTables& t,
                          int level, int refCount) {
  PxfHeader h = header;
  h.boxes = t.nBoxes;
  h.paths = t.nPaths;
  h.vertices = t.nVertices;
  h.references = refCount;
  PxfTextWriter out;
  out.Header(h);
  if (level >= 0 && level < std::ssize(t.refLists)) {
    const celldb::CellTables::RefList& list = t.refLists[level];
    for (int i = 1; i <= list.count; ++i) {
      const celldb::CellRefRecord& r = list.refs[i];
      out.Reference(cat.slots[celldb::CellIndexOf(r)].name, celldb::OrientationValueOf(r), r.dx, r.dy,
                    r.reserved);
    }
  }
  for (int i = 1; i <= t.nBoxes; ++i) {
    const celldb::BoxRecord& b = t.boxes[i];
    out.Box(celldb::LayerOf(b.layerWord), b.x1, b.y1, b.x2, b.y2);
  }
  std::vector<PxfPoint> points;
  for (int i = 1; i <= t.nPaths; ++i) {
    const celldb::PathRecord& p = t.paths[i];
    points.clear();
    for (int v : VertexChain(t, i)) points.push_back({t.vertices[v].x, t.vertices[v].y});
    out.Path(celldb::LayerOf(p.layerWord), p.width, points);
  }
  return out.TakeText();
}

}  // namespace pxfformat
