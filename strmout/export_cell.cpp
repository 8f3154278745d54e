#include "strmout/export_cell.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "celldb/cell_files.h"
#include "console/error_trap.h"
#include "console/frame.h"
#include "console/report_printer.h"
#include "platform/number_form.h"
#include "platform/run_time_error.h"
#include "strmout/messages.h"
#include "strmout/report.h"
#include "stream/records.h"

namespace strmout {

namespace {

using stream::RecordType;

constexpr int kPanel = 6;
constexpr int kNameRow = 7;
constexpr int kTotalsRow = 9;
constexpr int kNameColumn = 10;
constexpr int kCountColumns[3] = {25, 45, 65};
constexpr int kLastColumn = 76;
constexpr int kMessageColumn = 10;
constexpr int kMessageRoom = 77 - kMessageColumn + 1;
constexpr int kYellow = 14;
constexpr int kLightGreen = 10;
constexpr int kRed = 12;

// Scratch lists of one element, kept from element to element so that the
// conversion allocates nothing per element.
struct PointList {
  std::vector<std::int16_t> xs, ys;
  std::vector<std::int32_t> sx, sy;  // scaled
  std::vector<int> chain;            // vertex indices
  std::vector<int> repeats;          // coincident vertex messages per point
  void Clear() {
    xs.clear();
    ys.clear();
  }
};

PointList& Scratch() {
  static PointList list;
  return list;
}

bool ScaleValue(StrmoutRun& run, int value, std::int32_t& out) {
  return ScaleCounted(run.scaled, run.scaled.exactScale, value, run.job.scaleFactor, out);
}

bool Scale(StrmoutRun& run, PointList& p) {
  const double f = run.job.scaleFactor;
  const double exact = run.scaled.exactScale;
  p.sx.resize(p.xs.size());
  p.sy.resize(p.ys.size());
  bool fits = true;
  for (std::size_t i = 0; i < p.xs.size(); ++i) {
    fits = ScaleCounted(run.scaled, exact, p.xs[i], f, p.sx[i]) && fits;
    fits = ScaleCounted(run.scaled, exact, p.ys[i], f, p.sy[i]) && fits;
  }
  return fits;
}

std::int16_t CalmaLayer(const StrmoutRun& run, int layer) {
  return run.job.relocatedLayer != 0 && layer == run.job.relocatedLayer ? 0 : static_cast<std::int16_t>(layer);
}

std::string CheckAt(const StrmoutRun& run, std::string_view text, int x, int y, int layer) {
  const float per = run.job.dravUnitsPerUnit;
  return CheckMessage(text, static_cast<float>(x) / per, static_cast<float>(y) / per, layer);
}

}  // namespace

void ShowCounts(StrmoutRun& run) {
  console::Console& c = *run.console;
  const std::int16_t counts[3] = {run.counts.boundaries, run.counts.paths, run.counts.srefs};
  const float totals[3] = {run.totalBoundaries, run.totalPaths, run.totalSrefs};
  for (int i = 0; i < 3; ++i) {
    console::WriteAt(c, kNameRow, kCountColumns[i], 15, kPanel, platform::PrintedNumber(counts[i]));
    console::WriteAt(c, kTotalsRow, kCountColumns[i], 15, kPanel, platform::PrintedSingle(totals[i]));
  }
}

namespace {

// Counts change with every element; the screen gets them whenever it can be
// seen: before a message may pause, and at the end of the structure.
void CountElement(std::int16_t& count, float& total) {
  ++count;
  ++total;
}

void Refuse(StrmoutRun& run, const std::string& text) {
  ShowCheckMessage(run, text, kRed);
  run.elementRefused = true;
}

void WriteElementStart(StrmoutRun& run, RecordType kind, int layer) {
  stream::PutElementStart(run.writer, kind, CalmaLayer(run, layer), run.job.datatype);
}

void ExportBox(StrmoutRun& run, const std::string& cellName, int number, const celldb::BoxRecord& b) {
  const int layer = celldb::LayerOf(b.layerWord);
  // Standard error adds the cell to a check message: the screen shows it
  // above the list.
  if (b.x2 == b.x1 || b.y2 == b.y1)
    ShowCheckMessage(run, CheckAt(run, kDegenerateBox, b.x1, b.y1, layer), kLightGreen, CellDetail(cellName));
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!ScaleValue(run, b.x1, x1) || !ScaleValue(run, b.y1, y1) || !ScaleValue(run, b.x2, x2) ||
      !ScaleValue(run, b.y2, y2)) {
    return Refuse(run, OutOfRangeMessage(cellName, kElementBox, number));
  }
  // (x1, y1), (x2, y1), (x2, y2), (x1, y2), and (x1, y1) again: closed.
  const std::int32_t xs[5] = {x1, x2, x2, x1, x1};
  const std::int32_t ys[5] = {y1, y1, y2, y2, y1};
  CountElement(run.counts.boundaries, run.totalBoundaries);
  WriteElementStart(run, RecordType::kBoundary, layer);
  stream::PutXyRecord(run.writer, std::span<const std::int32_t>(xs), std::span<const std::int32_t>(ys));
  stream::PutNoDataRecord(run.writer, RecordType::kEndEl);
}

void ExportPath(StrmoutRun& run, const std::string& cellName, int number) {
  const celldb::CellTables& t = *run.tables;
  const celldb::PathRecord& rec = t.paths[static_cast<std::size_t>(number)];
  const int layer = celldb::LayerOf(rec.layerWord);
  const bool polygon = rec.width == 0;
  PointList& p = Scratch();
  p.Clear();
  std::vector<int>& chain = p.chain;
  WalkVertexChain(t, number, chain);
  for (int v : chain) {
    const celldb::VertexRecord& vertex = t.vertices[static_cast<std::size_t>(v)];
    if (static_cast<int>(p.xs.size()) == kMaxPoints) {
      ShowCheckMessage(run, CheckAt(run, kTooManyVertices, p.xs[0], p.ys[0], layer), kYellow, CellDetail(cellName));
      break;
    }
    p.xs.push_back(vertex.x);
    p.ys.push_back(vertex.y);
  }
  const std::size_t n = p.xs.size();
  if (n == 0) {
    // No point to show, and an element without points is no element.
    ShowCheckMessage(run, EmptyChainMessage(layer), kLightGreen);
    return;
  }
  const bool open = polygon && (p.xs[n - 1] != p.xs[0] || p.ys[n - 1] != p.ys[0]);
  if (open) ShowCheckMessage(run, CheckAt(run, kOpenBoundary, p.xs[0], p.ys[0], layer), kYellow, CellDetail(cellName));
  if (n < 2) {
    ShowCheckMessage(run, CheckAt(run, kSinglePoint, p.xs[0], p.ys[0], layer), kLightGreen, CellDetail(cellName));
  } else {
    std::vector<int>& repeats = p.repeats;
    CoincidentCounts(p.xs, p.ys, repeats);
    for (std::size_t i = 0; i < n; ++i) {
      for (int k = 0; k < repeats[i]; ++k) {
        ShowCheckMessage(run, CheckAt(run, kCoincidentVertex, p.xs[i], p.ys[i], layer), kLightGreen, CellDetail(cellName));
      }
    }
  }
  // A boundary's last point repeats its first: readers that take that for
  // granted drop the last vertex of one left open, so it is closed here,
  // after the checks have seen it as it is.
  if (open && n > 1) {
    p.xs.push_back(p.xs[0]);
    p.ys.push_back(p.ys[0]);
  }
  std::int32_t width = 0;
  const bool widthFits = ScaleValue(run, std::abs(static_cast<int>(rec.width)), width);
  if (!Scale(run, p) || !widthFits) {
    return Refuse(run, OutOfRangeMessage(cellName, polygon ? kElementPolygon : kElementPath, number));
  }
  if (polygon) {
    CountElement(run.counts.boundaries, run.totalBoundaries);
    WriteElementStart(run, RecordType::kBoundary, layer);
  } else {
    CountElement(run.counts.paths, run.totalPaths);
    WriteElementStart(run, RecordType::kPath, layer);
    stream::PutInt16Record(run.writer, RecordType::kPathType, static_cast<std::int16_t>(rec.width > 0 ? 0 : 2));
    stream::PutRecordHeader(run.writer, 8, RecordType::kWidth, stream::DataType::kInt32);
    stream::PutInt32Value(run.writer, width);
  }
  stream::PutXyRecord(run.writer, std::span<const std::int32_t>(p.sx), std::span<const std::int32_t>(p.sy));
  stream::PutNoDataRecord(run.writer, RecordType::kEndEl);
}

void ExportReference(StrmoutRun& run, const std::string& cellName, int ownRank, int number,
                     const celldb::CellRefRecord& r) {
  const int index = celldb::CellIndexOf(r);
  if (index < 1 || index > run.catalogue.count) {
    return Refuse(run, UnknownCellMessage(cellName, number, index));
  }
  // A placed cell ranks below the cell placing it; one that does not (a cell
  // placing itself, a cycle) would make the file's hierarchy recursive.
  const celldb::CatalogueEntry& placed = run.catalogue.slots[static_cast<std::size_t>(index)];
  if (placed.Rank() >= ownRank) {
    return Refuse(run, RankNotBelowMessage(cellName, number, placed.name));
  }
  std::int32_t xy[2] = {};
  if (!ScaleValue(run, r.dx, xy[0]) || !ScaleValue(run, r.dy, xy[1])) {
    return Refuse(run, OutOfRangeMessage(cellName, kElementReference, number));
  }
  const int k = celldb::OrientationOf(r);
  CountElement(run.counts.srefs, run.totalSrefs);
  stream::PutNoDataRecord(run.writer, RecordType::kSref);
  stream::PutTextRecord(run.writer, RecordType::kSname, run.catalogue.slots[static_cast<std::size_t>(index)].name);
  stream::PutBitArrayRecord(run.writer, RecordType::kStrans, k >= 4 ? stream::kStransReflect : 0);
  stream::PutReal8Record(run.writer, RecordType::kMag, 1.0);
  stream::PutReal8Record(run.writer, RecordType::kAngle, 90.0 * (k % 4));
  stream::PutXyRecord(run.writer, std::span<const std::int32_t>(xy, 1), std::span<const std::int32_t>(xy + 1, 1));
  stream::PutNoDataRecord(run.writer, RecordType::kEndEl);
}

void ExportReferences(StrmoutRun& run, int index, const std::string& cellName) {
  const celldb::CatalogueEntry& entry = run.catalogue.slots[static_cast<std::size_t>(index)];
  if (entry.refCount <= 0) return;
  celldb::CellTables& t = *run.tables;
  const CellFileOutcome outcome = ReadCellFile(run, run.job.drawingPath + entry.name + ".CEL", [&] {
    return celldb::ReadCellRefs(run.job.drawingPath, run.catalogue, index, 0, t);
  });
  if (!outcome.damage.empty()) {
    t.refLists[0].count = 0;
    return ReportDamagedFile(run, outcome);
  }
  const celldb::CellFileRead& read = outcome.read;
  if (read.status == celldb::CellFileStatus::kMissing) {
    run.missingFile = true;
    run.missingFileName = read.fileName;
    return;
  }
  if (IsRefusedFile(read)) return Refuse(run, RefusedFileMessage(read));
  const celldb::CellTables::RefList& list = t.refLists[0];
  for (int i = 1; i <= list.count; ++i) {
    ExportReference(run, cellName, entry.Rank(), i, list.refs[static_cast<std::size_t>(i)]);
  }
}

}  // namespace

void WalkVertexChain(const celldb::CellTables& t, int path, std::vector<int>& chain) {
  chain.clear();
  int v = t.paths[static_cast<std::size_t>(path)].firstVertex;
  while (v >= 1 && v <= t.nVertices && static_cast<int>(chain.size()) <= kMaxPoints &&
         static_cast<int>(chain.size()) < t.nVertices) {
    chain.push_back(v);
    v = t.vertices[static_cast<std::size_t>(v)].next;
  }
}

namespace {

// True when two of points 0 to n-2 are equal: one pass through a small
// open-addressed table, so that the usual list without repeats costs little.
bool AnyRepeat(const std::vector<std::int16_t>& xs, const std::vector<std::int16_t>& ys, std::size_t n) {
  constexpr std::size_t kSlots = 1024;  // more than four times the most points
  static std::uint32_t keys[kSlots];
  static std::uint32_t stamps[kSlots];
  static std::uint32_t stamp = 0;
  if (n > kSlots / 4) return true;
  if (++stamp == 0) {  // wrapped: every slot is free again
    std::fill(std::begin(stamps), std::end(stamps), 0u);
    stamp = 1;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t key = (static_cast<std::uint32_t>(static_cast<std::uint16_t>(xs[i])) << 16) |
                              static_cast<std::uint16_t>(ys[i]);
    std::size_t slot = (key * 2654435761u) >> 22;
    while (stamps[slot] == stamp) {
      if (keys[slot] == key) return true;
      slot = (slot + 1) % kSlots;
    }
    stamps[slot] = stamp;
    keys[slot] = key;
  }
  return false;
}

}  // namespace

void CoincidentCounts(const std::vector<std::int16_t>& xs, const std::vector<std::int16_t>& ys,
                      std::vector<int>& counts) {
  const std::size_t n = xs.size();
  counts.assign(n, 0);
  // The last point takes part in no pair.
  if (n < 3 || !AnyRepeat(xs, ys, n - 1)) return;
  // Points 0 to n-2 by position, then by index: within a run of equal points
  // each one pairs with all that follow it.
  std::vector<std::size_t> order(n - 1);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (xs[a] != xs[b]) return xs[a] < xs[b];
    if (ys[a] != ys[b]) return ys[a] < ys[b];
    return a < b;
  });
  for (std::size_t start = 0; start < order.size();) {
    std::size_t end = start;
    while (end < order.size() && xs[order[end]] == xs[order[start]] && ys[order[end]] == ys[order[start]]) ++end;
    for (std::size_t k = start; k < end; ++k) counts[order[k]] = static_cast<int>(end - k - 1);
    start = end;
  }
}

void ShowCheckMessage(StrmoutRun& run, const std::string& text, int colour, std::string_view detail) {
  console::Console& c = *run.console;
  ShowCounts(run);  // the list may pause here: the counters are seen as they stand
  console::NextMessageRow(c);
  const std::string shown = text.size() > kMessageRoom ? text.substr(0, kMessageRoom) : text;
  console::WriteAt(c, c.frame.listRow, kMessageColumn, colour, kPanel, shown);
  run.messageShown = true;
  console::ReportNotice(c, text, detail);
  PrintCheckLine(run, text);
}

CellFileOutcome ReadCellFile(StrmoutRun& run, const std::string& fileName,
                             const std::function<celldb::CellFileRead()>& read) {
  CellFileOutcome outcome;
  const console::StepOutcome step = console::RunStep(*run.console, kStepCellFile, [&] { outcome.read = read(); });
  if (const std::optional<platform::RunTimeError>& e = step.Trapped()) {
    outcome.read = {};
    outcome.read.fileName = fileName;
    outcome.damage = DamagedFileMessage(fileName, e->code);
    outcome.detail = e->detail;
  }
  return outcome;
}

void ReportDamagedFile(StrmoutRun& run, const CellFileOutcome& outcome) {
  ShowCheckMessage(run, outcome.damage, kRed, outcome.detail);
  run.elementRefused = true;
}

void ExportCell(StrmoutRun& run, int index) {
  console::Console& c = *run.console;
  const std::string& name = run.catalogue.slots[static_cast<std::size_t>(index)].name;
  const celldb::CellTables& t = *run.tables;

  stream::PutInt16Record(run.writer, RecordType::kBgnStr, run.stamp);
  console::ClearMessageArea(c, 12);
  console::ShowWorking(c);
  c.frame.listRow = c.frame.listTopRow - 1;  // the first message goes to row 13
  run.messageShown = false;
  run.counts = {};
  std::string shownName = name;
  shownName.resize(static_cast<std::size_t>(kLastColumn - kNameColumn + 1), ' ');
  console::WriteAt(c, kNameRow, kNameColumn, 15, kPanel, shownName);
  ShowCounts(run);
  StartCellReport(run, name);

  stream::PutTextRecord(run.writer, RecordType::kStrName, name);
  for (int i = 1; i <= t.nBoxes; ++i) ExportBox(run, name, i, t.boxes[static_cast<std::size_t>(i)]);
  for (int i = 1; i <= t.nPaths; ++i) ExportPath(run, name, i);
  ExportReferences(run, index, name);
  stream::PutNoDataRecord(run.writer, RecordType::kEndStr);
  ++run.structuresWritten;
  ShowCounts(run);

  PrintCellCounts(run);
  if (run.messageShown && !run.job.printing && run.job.pausing) console::ShowPausedContinue(c);
  console::BlinkMarker(c);
}

}  // namespace strmout
