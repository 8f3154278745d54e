#include "plotgl/cell_traversal.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "celldb/vertex_chain.h"
#include "platform/ordered_work.h"
#include "platform/threads.h"
#include "plotgl/placement_frame.h"

namespace plotgl {
namespace {

constexpr int kMaxLevels = 16;

// A path's chain as the indices of its vertices in the table.
struct IndexChain {
  std::span<const int> chain;
  const celldb::VertexRecord* vertices;
  int first;
  std::size_t size() const { return chain.size(); }
  OutlinePoint At(std::size_t k) const {
    const celldb::VertexRecord& r = vertices[chain[k]];
    return {r.x, r.y};
  }
  bool IsFirst(std::size_t k) const { return chain[k] == first; }
};

// The same chain as walked once, when its cell was decoded: its points one
// after the other, so that a pass reads them in one sweep instead of looking
// each vertex up wherever it lies in the table.
struct PointChain {
  std::span<const ChainPoint> points;
  std::size_t size() const { return points.size(); }
  OutlinePoint At(std::size_t k) const { return {points[k].x, points[k].y}; }
  bool IsFirst(std::size_t k) const { return points[k].first; }
};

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
  // Once set, geometry and reference lists come from the decoded cells, not
  // through the host, and the plotted cell is `plottedCell`.
  const DecodedGeometry* decoded = nullptr;
  int plottedCell = 0;
  int decodedCell = 0;  // whose geometry DrawCellGeometry draws, decoded cells
  // The vertex table of the geometry drawn, entry 0 unused.
  const celldb::VertexRecord* vertices = nullptr;
  int nVertices = 0;

  void Prepare() {
    maxLevels = std::min(kMaxLevels, static_cast<int>(tables.refLists.size()));
    for (int layer = 0; layer < 64; ++layer) styles[static_cast<std::size_t>(layer)] = StyleOfLayer(settings, layer);
    outline.polyMode = settings.polyMode;
    outline.centreLine = settings.centreLine;
    if (settings.polyMode) outline.outlineBuffer.reserve(kOutlineBufferPoints);
  }
  void SetPass(int layer) {
    const celldb::LayerMasks masks = celldb::MasksForLayer(layer);
    passLow = masks.maskLow;
    passHigh = masks.maskHigh;
    passLayer = layer;
  }
  bool LoadRefs(int cell, int level) {
    if (decoded == nullptr) return host.LoadCellRefs(cell, level);
    if (decoded->CopyRefs(cell, level, tables)) return true;
    tables.refLists[static_cast<std::size_t>(level)].count = 0;
    return false;
  }
  int LoadedCell() const { return decoded != nullptr ? decodedCell : tables.loadedCell; }
  void LoadGeometry(int cell) {
    if (decoded != nullptr) {
      decodedCell = cell;
    } else {
      host.LoadCellGeometry(cell);
    }
  }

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
  // `walked`: the path's chain as walked when its cell was decoded; without
  // it the chain is walked here through the vertex table.
  void DrawPath(const celldb::PathRecord& path, const PlacementFrame* frame,
                const std::optional<std::span<const ChainPoint>>& walked = std::nullopt);
  template <typename Chain>
  void DrawPathAlong(const celldb::PathRecord& path, const PlacementFrame* frame, const Chain& chain);
  template <typename Chain>
  void DrawPolygonPath(const PlacementFrame* frame, const ElementStyle& style, const Chain& chain);
  void PrefetchVertices(int first) const {
    if (first < 1 || first > nVertices) return;
    const celldb::VertexRecord* v = vertices + first;
    __builtin_prefetch(v);
    // A chain of more than eight vertices reaches into the next cache line.
    if (first + 8 <= nVertices) __builtin_prefetch(v + 8);
  }
  // The chain of the path being drawn: it ends at 0 or at a link that leads
  // outside the table; a looping one is cut where it has as many segments as
  // the table has vertices, and one vertex more shapes the last one's end.
  celldb::VertexChainWalker chains;
  std::span<const int> WalkChain(int first) {
    const std::size_t loaded = vertices == nullptr ? 0 : static_cast<std::size_t>(std::max(nVertices, 0)) + 1;
    chains.Walk(std::span<const celldb::VertexRecord>(vertices, loaded), first,
                celldb::ChainRule{.maxVertices = nVertices + 2});
    return chains.Chain();
  }
  std::size_t SegmentsOf(std::span<const int> chain) const {
    return chain.empty() ? 0 : std::min(chain.size() - 1, static_cast<std::size_t>(nVertices));
  }
  static OutlinePoint Map(OutlinePoint p, const PlacementFrame* frame) {
    if (frame == nullptr) return p;
    int x, y;
    frame->Map(p.x, p.y, x, y);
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
  const int cell = decoded != nullptr ? plottedCell : cat.FindCell(cellName);
  if (cell == 0) return;
  if (cat.slots[static_cast<std::size_t>(cell)].Rank() > 1 && maxLevels > 0) {
    levelCell[0] = LoadRefs(cell, 0) ? cell : 0;
    WalkLevel(0);
  }
  if (aborted) return;
  LoadGeometry(cell);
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
      if (levelCell[next] != placed) levelCell[next] = LoadRefs(placed, next) ? placed : 0;
      WalkLevel(next);
      if (aborted) break;
    }
    if (LoadedCell() != placed) LoadGeometry(placed);
    host.ShowPlacedCell(placed);
    DrawCellGeometry(&frame);
    if (aborted) break;
    ++result.counts.placementsDrawn;
    host.PlacedCellDrawn();
  }
}

void Walker::DrawCellGeometry(const PlacementFrame* frame) {
  if (decoded != nullptr) {
    const std::span<const celldb::VertexRecord> table = decoded->VerticesOf(decodedCell);
    vertices = table.data();
    nVertices = table.empty() ? 0 : static_cast<int>(table.size()) - 1;
  } else {
    vertices = tables.vertices.data();
    nVertices = tables.nVertices;
  }
  // Grouped by layer, a pass walks its own elements alone, in table order
  // as when it looks at every element for them.
  if (const std::optional<LayerElements> own =
          decoded != nullptr ? decoded->ElementsOfLayer(decodedCell, passLayer) : host.ElementsOfLayer(passLayer)) {
    for (const celldb::BoxRecord& box : own->boxes) {
      if (Poll()) return;
      DrawBox(box, frame);
    }
    const std::span<const celldb::PathRecord> paths = own->paths;
    const bool walked = own->chainStarts.size() == paths.size() + 1;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      if (Poll()) return;
      if (walked) {
        const std::size_t from = own->chainStarts[i];
        DrawPath(paths[i], frame, own->points.subspan(from, own->chainStarts[i + 1] - from));
      } else {
        // The next path's vertices are fetched while this one is drawn: a
        // pass finds few of them in the cache.
        if (i + 1 < paths.size()) PrefetchVertices(paths[i + 1].firstVertex);
        DrawPath(paths[i], frame);
      }
      if (aborted) return;
    }
    return;
  }
  // Decoded cells are always grouped: a cell not among them draws nothing.
  if (decoded != nullptr) return;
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

void Walker::DrawPath(const celldb::PathRecord& path, const PlacementFrame* frame,
                      const std::optional<std::span<const ChainPoint>>& walked) {
  const int first = path.firstVertex;
  if (first < 1 || first > nVertices) return;
  if (walked) {
    DrawPathAlong(path, frame, PointChain{*walked});
  } else {
    DrawPathAlong(path, frame, IndexChain{WalkChain(first), vertices, first});
  }
}

template <typename Chain>
void Walker::DrawPathAlong(const celldb::PathRecord& path, const PlacementFrame* frame, const Chain& chain) {
  const ElementStyle& style = StyleOf(path.layerWord);
  const int w = path.width;
  const int m = std::abs(w);
  bool segmentSkipped = false;
  outline.bevelPending = false;
  encoder.SendCommand("PU;");
  if (w == 0 && settings.polyMode) {
    DrawPolygonPath(frame, style, chain);
    return;
  }
  const std::size_t segments = chain.size() == 0 ? 0 : std::min(chain.size() - 1, static_cast<std::size_t>(nVertices));
  for (std::size_t k = 0; k < segments && !aborted; ++k) {
    const OutlinePoint p1 = Map(chain.At(k), frame);
    const OutlinePoint p2 = Map(chain.At(k + 1), frame);
    if (SegmentCulled(p1, p2, m)) {
      segmentSkipped = true;
    } else {
      ++result.counts.segmentsDrawn;
      if (w != 0) {
        OutlineSegmentInput seg;
        seg.p1 = p1;
        seg.p2 = p2;
        seg.hasP3 = k + 2 < chain.size();
        if (seg.hasP3) seg.p3 = Map(chain.At(k + 2), frame);
        seg.firstVertex = chain.IsFirst(k);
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
template <typename Chain>
void Walker::DrawPolygonPath(const PlacementFrame* frame, const ElementStyle& style, const Chain& chain) {
  const std::size_t segments = chain.size() == 0 ? 0 : std::min(chain.size() - 1, static_cast<std::size_t>(nVertices));
  bool anyVisible = false;
  for (std::size_t k = 0; k < segments; ++k) {
    if (!SegmentCulled(Map(chain.At(k), frame), Map(chain.At(k + 1), frame), 0)) {
      anyVisible = true;
      break;
    }
  }
  if (!anyVisible) return;
  for (std::size_t k = 0; k < segments; ++k) {
    const bool last = k + 2 >= chain.size() || k + 1 == static_cast<std::size_t>(nVertices);
    const OutlinePoint p1 = Map(chain.At(k), frame);
    const OutlinePoint p2 = Map(chain.At(k + 1), frame);
    ++result.counts.segmentsDrawn;
    if (chain.IsFirst(k)) {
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

namespace {

// A pass formed ahead: its bytes, ended by CR LF as in a plot file, and
// where in them its screen events fall.
struct FormedPass {
  bool tooLarge = false;  // given up: the pass thread forms it itself
  std::string bytes;
  struct Event {
    std::size_t at = 0;
    int cell = 0;  // "Ploting" of that cell; 0 the marker after one drawn
  };
  std::vector<Event> events;
  std::int64_t units = 0;
  // Where its first pen unit begins, -1 when it selects none.
  std::int64_t firstPenAt = -1;
  std::int16_t firstPen = 0, lastPen = 0;
  TraversalCounts counts;
};

// A pass's units into its own memory.
class PassBytes : public CommandSink {
 public:
  explicit PassBytes(std::string& bytes) : bytes_(bytes) {}
  void SendCommand(std::string_view text) override { Line(text); }
  void SendRaw(std::string_view text) override { Line(text); }
  bool TakesCommandsInBulk() const override { return true; }
  void SendCommands(std::string_view lines) override { bytes_.append(lines); }

 private:
  void Line(std::string_view text) {
    bytes_.append(text);
    bytes_.append("\r\n");
  }
  std::string& bytes_;
};

// A pass formed ahead stops when the plot stops, or when its bytes grow past
// what it may keep: the pass thread then forms that one itself.
constexpr std::int64_t kMostPassBytes = 16 * 1024 * 1024;

class RecordingHost : public TraversalHost {
 public:
  RecordingHost(const std::atomic<bool>& stop, FormedPass& pass, HpglEncoder& encoder)
      : stop_(stop), pass_(pass), encoder_(encoder) {}
  bool PollAbort() override { return stop_.load(std::memory_order_relaxed) || encoder_.FormedBytes() > kMostPassBytes; }
  bool LoadCellRefs(int, int) override { return false; }
  void LoadCellGeometry(int) override {}
  void ShowPlacedCell(int cell) override { Note(cell); }
  void PlacedCellDrawn() override { Note(0); }

 private:
  void Note(int cell) {
    encoder_.Flush();
    pass_.events.push_back({pass_.bytes.size(), cell});
  }
  const std::atomic<bool>& stop_;
  FormedPass& pass_;
  HpglEncoder& encoder_;
};

// The passes after the first, formed on worker threads as far ahead as the
// window allows and handed over in order by the pass thread, which forms a
// pass further on while it waits, and forms the next one itself when no
// thread has begun it.
class PassesAhead {
 public:
  PassesAhead(const celldb::Catalogue& catalogue, celldb::CellTables& tables, const TraversalSettings& settings,
              const HpglSettings& encoding, const DecodedGeometry& decoded, int plottedCell, std::vector<int> layers,
              int workers, std::size_t firstPassBytes, bool firstIncluded)
      : catalogue_(catalogue), settings_(settings), encoding_(encoding), decoded_(decoded),
        plottedCell_(plottedCell), layers_(std::move(layers)), firstIncluded_(firstIncluded),
        largestPass_(firstPassBytes) {
    // Each thread reads reference lists into tables of its own; the pass
    // thread into the run's, which nothing else uses meanwhile.
    tables_.push_back(&tables);
    for (int i = 0; i < workers; ++i) {
      auto t = std::make_unique<celldb::CellTables>();
      t->limits = tables.limits;
      t->refLists = tables.refLists;
      tables_.push_back(t.get());
      ownTables_.push_back(std::move(t));
    }
    work_ = std::make_unique<platform::OrderedWork<FormedPass>>(
        layers_.size(), workers + 1, static_cast<std::size_t>(2 * (workers + 1)),
        [this](std::size_t i, std::size_t t) { return Form(layers_[i], *tables_[t]); });
  }
  ~PassesAhead() {
    stop_.store(true);
    work_.reset();
  }
  PassesAhead(const PassesAhead&) = delete;
  PassesAhead& operator=(const PassesAhead&) = delete;

  // Pass `layer`, the next one in order, through `walker` (decoded cells
  // set), its encoder and its host: formed there when no thread has begun
  // it, else handed over from memory once formed.
  void PlotPass(int layer, Walker& walker) {
    const auto at = std::find(layers_.begin(), layers_.end(), layer);
    std::optional<FormedPass> pass;
    if (at != layers_.end()) pass = work_->Take(static_cast<std::size_t>(at - layers_.begin()));
    if (!pass || pass->tooLarge) {
      walker.PlotCellForLayer({});
    } else {
      {
        // The sink may keep the pass's lines where they are until here.
        struct EndKept {
          CommandSink& sink;
          ~EndKept() { sink.EndKept(); }
        } ended{*walker.encoder.sink};
        HandOver(*pass, walker);
      }
      GiveBack(std::move(pass->bytes));
    }
  }

 private:
  // Given up when the pass grows too large to keep, or the plot stops.
  FormedPass Form(int layer, celldb::CellTables& tables) {
    FormedPass pass;
    pass.bytes = Spare();
    // Passes are much alike in size: room for the largest so far, and a
    // quarter more, saves copying the bytes as they grow (and the faults of
    // the fresh memory they are copied into). Room not filled is never touched.
    const std::size_t guess = largestPass_.load(std::memory_order_relaxed);
    pass.bytes.reserve(std::min(guess + guess / 4, static_cast<std::size_t>(kMostPassBytes)));
    PassBytes sink(pass.bytes);
    const auto encoder = std::make_unique<HpglEncoder>(sink, encoding_);
    encoder->penUnknown = true;
    encoder->BeginPass();
    RecordingHost host(stop_, pass, *encoder);
    Walker walker(catalogue_, tables, settings_, *encoder, host);
    walker.Prepare();
    // The first pass also draws the outlined placements' rectangles.
    walker.firstPass = firstIncluded_ && layer == layers_.front();
    walker.decoded = &decoded_;
    walker.plottedCell = plottedCell_;
    walker.SetPass(layer);
    walker.PlotCellForLayer({});
    encoder->Flush();
    if (walker.aborted) {
      FormedPass dropped;
      dropped.tooLarge = true;
      return dropped;
    }
    std::size_t largest = largestPass_.load(std::memory_order_relaxed);
    while (pass.bytes.size() > largest && !largestPass_.compare_exchange_weak(largest, pass.bytes.size())) {
    }
    pass.units = encoder->instructionsSent;
    pass.firstPenAt = encoder->firstPenAt;
    pass.firstPen = encoder->firstPen;
    pass.lastPen = encoder->lastPenSent;
    pass.counts = walker.result.counts;
    return pass;
  }

  // The pass's bytes to the sink with its screen events between them, as
  // when it is formed there; its first pen unit left out when that pen is
  // held already. The plot stops between placed cells, as when formed.
  static void HandOver(const FormedPass& pass, Walker& walker) {
    HpglEncoder& encoder = walker.encoder;
    encoder.Flush();
    std::size_t skipFrom = pass.bytes.size(), skipTo = pass.bytes.size();
    std::int64_t units = pass.units;
    if (pass.firstPenAt >= 0) {
      if (pass.firstPen == encoder.lastPenSent) {
        skipFrom = static_cast<std::size_t>(pass.firstPenAt);
        skipTo = pass.bytes.find("\r\n", skipFrom) + 2;
        --units;
      }
      encoder.lastPenSent = pass.lastPen;
    }
    const std::string_view bytes(pass.bytes);
    const auto give = [&](std::size_t from, std::size_t to) {
      if (from < skipFrom && to > from) encoder.sink->SendKeptCommands(bytes.substr(from, std::min(to, skipFrom) - from));
      const std::size_t rest = std::max(from, skipTo);
      if (to > rest) encoder.sink->SendKeptCommands(bytes.substr(rest, to - rest));
    };
    std::size_t at = 0;
    for (const FormedPass::Event& e : pass.events) {
      give(at, e.at);
      at = e.at;
      if (walker.Poll()) return;
      if (e.cell != 0) {
        walker.host.ShowPlacedCell(e.cell);
      } else {
        ++walker.result.counts.placementsDrawn;
        walker.host.PlacedCellDrawn();
      }
    }
    give(at, bytes.size());
    encoder.instructionsSent += units;
    walker.result.counts.boxesDrawn += pass.counts.boxesDrawn;
    walker.result.counts.segmentsDrawn += pass.counts.segmentsDrawn;
    walker.result.counts.outlinesDrawn += pass.counts.outlinesDrawn;
  }

  // The memory of a pass handed over is the next one's: a pass of megabytes
  // in fresh memory costs a page fault for every 4 KiB it fills.
  std::string Spare() {
    const std::lock_guard<std::mutex> hold(spareLock_);
    if (spare_.empty()) return {};
    std::string bytes = std::move(spare_.back());
    spare_.pop_back();
    bytes.clear();
    return bytes;
  }
  void GiveBack(std::string bytes) {
    const std::lock_guard<std::mutex> hold(spareLock_);
    spare_.push_back(std::move(bytes));
  }

  const celldb::Catalogue& catalogue_;
  const TraversalSettings& settings_;
  const HpglSettings encoding_;
  const DecodedGeometry& decoded_;
  const int plottedCell_;
  const std::vector<int> layers_;
  const bool firstIncluded_;  // layers_ begins with the plot's first pass
  std::vector<celldb::CellTables*> tables_;  // by thread, 0 the pass thread's
  std::vector<std::unique_ptr<celldb::CellTables>> ownTables_;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> largestPass_;
  std::mutex spareLock_;
  std::vector<std::string> spare_;
  std::unique_ptr<platform::OrderedWork<FormedPass>> work_;
};

bool Selected(const TraversalSettings& settings, int layer) {
  const celldb::LayerMasks masks = celldb::MasksForLayer(layer);
  return ((settings.selectLow & masks.maskLow) | (settings.selectHigh & masks.maskHigh)) != 0;
}

// The passes of the selected layers from `fromLayer` on formed ahead, when
// the sink takes units in bulk (a plot file: nothing paces them), the host
// lends its decoded cells and the run may use more than one thread.
std::unique_ptr<PassesAhead> PassesAheadFrom(const celldb::Catalogue& catalogue, celldb::CellTables& tables,
                                             const std::string& cellName, const TraversalSettings& settings,
                                             int fromLayer, std::size_t firstPassBytes, bool withFirst,
                                             Walker& walker) {
  std::vector<int> layers;
  for (int layer = fromLayer; layer <= 32; ++layer) {
    if (Selected(settings, layer)) layers.push_back(layer);
  }
  if (layers.empty() || !walker.encoder.sink->TakesCommandsInBulk()) return nullptr;
  const int workers = std::min(platform::WorkerThreads() - 1, static_cast<int>(layers.size()));
  if (workers < 1) return nullptr;
  const int cell = catalogue.FindCell(cellName);
  if (cell == 0) return nullptr;
  const DecodedGeometry* decoded = withFirst ? walker.host.CellsForAllPasses() : walker.host.CellsForPassesAhead();
  if (decoded == nullptr) return nullptr;
  walker.decoded = decoded;
  walker.plottedCell = cell;
  return std::make_unique<PassesAhead>(catalogue, tables, settings, walker.encoder.settings, *decoded, cell,
                                       std::move(layers), workers, firstPassBytes, withFirst);
}

// After the first pass: the passes after it formed ahead as well.
std::unique_ptr<PassesAhead> StartPassesAhead(const celldb::Catalogue& catalogue, celldb::CellTables& tables,
                                              const std::string& cellName, const TraversalSettings& settings,
                                              int firstLayer, std::size_t firstPassBytes, Walker& walker) {
  return PassesAheadFrom(catalogue, tables, cellName, settings, firstLayer + 1, firstPassBytes, false, walker);
}

// Before the first pass: every pass formed ahead, the first among them, when
// the host has read and decoded every cell file the walk needs (a plot file,
// more than one thread), so that no pass waits for the one before it to be
// written. Nothing when the first pass reads through the host.
std::unique_ptr<PassesAhead> StartAllPassesAhead(const celldb::Catalogue& catalogue, celldb::CellTables& tables,
                                                 const std::string& cellName, const TraversalSettings& settings,
                                                 Walker& walker) {
  return PassesAheadFrom(catalogue, tables, cellName, settings, 1, 0, true, walker);
}

}  // namespace

namespace {

// Sends nothing anywhere: the walk that only finds the cells of a pass.
class NoSink : public CommandSink {
 public:
  void SendCommand(std::string_view) override {}
  void SendRaw(std::string_view) override {}
};

// Geometry loads are noted, not made, and nothing is drawn.
class FindingHost : public TraversalHost {
 public:
  FindingHost(celldb::CellTables& tables, int catalogued,
              const std::function<bool(int, int, celldb::CellTables&)>& readRefs)
      : tables_(tables), readRefs_(readRefs), noted_(static_cast<std::size_t>(catalogued) + 1, false) {}
  bool PollAbort() override { return false; }
  bool LoadCellRefs(int cell, int level) override {
    if (readRefs_(cell, level, tables_)) return true;
    tables_.refLists[static_cast<std::size_t>(level)].count = 0;
    return false;
  }
  void LoadCellGeometry(int cell) override {
    tables_.nBoxes = tables_.nPaths = tables_.nVertices = 0;
    tables_.loadedCell = cell;
    if (cell >= 1 && static_cast<std::size_t>(cell) < noted_.size() && !noted_[static_cast<std::size_t>(cell)]) {
      noted_[static_cast<std::size_t>(cell)] = true;
      cells.push_back(cell);
    }
  }
  std::optional<LayerElements> ElementsOfLayer(int) override { return LayerElements{}; }
  std::vector<int> cells;

 private:
  celldb::CellTables& tables_;
  const std::function<bool(int, int, celldb::CellTables&)>& readRefs_;
  std::vector<bool> noted_;
};

}  // namespace

std::vector<int> CellsOfAPass(const celldb::Catalogue& catalogue, const celldb::CellTables& tables,
                              const std::string& cellName, const TraversalSettings& settings,
                              const std::function<bool(int, int, celldb::CellTables&)>& readRefs) {
  celldb::CellTables own;
  own.limits = tables.limits;
  own.refLists = tables.refLists;
  NoSink none;
  HpglEncoder encoder(none, HpglSettings{});
  FindingHost host(own, catalogue.count, readRefs);
  Walker walker(catalogue, own, settings, encoder, host);
  walker.Prepare();
  walker.firstPass = false;
  walker.SetPass(1);
  walker.PlotCellForLayer(cellName);
  return std::move(host.cells);
}

TraversalResult PlotAllLayers(const celldb::Catalogue& catalogue, celldb::CellTables& tables,
                              const std::string& cellName, const TraversalSettings& settings,
                              HpglEncoder& encoder, TraversalHost& host) {
  Walker walker(catalogue, tables, settings, encoder, host);
  walker.Prepare();
  // The first pass begins before the cells are taken from the read-ahead,
  // which may be what an abort or a pause meanwhile shows.
  int begun = 0;
  for (int layer = 1; layer <= 32 && begun == 0; ++layer) {
    if (Selected(settings, layer)) begun = layer;
  }
  if (begun != 0) host.BeginLayerPass(begun);
  std::unique_ptr<PassesAhead> ahead = StartAllPassesAhead(catalogue, tables, cellName, settings, walker);
  for (int layer = 1; layer <= 32; ++layer) {
    encoder.BeginPass();
    walker.SetPass(layer);
    if (Selected(settings, layer)) {
      if (layer != begun) host.BeginLayerPass(layer);
      const std::int64_t before = encoder.FormedBytes();
      // A pass that finds nothing of its layer still polls once.
      if (walker.Poll()) break;
      if (ahead) {
        ahead->PlotPass(layer, walker);
      } else {
        walker.PlotCellForLayer(cellName);
      }
      if (walker.firstPass && !walker.aborted && !ahead) {
        // The first pass's size is the first guess at each later one's.
        const std::int64_t formed = encoder.FormedBytes() - before;
        ahead = StartPassesAhead(catalogue, tables, cellName, settings, layer,
                                 static_cast<std::size_t>(std::max<std::int64_t>(formed, 0)), walker);
      }
      walker.firstPass = false;
    }
    if (walker.aborted) break;
  }
  ahead.reset();
  walker.result.aborted = walker.aborted;
  return walker.result;
}

}  // namespace plotgl
