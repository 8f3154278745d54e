/*
 * Prints a cell's header and tables as PXF text in the order the reader expects. FormatPxfCell
 * sets the header counts, then sends references, boxes and paths through one PxfTextWriter and
 * takes the finished text from it. Boxes and paths claim room first, write through a raw pointer
 * and report its end with Done, so each claim must cover the longest possible output. A path's
 * vertex count and its vertex lines come from the same chain walk and therefore agree.
 */
#include "pxfformat/pxf_writer.h"

#include <algorithm>

#include "celldb/vertex_chain.h"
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
  // Rank and outline share a line, and the counts follow with references last; ReadPxfHeader takes
  // them by position.
  for (std::int64_t v : {h.rank, h.outline[0], h.outline[1], h.outline[2], h.outline[3]}) out_.WriteNumber(v);
  out_.EndLine();
  for (std::int64_t v : {h.boxes, h.paths, h.vertices, h.references}) out_.WriteNumber(v);
  out_.EndLine();
}

void PxfTextWriter::Reference(std::string_view placed, int orientationValue, std::int16_t dx, std::int16_t dy,
                              std::int16_t reserved) {
  out_.WriteLine(kReferenceMarker);
  out_.WriteLine(placed);
  out_.WriteNumber(orientationValue);
  out_.WriteNumber(dx);
  out_.WriteNumber(dy);
  out_.WriteNumber(reserved);
  out_.EndLine();
}

void PxfTextWriter::Box(int layer, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  using B = platform::TextBuilder;
  // The 4 extra bytes are the two CR LF line ends, after the marker and after the five numbers.
  char* p = out_.Claim(kBoxMarker.size() + 4 + 5 * B::kLongestNumber);
  p = B::PutLineEnd(B::PutText(p, kBoxMarker));
  p = B::PutNumber(p, layer);
  p = B::PutSmallNumber(p, x1);
  p = B::PutSmallNumber(p, y1);
  p = B::PutSmallNumber(p, x2);
  p = B::PutSmallNumber(p, y2);
  out_.Done(B::PutLineEnd(p));
}

// Writes no vertices itself: the caller must follow it with exactly `vertexCount` pairs, or a
// reader would take the wrong items as coordinates. Two coordinates of 7 bytes and a line end of 2
// make 16 bytes, enough even for a vertex alone on its line.
void PxfTextWriter::PathStart(int layer, std::int16_t width, std::size_t vertexCount) {
  using B = platform::TextBuilder;
  // The vertex lines too: a coordinate prints in at most 7 bytes.
  char* p = out_.Claim(kPathMarker.size() + 4 + 3 * B::kLongestNumber + vertexCount * 16);
  p = B::PutLineEnd(B::PutText(p, kPathMarker));
  p = B::PutNumber(p, layer);
  p = B::PutNumber(p, width);
  p = B::PutNumber(p, static_cast<std::int64_t>(vertexCount));
  out_.Done(B::PutLineEnd(p));
}

void PxfTextWriter::Path(int layer, std::int16_t width, const std::vector<PxfPoint>& vertices) {
  using B = platform::TextBuilder;
  PathStart(layer, width, vertices.size());
  char* p = out_.Claim(vertices.size() * 16);
  // Whole lines of pairs, then the last line.
  for (std::size_t k = 0; k < vertices.size();) {
    // Seven vertices give a line of five pairs and a line of two; no vertices give no line at all.
    const std::size_t lineEnd = std::min(vertices.size(), k + kPairsPerLine);
    for (; k < lineEnd; ++k) {
      p = B::PutSmallNumber(p, vertices[k].x);
      p = B::PutSmallNumber(p, vertices[k].y);
    }
    p = B::PutLineEnd(p);
  }
  out_.Done(p);
}

void PxfTextWriter::Reserve(std::size_t bytes) { out_.Reserve(bytes); }

namespace {

// A chain is written up to where it stops: at 0, at an index outside the
// loaded vertices, or before a vertex it passed, so that a damaged one can
// neither run off the table nor loop. Anything but a next of 0 is damage.
constexpr celldb::ChainRule kWrittenChain{.stopAtPassedVertex = true};

}  // namespace

std::vector<int> VertexChain(const celldb::CellTables& t, int path, bool* broken) {
  celldb::VertexChainWalker walker;
  const celldb::ChainEnd end = walker.Walk(t, t.paths[path].firstVertex, kWrittenChain);
  if (broken != nullptr) *broken = end != celldb::ChainEnd::kEnd;
  // The indices are copied out because the walker ends with this call.
  return {walker.Chain().begin(), walker.Chain().end()};
}

// The indices are used as they come, so `chain` has to be the result of a walk over these same
// tables.
void PxfTextWriter::PathVertices(const celldb::CellTables& t, std::span<const int> chain) {
  using B = platform::TextBuilder;
  char* p = out_.Claim(chain.size() * 16);
  for (std::size_t k = 0; k < chain.size(); ++k) {
    const celldb::VertexRecord& v = t.vertices[chain[k]];
    p = B::PutSmallNumber(p, v.x);
    p = B::PutSmallNumber(p, v.y);
    // With exactly five vertices both conditions hold at the last one, and still only one line end
    // is written.
    if ((k + 1) % kPairsPerLine == 0 || k + 1 == chain.size()) p = B::PutLineEnd(p);
  }
  out_.Done(p);
}

namespace {

// A level outside the lists counts as having no references, so the size estimate can be made
// before the level is tested.
int ReferenceCount(const celldb::CellTables& t, int level) {
  return level >= 0 && level < std::ssize(t.refLists) ? t.refLists[level].count : 0;
}

}  // namespace

std::string FormatPxfCell(const PxfHeader& header, const celldb::Catalogue& cat, const celldb::CellTables& t,
                          int level, int refCount, int* brokenPath) {
  PxfHeader h = header;
  h.boxes = t.nBoxes;
  h.paths = t.nPaths;
  h.vertices = t.nVertices;
  // Printed as the caller gives it, while the records written below follow the list itself; the
  // two must agree for the header to be true.
  h.references = refCount;
  PxfTextWriter out;
  // About the longest each record prints, so the text grows only once.
  out.Reserve(512 + 40 * static_cast<std::size_t>(ReferenceCount(t, level)) +
              36 * static_cast<std::size_t>(t.nBoxes) + 24 * static_cast<std::size_t>(t.nPaths) +
              16 * static_cast<std::size_t>(t.nVertices));
  out.Header(h);
  if (level >= 0 && level < std::ssize(t.refLists)) {
    const celldb::CellTables::RefList& list = t.refLists[level];
    for (int i = 1; i <= list.count; ++i) {
      const celldb::CellRefRecord& r = list.refs[i];
      // Undoes the reader's packing: the index part of the word finds the name in the catalogue,
      // and the orientation value is printed on its own.
      out.Reference(cat.slots[celldb::CellIndexOf(r)].name, celldb::OrientationValueOf(r), r.dx, r.dy,
                    r.reserved);
    }
  }
  for (int i = 1; i <= t.nBoxes; ++i) {
    const celldb::BoxRecord& b = t.boxes[i];
    out.Box(celldb::LayerOf(b.layerWord), b.x1, b.y1, b.x2, b.y2);
  }
  if (brokenPath != nullptr) *brokenPath = 0;
  // One walker serves all paths, so each chain must be written before the next Walk replaces it.
  celldb::VertexChainWalker walker;
  for (int i = 1; i <= t.nPaths; ++i) {
    const celldb::PathRecord& p = t.paths[i];
    const bool broken = walker.Walk(t, p.firstVertex, kWrittenChain) != celldb::ChainEnd::kEnd;
    // Keeps the number of the first broken path only; 0 means none, as paths count from 1. A
    // broken path is still written, up to where its chain stops.
    if (broken && brokenPath != nullptr && *brokenPath == 0) *brokenPath = i;
    out.PathStart(celldb::LayerOf(p.layerWord), p.width, walker.Chain().size());
    out.PathVertices(t, walker.Chain());
  }
  return out.TakeText();
}

}  // namespace pxfformat
