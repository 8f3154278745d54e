#pragma once
// The layer passes and the placement walk: for each selected layer, every
// placed cell to any depth and then the plotted cell itself, each point mapped
// into the plotted cell's frame, what lies outside the window dropped, the
// rest handed to the HP-GL encoder (wide paths through the outliner).
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "celldb/catalogue.h"
#include "celldb/cell_tables.h"
#include "plotgl/hpgl_encoder.h"
#include "plotgl/path_outline.h"

namespace plotgl {

// The drawing style of one layer as the configuration holds it.
struct LayerStyle {
  std::int16_t pen = 1;
  char line = '-';  // '-' or '0' to '6'
  char fill = '-';  // '-', 'L', 'R', 'H', 'V'
};

struct TraversalSettings {
  // The layer selection in the mask layout: bit L-1 of selectLow for layers
  // 1 to 16, bit L-17 of selectHigh for 17 to 32.
  std::int16_t selectLow = 0, selectHigh = 0;
  // Entries 1 to 32; an element's layer is layerWord AND 63, and layers 0 and
  // 33 to 63 keep the default style.
  std::array<LayerStyle, 64> layers{};
  std::int16_t outlinePen = 1;
  bool fullyDrawOutlined = true;
  bool polyMode = false;
  bool centreLine = false;
  // The drawing window in DRAV units.
  float windowLeft = 0, windowRight = 0, windowBottom = 0, windowTop = 0;
};

// The element style of a layer: pen, line type, dashed, fill and its angle.
ElementStyle StyleOfLayer(const TraversalSettings& settings, int layer);

// One point of a path's vertex chain as walked: the vertex's coordinates,
// and whether it is the path's first vertex (a looping chain may come back
// to it).
struct ChainPoint {
  std::int16_t x = 0, y = 0;
  bool first = false;
};

// The elements of one layer pass in a cell: its boxes and paths whose masks
// hold the pass's layer, in table order; the paths' vertices are those of
// the tables. Where the chains were walked when the cell was decoded, the
// chain of path i is points[chainStarts[i]] up to points[chainStarts[i + 1]]
// (chainStarts then holds one entry more than paths; otherwise none).
struct LayerElements {
  std::span<const celldb::BoxRecord> boxes;
  std::span<const celldb::PathRecord> paths;
  std::span<const std::uint32_t> chainStarts;
  std::span<const ChainPoint> points;
};

// The cells as decoded in the first pass, for the passes after it formed
// ahead on other threads: only read, and nothing changes them meanwhile.
class DecodedGeometry {
 public:
  virtual ~DecodedGeometry() = default;
  // The elements of `cell` in layer pass `layer`; nothing when not decoded.
  virtual std::optional<LayerElements> ElementsOfLayer(int cell, int layer) const = 0;
  // The vertex table of `cell`, entry 0 unused as in the tables.
  virtual std::span<const celldb::VertexRecord> VerticesOf(int cell) const = 0;
  // The reference list of `cell` into list `level` of `t`; true when decoded.
  virtual bool CopyRefs(int cell, int level, celldb::CellTables& t) const = 0;
};

// What the walk asks of the program around it.
class TraversalHost {
 public:
  virtual ~TraversalHost() = default;
  // Polls the keyboard; true once an abort has been requested.
  virtual bool PollAbort() = 0;
  // Reads the reference list of catalogue entry `cell` into tables.refLists[level];
  // true when read. A missing or unreadable file leaves the list empty (and
  // is reported by the host); the walk goes on.
  virtual bool LoadCellRefs(int cell, int level) = 0;
  // Reads the geometry of `cell`, setting tables.loadedCell to it, or to 0
  // when the file is missing or unreadable (tables empty).
  virtual void LoadCellGeometry(int cell) = 0;
  // The elements of layer `layer` in the geometry loaded last, when the host
  // keeps them grouped by layer; without, the pass looks at every element.
  virtual std::optional<LayerElements> ElementsOfLayer(int /*layer*/) { return std::nullopt; }
  // Before a selected layer's pass ("Layer:" of the status panel).
  virtual void BeginLayerPass(int /*layer*/) {}
  // Before a placed cell's geometry is drawn ("Ploting NAME ...").
  virtual void ShowPlacedCell(int /*cell*/) {}
  // After a placed cell's geometry (the blinking marker).
  virtual void PlacedCellDrawn() {}
  // After the first pass: the decoded cells when the passes after it may be
  // formed ahead (a plot file; every cell file of the walk read and decoded),
  // from then on only read. Nothing when each pass reads through the host.
  virtual const DecodedGeometry* CellsForPassesAhead() { return nullptr; }
  // Before the first pass: the decoded cells when every cell file the walk
  // needs was read and decoded ahead of it (a plot file), so that the first
  // pass may be formed ahead as well; from then on only read. Nothing when
  // the first pass reads through the host (a file that could not be read is
  // reported in its place), or when an abort was asked for meanwhile.
  virtual const DecodedGeometry* CellsForAllPasses() { return nullptr; }
};

struct TraversalCounts {
  std::int64_t boxesDrawn = 0;
  std::int64_t segmentsDrawn = 0;    // path segments that survived culling
  std::int64_t placementsDrawn = 0;  // placed cells whose geometry was drawn
  std::int64_t outlinesDrawn = 0;    // outlined placements drawn as a rectangle
};

struct TraversalResult {
  bool aborted = false;
  TraversalCounts counts;
};

// The cells whose geometry a layer pass draws, each once, in the order the
// pass first loads them (the plotted cell last): what may be read ahead of the
// first pass. The walk is the passes' own, culling included; each reference
// list it needs comes from `readRefs` (cell, level, tables: true when read
// into tables.refLists[level]), which says nothing of a list it cannot read,
// so that the pass itself reads it again, in its place.
std::vector<int> CellsOfAPass(const celldb::Catalogue& catalogue, const celldb::CellTables& tables,
                              const std::string& cellName, const TraversalSettings& settings,
                              const std::function<bool(int, int, celldb::CellTables&)>& readRefs);

// All layer passes for the cell named `cellName` (looked up again in each
// pass, the last entry of that name counting). `tables` are the geometry and
// reference tables the host loads into. When the host lends its decoded
// cells after the first pass and the run may use more than one thread, the
// later passes are formed on other threads as well, each into memory, and
// handed to the encoder's sink in order with their screen events: the bytes
// and what is shown stay those of one pass after another.
TraversalResult PlotAllLayers(const celldb::Catalogue& catalogue, celldb::CellTables& tables,
                              const std::string& cellName, const TraversalSettings& settings,
                              HpglEncoder& encoder, TraversalHost& host);

}  // namespace plotgl
