#include "plotgl/cell_traversal.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "celldb/vertex_chain.h"
#include "plotgl/placement_frame.h"

namespace plotgl {
namespace {

constexpr int kMaxLevels = 16;

struct Walker {
  Walker(const celldb::Catalogue& c, celldb::CellTables& t, const TraversalSettings& s, HpglEncoder& e,
         TraversalHost& h)
      : cat(c), tables(t), settings(s), encoder(e), host(h) {}
  const celldb::Catalogue& cat;
  celldb::CellTables& tables;
  const TraversalSettings& settings;
  HpglEncoder& encoder;
  TraversalHost& host;

  int maxLevels = 0;  // levels the tables hold, at most 16
  int levelCell[kMaxLevels] = {};
  PlacementFrame frames[kMaxLevels];
  std::int16_t passLow = 0, passHigh = 0;
  int passLayer = 0;
  // The style of every layer number an element's word can hold (AND 63).
  std::array<ElementStyle, 64> styles;
  bool firstPass = true;
  bool aborted = false;
  OutlineState outline;
  TraversalResult result;

  bool Poll() {
    if (!aborted && host.PollAbort()) aborted = true;
    return aborted;
  }

  const ElementStyle& StyleOf(std::int16_t layerWord) const {
    return styles[static_cast<std::size_t>(celldb::LayerOf(layerWord))];
  }

  bool InPass(std::int16_t maskLow, std::int16_t maskHigh) const {
    return ((maskLow & passLow) | (maskHigh & passHigh)) != 0;
  }

  void PlotCellForLayer(const std::string& cellName);
  void WalkLevel(int level);
  void DrawCellGeometry(const PlacementFrame* frame);
  void DrawBox(const celldb::BoxRecord& box, const PlacementFrame* frame);
  void DrawPath(const celldb::PathRecord& path, const PlacementFrame* frame);
  void DrawPolygonPath(const celldb::PathRecord& path, const PlacementFrame* frame,
                       const ElementStyle& style);
  void PrefetchVertices(int first) const {
    if (first < 1 || first > tables.nVertices) return;
    const celldb::VertexRecord* v = tables.vertices.data() + first;
    __builtin_prefetch(v);
    // A chain of more than eight vertices reaches into the next cache line.
    if (first + 8 <= tables.nVertices) __builtin_prefetch(v + 8);
  }
  // The chain of the path being drawn: it ends at 0 or at a link that leads
  // outside the table; a looping one is cut where it has as many segments as
  // the table has vertices, and one vertex more shapes the last one's end.
  celldb::VertexChainWalker chains;
  std::span<const int> WalkChain(int first) {
    chains.Walk(tables, first, celldb::ChainRule{.maxVertices = tables.nVertices + 2});
    return chains.Chain();
  }
  std::size_t SegmentsOf(std::span<const int> chain) const {
    return chain.empty() ? 0 : std::min(chain.size() - 1, static_cast<std::size_t>(tables.nVertices));
  }
  OutlinePoint MapVertex(int v, const PlacementFrame* frame) const {
    const celldb::VertexRecord& r = tables.vertices[static_cast<std::size_t>(v)];
    if (frame == nullptr) return {r.x, r.y};
    int x, y;
    frame->Map(r.x, r.y, x, y);
    return {Saturate16(x), Saturate16(y)};
  }
  bool SegmentCulled(OutlinePoint p1, OutlinePoint p2, int m) const {
    const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
    return (x1 + m < settings.windowLeft && x2 + m < settings.windowLeft) ||
           (x1 - m > settings.windowRight && x2 - m > settings.windowRight) ||
           (y1 + m < settings.windowBottom && y2 + m < settings.windowBottom) ||
           (y1 - m > settings.windowTop && y2 - m > settings.windowTop);
  }
};

void Walker::PlotCellForLayer(const std::string& cellName) {
  std::fill(std::begin(levelCell), std::end(levelCell), 0);
  const int cell = cat.FindCell(cellName);
  if (cell == 0) return;
  if (cat.slots[static_cast<std::size_t>(cell)].Rank() > 1 && maxLevels > 0) {
    levelCell[0] = host.LoadCellRefs(cell, 0) ? cell : 0;
    WalkLevel(0);
  }
  if (aborted) return;
  host.LoadCellGeometry(cell);
  DrawCellGeometry(nullptr);
}

void Walker::WalkLevel(int level) {
  const PlacementFrame parent = level == 0 ? PlacementFrame{} : frames[level - 1];
  const celldb::CellTables::RefList& list = tables.refLists[static_cast<std::size_t>(level)];
  for (int r = 1; r <= list.count; ++r) {
    // Placements are walked as elements are: each is a poll.
    if (Poll()) break;
    const celldb::CellRefRecord ref = list.refs[static_cast<std::size_t>(r)];
    const int placed = celldb::CellIndexOf(ref);
    // A reference to no catalogue entry places nothing.
    if (placed < 1 || placed > cat.count) continue;
    const celldb::CatalogueEntry& entry = cat.slots[static_cast<std::size_t>(placed)];
    const bool outlined = (ref.refWord & 4096) != 0;
    frames[level] = parent.Place(celldb::OrientationOf(ref), ref.dx, ref.dy);
    const PlacementFrame& frame = frames[level];

    int bx1, by1, bx2, by2;
    frame.Map(entry.outline[0], entry.outline[1], bx1, by1);
    frame.Map(entry.outline[2], entry.outline[3], bx2, by2);
    if (bx1 > bx2) std::swap(bx1, bx2);
    if (by1 > by2) std::swap(by1, by2);
    const bool visible =
        !(static_cast<double>(bx2) < settings.windowLeft || static_cast<double>(bx1) > settings.windowRight ||
          static_cast<double>(by1) > settings.windowTop || static_cast<double>(by2) < settings.windowBottom);
    if (entry.Rank() == 0 || !visible) continue;

    if (outlined && !settings.fullyDrawOutlined) {
      if (firstPass) {
        ElementStyle style;
        style.pen = settings.outlinePen;
        encoder.DrawElement(
            {DrawMode::kRectangle, Saturate16(bx1), Saturate16(by1), Saturate16(bx2), Saturate16(by2)},
            style);
        ++result.counts.outlinesDrawn;
      }
      continue;
    }
    const int next = level + 1;
    // Ranks keep nesting within the tables; a drawing whose ranks do not
    // (a cell placing itself) stops there instead of recursing for ever.
    if (entry.refCount > 0 && next < maxLevels) {
      if (levelCell[next] != placed) levelCell[next] = host.LoadCellRefs(placed, next) ? placed : 0;
      WalkLevel(next);
      if (aborted) break;
    }
    if (tables.loadedCell != placed) host.LoadCellGeometry(placed);
    host.ShowPlacedCell(placed);
    DrawCellGeometry(&frame);
    if (aborted) break;
    ++result.counts.placementsDrawn;
    host.PlacedCellDrawn();
  }
}

void Walker::DrawCellGeometry(const PlacementFrame* frame) {
  // Grouped by layer, a pass walks its own elements alone, in table order
  // as when it looks at every element for them.
  if (const std::optional<LayerElements> own = host.ElementsOfLayer(passLayer)) {
    for (const celldb::BoxRecord& box : own->boxes) {
      if (Poll()) return;
      DrawBox(box, frame);
    }
    const std::span<const celldb::PathRecord> paths = own->paths;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      if (Poll()) return;
      // The next path's vertices are fetched while this one is drawn: a
      // pass finds few of them in the cache.
      if (i + 1 < paths.size()) PrefetchVertices(paths[i + 1].firstVertex);
      DrawPath(paths[i], frame);
      if (aborted) return;
    }
    return;
  }
  for (int i = 1; i <= tables.nBoxes; ++i) {
    if (Poll()) return;
    const celldb::BoxRecord& box = tables.boxes[static_cast<std::size_t>(i)];
    if (InPass(box.maskLow, box.maskHigh)) DrawBox(box, frame);
  }
  for (int i = 1; i <= tables.nPaths; ++i) {
    if (Poll()) return;
    const celldb::PathRecord& path = tables.paths[static_cast<std::size_t>(i)];
    if (!InPass(path.maskLow, path.maskHigh)) continue;
    DrawPath(path, frame);
    if (aborted) return;
  }
}

void Walker::DrawBox(const celldb::BoxRecord& box, const PlacementFrame* frame) {
  int x1 = box.x1, y1 = box.y1, x2 = box.x2, y2 = box.y2;
  if (frame != nullptr) {
    frame->Map(box.x1, box.y1, x1, y1);
    frame->Map(box.x2, box.y2, x2, y2);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
  }
  const double wl = settings.windowLeft, wr = settings.windowRight;
  const double wb = settings.windowBottom, wt = settings.windowTop;
  if ((x1 < wl && x2 < wl) || (x1 > wr && x2 > wr) || (y1 < wb && y2 < wb) || (y1 > wt && y2 > wt)) return;
  // A box over the whole window would only draw its edges off the paper.
  if (x1 < wl && x2 > wr && y1 < wb && y2 > wt) return;
  encoder.DrawElement({DrawMode::kRectangle, Saturate16(x1), Saturate16(y1), Saturate16(x2), Saturate16(y2)},
                      StyleOf(box.layerWord));
  ++result.counts.boxesDrawn;
}

void Walker::DrawPath(const celldb::PathRecord& path, const PlacementFrame* frame) {
  const int first = path.firstVertex;
  if (first < 1 || first > tables.nVertices) return;
  const ElementStyle& style = StyleOf(path.layerWord);
  const int w = path.width;
  const int m = std::abs(w);
  bool segmentSkipped = false;
  outline.bevelPending = false;
  encoder.SendCommand("PU;");
  if (w == 0 && settings.polyMode) {
    DrawPolygonPath(path, frame, style);
    return;
  }
  const std::span<const int> chain = WalkChain(first);
  const std::size_t segments = SegmentsOf(chain);
  for (std::size_t k = 0; k < segments && !aborted; ++k) {
    const int v = chain[k];
    const int v2 = chain[k + 1];
    const int v3 = k + 2 < chain.size() ? chain[k + 2] : 0;
    const OutlinePoint p1 = MapVertex(v, frame);
    const OutlinePoint p2 = MapVertex(v2, frame);
    if (SegmentCulled(p1, p2, m)) {
      segmentSkipped = true;
    } else {
      ++result.counts.segmentsDrawn;
      if (w != 0) {
        OutlineSegmentInput seg;
        seg.p1 = p1;
        seg.p2 = p2;
        seg.hasP3 = v3 != 0;
        if (seg.hasP3) seg.p3 = MapVertex(v3, frame);
        seg.firstVertex = v == first;
        seg.segmentSkipped = segmentSkipped;
        seg.width = path.width;
        OutlineSegment(outline, seg, style, encoder);
      } else {
        encoder.DrawElement({DrawMode::kSegment, p1.x, p1.y, p2.x, p2.y}, style);
      }
      segmentSkipped = false;
    }
    if (Poll()) return;
  }
  if (w != 0 && settings.polyMode && !aborted) FlushOutline(outline, style, encoder);
}

// A zero-width path in polygon mode is one polygon: it is culled whole, so
// that a culled segment never takes the start or the end out of it.
void Walker::DrawPolygonPath(const celldb::PathRecord& path, const PlacementFrame* frame,
                             const ElementStyle& style) {
  const int first = path.firstVertex;
  const std::span<const int> chain = WalkChain(first);
  const std::size_t segments = SegmentsOf(chain);
  bool anyVisible = false;
  for (std::size_t k = 0; k < segments; ++k) {
    if (!SegmentCulled(MapVertex(chain[k], frame), MapVertex(chain[k + 1], frame), 0)) {
      anyVisible = true;
      break;
    }
  }
  if (!anyVisible) return;
  for (std::size_t k = 0; k < segments; ++k) {
    const int v = chain[k];
    const int v2 = chain[k + 1];
    const bool last = k + 2 >= chain.size() || k + 1 == static_cast<std::size_t>(tables.nVertices);
    const OutlinePoint p1 = MapVertex(v, frame);
    const OutlinePoint p2 = MapVertex(v2, frame);
    ++result.counts.segmentsDrawn;
    if (v == first) {
      encoder.DrawElement({DrawMode::kPolygonStart, p1.x, p1.y, p2.x, p2.y}, style);
      // A single segment still needs its end, or the plotter stays in
      // polygon mode.
      if (last) encoder.DrawElement({DrawMode::kPolygonEnd, p1.x, p1.y, p2.x, p2.y}, style);
    } else {
      encoder.DrawElement({last ? DrawMode::kPolygonEnd : DrawMode::kPolygonVertex, p1.x, p1.y, p2.x, p2.y},
                          style);
    }
    if (last) break;
    if (Poll()) return;
  }
}

}  // namespace

ElementStyle StyleOfLayer(const TraversalSettings& settings, int layer) {
  ElementStyle style;
  if (layer < 1 || layer > 32) return style;
  const LayerStyle& ls = settings.layers[static_cast<std::size_t>(layer)];
  style.pen = ls.pen;
  style.lineType = ls.line;
  style.dashed = ls.line != '-';
  switch (ls.fill) {
    case 'R':
      style.filled = true;
      style.fillAngle = 45;
      break;
    case 'L':
      style.filled = true;
      style.fillAngle = -45;
      break;
    case 'V':
      style.filled = true;
      style.fillAngle = 90;
      break;
    case 'H':
      style.filled = true;
      style.fillAngle = 0;
      break;
    default:
      break;
  }
  return style;
}

TraversalResult PlotAllLayers(const celldb::Catalogue& catalogue, celldb::CellTables& tables,
                              const std::string& cellName, const TraversalSettings& settings,
                              HpglEncoder& encoder, TraversalHost& host) {
  Walker walker(catalogue, tables, settings, encoder, host);
  walker.maxLevels = std::min(kMaxLevels, static_cast<int>(tables.refLists.size()));
  for (int layer = 0; layer < 64; ++layer) walker.styles[static_cast<std::size_t>(layer)] = StyleOfLayer(settings, layer);
  walker.outline.polyMode = settings.polyMode;
  walker.outline.centreLine = settings.centreLine;
  if (settings.polyMode) walker.outline.outlineBuffer.reserve(kOutlineBufferPoints);
  for (int layer = 1; layer <= 32; ++layer) {
    encoder.BeginPass();
    const celldb::LayerMasks masks = celldb::MasksForLayer(layer);
    walker.passLow = masks.maskLow;
    walker.passHigh = masks.maskHigh;
    walker.passLayer = layer;
    if (((settings.selectLow & masks.maskLow) | (settings.selectHigh & masks.maskHigh)) != 0) {
      host.BeginLayerPass(layer);
      // A pass that finds nothing of its layer still polls once.
      if (walker.Poll()) break;
      walker.PlotCellForLayer(cellName);
      walker.firstPass = false;
    }
    if (walker.aborted) break;
  }
  walker.result.aborted = walker.aborted;
  return walker.result;
}

}  // namespace plotgl
