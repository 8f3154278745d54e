#include "strmout/export_cell.h"

#include <algorithm>
#include <cstring>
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

using stream::DataType;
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
constexpr std::size_t kBgnStrBytes = 28;

// The converting of one cell: its records go to a stream in memory, its
// messages to the list, each at the place it takes among the records.
struct CellWriter {
  const CellConversion& conversion;
  ConversionScratch& scratch;
  CellExport& out;
  const std::string& name;
  // The structure's bytes are composed in place: `bytes` is kept at its
  // full size from cell to cell, `used` of it hold records.
  std::string bytes;
  std::size_t used = 0;
  stream::StreamWriter side;  // records written by the writer's own calls

  // Room for n more bytes; the records stored there count once Used.
  char* Room(std::size_t n) {
    if (used + n > bytes.size()) bytes.resize(std::max(bytes.size() * 2, used + n + (1 << 16)));
    return bytes.data() + used;
  }
  void Used(const char* end) { used = static_cast<std::size_t>(end - bytes.data()); }
  // What the writer's calls put into `side` since the last time.
  void TakeSide() {
    const std::string& b = side.bytes;
    char* p = Room(b.size());
    std::memcpy(p, b.data(), b.size());
    used += b.size();
    side.bytes.clear();
  }

  void Check(std::string text, int colour, bool namesCell, int repeat = 1) {
    CellCheck check;
    check.offset = used;
    check.counts = out.counts;
    check.text = std::move(text);
    check.colour = colour;
    check.namesCell = namesCell;
    check.repeat = repeat;
    out.checks.push_back(std::move(check));
  }
  void Refuse(std::string text) {
    Check(std::move(text), kRed, false);
    out.refused = true;
  }
  std::string CheckAt(std::string_view text, int x, int y, int layer) const {
    const float per = conversion.job->dravUnitsPerUnit;
    return CheckMessage(text, static_cast<float>(x) / per, static_cast<float>(y) / per, layer);
  }
  bool Scale(int value, std::int32_t& scaled) {
    if (conversion.wholeScale != 0) {
      scaled = value * conversion.wholeScale;
      return true;
    }
    return ScaleCounted(out.scaled, conversion.scaled.exactScale, value, conversion.job->scaleFactor, scaled);
  }
  std::int16_t CalmaLayer(int layer) const {
    const std::int16_t relocated = conversion.job->relocatedLayer;
    return relocated != 0 && layer == relocated ? 0 : static_cast<std::int16_t>(layer);
  }
  // BOUNDARY or PATH, LAYER and DATATYPE.
  char* StoreElementStart(char* p, RecordType kind, int layer) const {
    p = stream::StoreRecordHeader(p, stream::kHeaderBytes, kind, DataType::kNoData);
    p = stream::StoreInt16(stream::StoreRecordHeader(p, stream::kHeaderBytes + 2, RecordType::kLayer, DataType::kInt16),
                           CalmaLayer(layer));
    return stream::StoreInt16(
        stream::StoreRecordHeader(p, stream::kHeaderBytes + 2, RecordType::kDatatype, DataType::kInt16),
        conversion.job->datatype);
  }
};

void ConvertBox(CellWriter& cw, int number, const celldb::BoxRecord& b) {
  const int layer = celldb::LayerOf(b.layerWord);
  // Standard error adds the cell to a check message: the screen shows it
  // above the list.
  if (b.x2 == b.x1 || b.y2 == b.y1) cw.Check(cw.CheckAt(kDegenerateBox, b.x1, b.y1, layer), kLightGreen, true);
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!cw.Scale(b.x1, x1) || !cw.Scale(b.y1, y1) || !cw.Scale(b.x2, x2) || !cw.Scale(b.y2, y2)) {
    return cw.Refuse(OutOfRangeMessage(cw.name, kElementBox, number));
  }
  ++cw.out.counts.boundaries;
  // (x1, y1), (x2, y1), (x2, y2), (x1, y2), and (x1, y1) again: closed.
  char* p = cw.StoreElementStart(cw.Room(64), RecordType::kBoundary, layer);
  p = stream::StoreRecordHeader(p, stream::kHeaderBytes + 40, RecordType::kXy, DataType::kInt32);
  const std::int32_t xy[10] = {x1, y1, x2, y1, x2, y2, x1, y2, x1, y1};
  for (std::int32_t v : xy) p = stream::StoreInt32(p, v);
  cw.Used(stream::StoreRecordHeader(p, stream::kHeaderBytes, RecordType::kEndEl, DataType::kNoData));
}

}  // namespace

std::size_t ChainPoints(const celldb::CellTables& t, int first, std::int16_t* xs, std::int16_t* ys) {
  const std::size_t loaded = std::min(t.nVertices < 0 ? std::size_t{1} : static_cast<std::size_t>(t.nVertices) + 1,
                                      t.vertices.size());
  const unsigned n = loaded == 0 ? 0u : static_cast<unsigned>(loaded - 1);
  const std::size_t most = static_cast<std::size_t>(std::max(0, std::min(kMaxPoints + 1, t.nVertices)));
  const celldb::VertexRecord* const table = t.vertices.data();
  std::size_t length = 0;
  int v = first;
  while (length < most && static_cast<unsigned>(v) - 1u < n) {
    // A run of vertices that follow one another in the table, as the editor
    // stores them: the next one's place is known before its link is read.
    for (;;) {
      const celldb::VertexRecord& r = table[v];
      xs[length] = r.x;
      ys[length] = r.y;
      ++length;
      // The place of the vertex after v, hidden from the compiler, which
      // would otherwise take the link read for it, being equal, and so wait
      // for each link again.
      int following = v + 1;
      asm("" : "+r"(following));
      const int next = r.next;
      if (next != following || length == most || static_cast<unsigned>(v) >= n) {
        v = next;
        break;
      }
      v = following;
    }
  }
  return length;
}

namespace {

void ConvertPath(CellWriter& cw, int number) {
  ConversionScratch& s = cw.scratch;
  const celldb::CellTables& t = *s.tables;
  const celldb::PathRecord& rec = t.paths[static_cast<std::size_t>(number)];
  const int layer = celldb::LayerOf(rec.layerWord);
  const bool polygon = rec.width == 0;
  std::int16_t* const xs = s.xs;
  std::int16_t* const ys = s.ys;
  std::size_t n = ChainPoints(t, rec.firstVertex, xs, ys);
  if (n > kMaxPoints) {
    cw.Check(cw.CheckAt(kTooManyVertices, xs[0], ys[0], layer), kYellow, true);
    n = kMaxPoints;
  }
  if (n == 0) {
    // No point to show, and an element without points is no element.
    cw.Check(EmptyChainMessage(layer), kLightGreen, false);
    return;
  }
  const bool open = polygon && (xs[n - 1] != xs[0] || ys[n - 1] != ys[0]);
  if (open) cw.Check(cw.CheckAt(kOpenBoundary, xs[0], ys[0], layer), kYellow, true);
  if (n < 2) {
    cw.Check(cw.CheckAt(kSinglePoint, xs[0], ys[0], layer), kLightGreen, true);
  } else if (CoincidentCounts(std::span<const std::int16_t>(xs, n), std::span<const std::int16_t>(ys, n), s.repeats,
                              s.repeatTable)) {
    for (std::size_t i = 0; i < n; ++i) {
      if (s.repeats[i] > 0) cw.Check(cw.CheckAt(kCoincidentVertex, xs[i], ys[i], layer), kLightGreen, true, s.repeats[i]);
    }
  }
  // A boundary's last point repeats its first: readers that take that for
  // granted drop the last vertex of one left open, so it is closed here,
  // after the checks have seen it as it is.
  if (open && n > 1) {
    xs[n] = xs[0];
    ys[n] = ys[0];
    ++n;
  }
  // The element's records, composed whole: the longest is a path of 201
  // points.
  char* p = cw.StoreElementStart(cw.Room(16 + 6 + 8 + 4 + 8 * (kMaxPoints + 1) + 4),
                                 polygon ? RecordType::kBoundary : RecordType::kPath, layer);
  std::int32_t width = 0;
  const bool widthFits = cw.Scale(std::abs(static_cast<int>(rec.width)), width);
  if (!polygon) {
    p = stream::StoreInt16(stream::StoreRecordHeader(p, stream::kHeaderBytes + 2, RecordType::kPathType, DataType::kInt16),
                           static_cast<std::int16_t>(rec.width > 0 ? 0 : 2));
    p = stream::StoreInt32(stream::StoreRecordHeader(p, stream::kHeaderBytes + 4, RecordType::kWidth, DataType::kInt32),
                           width);
  }
  p = stream::StoreRecordHeader(p, stream::kHeaderBytes + 8 * static_cast<int>(n), RecordType::kXy, DataType::kInt32);
  bool fits = true;
  if (cw.conversion.wholeScale != 0) {
    const std::int32_t k = cw.conversion.wholeScale;
    for (std::size_t i = 0; i < n; ++i) {
      p = stream::StoreInt32(p, xs[i] * k);
      p = stream::StoreInt32(p, ys[i] * k);
    }
  } else {
    // Every value is seen, so that the count of values rounded holds them all.
    for (std::size_t i = 0; i < n; ++i) {
      std::int32_t x = 0, y = 0;
      fits = cw.Scale(xs[i], x) && fits;
      fits = cw.Scale(ys[i], y) && fits;
      p = stream::StoreInt32(stream::StoreInt32(p, x), y);
    }
  }
  if (!fits || !widthFits) {
    return cw.Refuse(OutOfRangeMessage(cw.name, polygon ? kElementPolygon : kElementPath, number));
  }
  cw.Used(stream::StoreRecordHeader(p, stream::kHeaderBytes, RecordType::kEndEl, DataType::kNoData));
  if (polygon) {
    ++cw.out.counts.boundaries;
  } else {
    ++cw.out.counts.paths;
  }
}

void ConvertReference(CellWriter& cw, int ownRank, int number, const celldb::CellRefRecord& r) {
  const celldb::Catalogue& catalogue = *cw.conversion.catalogue;
  const int index = celldb::CellIndexOf(r);
  if (index < 1 || index > catalogue.count) {
    return cw.Refuse(UnknownCellMessage(cw.name, number, index));
  }
  // A placed cell ranks below the cell placing it; one that does not (a cell
  // placing itself, a cycle) would make the file's hierarchy recursive.
  const celldb::CatalogueEntry& placed = catalogue.slots[static_cast<std::size_t>(index)];
  if (placed.Rank() >= ownRank) {
    return cw.Refuse(RankNotBelowMessage(cw.name, number, placed.name));
  }
  std::int32_t xy[2] = {};
  if (!cw.Scale(r.dx, xy[0]) || !cw.Scale(r.dy, xy[1])) {
    return cw.Refuse(OutOfRangeMessage(cw.name, kElementReference, number));
  }
  const int k = celldb::OrientationOf(r);
  ++cw.out.counts.srefs;
  stream::StreamWriter& w = cw.side;
  stream::PutNoDataRecord(w, RecordType::kSref);
  stream::PutTextRecord(w, RecordType::kSname, placed.name);
  stream::PutBitArrayRecord(w, RecordType::kStrans, k >= 4 ? stream::kStransReflect : 0);
  stream::PutReal8Record(w, RecordType::kMag, 1.0);
  stream::PutReal8Record(w, RecordType::kAngle, 90.0 * (k % 4));
  stream::PutXyRecord(w, std::span<const std::int32_t>(xy, 1), std::span<const std::int32_t>(xy + 1, 1));
  stream::PutNoDataRecord(w, RecordType::kEndEl);
  cw.TakeSide();
}

void ConvertReferences(CellWriter& cw, int index) {
  const CellConversion& conversion = cw.conversion;
  const celldb::CatalogueEntry& entry = conversion.catalogue->slots[static_cast<std::size_t>(index)];
  if (entry.refCount <= 0) return;
  celldb::CellTables& t = *cw.scratch.tables;
  const std::string& dir = conversion.job->drawingPath;
  CellFileAttempt attempt = AttemptCellFile(dir + entry.name + ".CEL", [&] {
    return celldb::ReadCellRefs(dir, *conversion.catalogue, index, 0, t, cw.scratch.fileBuffer);
  });
  if (attempt.error) {
    // Its failure shows here, through the trap, when the cell is written.
    t.refLists[0].count = 0;
    CellCheck check;
    check.offset = cw.used;
    check.counts = cw.out.counts;
    check.refsRead = std::move(attempt);
    cw.out.checks.push_back(std::move(check));
    return;
  }
  const celldb::CellFileRead& read = attempt.read;
  if (read.status == celldb::CellFileStatus::kMissing) {
    cw.out.refsMissing = true;
    cw.out.refsFileName = read.fileName;
    return;
  }
  if (IsRefusedFile(read)) return cw.Refuse(RefusedFileMessage(read));
  const celldb::CellTables::RefList& list = t.refLists[0];
  for (int i = 1; i <= list.count; ++i) {
    ConvertReference(cw, entry.Rank(), i, list.refs[static_cast<std::size_t>(i)]);
  }
}

// The run's totals after `count` more elements, as one at a time gives them:
// a 32-bit real stops growing at 2^24.
void AddElements(float& total, int count) {
  constexpr float kExactUpTo = 16777216.0f;
  if (total + static_cast<float>(count) <= kExactUpTo) {
    total += static_cast<float>(count);
    return;
  }
  for (int i = 0; i < count; ++i) ++total;
}

// The structure's counters as they stand at a message or at its end, the
// totals moving with them.
void SetCounts(StrmoutRun& run, const StructureCounts& to) {
  AddElements(run.totalBoundaries, to.boundaries - run.counts.boundaries);
  AddElements(run.totalPaths, to.paths - run.counts.paths);
  AddElements(run.totalSrefs, to.srefs - run.counts.srefs);
  run.counts = to;
}

}  // namespace

std::span<const int> WalkVertexChain(const celldb::CellTables& t, int path, celldb::VertexChainWalker& walker) {
  // A looping chain goes round until it shows its 201st vertex, or holds as
  // many as the cell has.
  const celldb::ChainRule rule{.maxVertices = std::min(kMaxPoints + 1, t.nVertices)};
  walker.Walk(t, t.paths[static_cast<std::size_t>(path)].firstVertex, rule);
  return walker.Chain();
}

namespace {

// True when two of points 0 to n-2 are equal: one pass through a small
// open-addressed table, so that the usual list without repeats costs little.
bool AnyRepeat(const std::int16_t* xs, const std::int16_t* ys, std::size_t n, RepeatTable& table) {
  constexpr std::size_t kSlots = RepeatTable::kSlots;
  if (n > kSlots / 4) return true;
  if (++table.stamp == 0) {  // wrapped: every slot is free again
    std::fill(std::begin(table.stamps), std::end(table.stamps), 0u);
    table.stamp = 1;
  }
  const std::uint32_t stamp = table.stamp;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t key = (static_cast<std::uint32_t>(static_cast<std::uint16_t>(xs[i])) << 16) |
                              static_cast<std::uint16_t>(ys[i]);
    std::size_t slot = (key * 2654435761u) >> 22;
    while (table.stamps[slot] == stamp) {
      if (table.keys[slot] == key) return true;
      slot = (slot + 1) % kSlots;
    }
    table.stamps[slot] = stamp;
    table.keys[slot] = key;
  }
  return false;
}

}  // namespace

bool CoincidentCounts(std::span<const std::int16_t> xs, std::span<const std::int16_t> ys, std::vector<int>& counts,
                      RepeatTable& table) {
  const std::size_t n = std::min(xs.size(), ys.size());
  // The last point takes part in no pair.
  if (n < 3 || !AnyRepeat(xs.data(), ys.data(), n - 1, table)) return false;
  counts.assign(n, 0);
  // Points 0 to n-2 by position, then by index: within a run of equal points
  // each one pairs with all that follow it.
  std::vector<std::size_t> order(n - 1);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (xs[a] != xs[b]) return xs[a] < xs[b];
    if (ys[a] != ys[b]) return ys[a] < ys[b];
    return a < b;
  });
  bool any = false;
  for (std::size_t start = 0; start < order.size();) {
    std::size_t end = start;
    while (end < order.size() && xs[order[end]] == xs[order[start]] && ys[order[end]] == ys[order[start]]) ++end;
    for (std::size_t k = start; k < end; ++k) counts[order[k]] = static_cast<int>(end - k - 1);
    any = any || end - start > 1;
    start = end;
  }
  return any;
}

void CoincidentCounts(const std::vector<std::int16_t>& xs, const std::vector<std::int16_t>& ys,
                      std::vector<int>& counts) {
  RepeatTable table;
  if (!CoincidentCounts(std::span<const std::int16_t>(xs), std::span<const std::int16_t>(ys), counts, table)) {
    counts.assign(std::min(xs.size(), ys.size()), 0);
  }
}

CellFileAttempt AttemptCellFile(const std::string& fileName, const std::function<celldb::CellFileRead()>& read) {
  CellFileAttempt attempt;
  attempt.fileName = fileName;
  try {
    attempt.read = read();
  } catch (const platform::RunTimeError& e) {
    attempt.error = e;
  } catch (const std::bad_alloc&) {
    attempt.error = platform::RunTimeError{platform::kOutOfMemory, {}};
  }
  return attempt;
}

CellConversion ConversionOf(const StrmoutRun& run) {
  CellConversion c;
  c.job = &run.job;
  c.catalogue = &run.catalogue;
  c.stamp = run.stamp;
  c.scaled = run.scaled;
  c.scaled.rounded = 0;
  c.scaled.grid = 0;
  // A whole scale that the 32-bit real holds exactly makes every product a
  // whole number; below 2^16 none of a 16-bit value leaves 32 bits.
  const double scale = run.job.scaleFactor;
  if (!run.scaled.mayRound && std::fabs(scale) < 65536.0) c.wholeScale = static_cast<std::int32_t>(scale);
  return c;
}

std::string BufferPool::Take() {
  const std::lock_guard<std::mutex> hold(lock_);
  if (free_.empty()) return {};
  std::string bytes = std::move(free_.back());
  free_.pop_back();
  return bytes;
}

void BufferPool::Give(std::string bytes) {
  constexpr std::size_t kKept = 32;
  const std::lock_guard<std::mutex> hold(lock_);
  if (free_.size() < kKept) free_.push_back(std::move(bytes));
}

CellExport ConvertCell(const CellConversion& conversion, ConversionScratch& scratch, BufferPool& pool, int index) {
  CellExport out;
  out.index = index;
  out.scaled = conversion.scaled;
  celldb::CellTables& t = *scratch.tables;
  const celldb::Catalogue& catalogue = *conversion.catalogue;
  const std::string& name = catalogue.slots[static_cast<std::size_t>(index)].name;
  const std::string& dir = conversion.job->drawingPath;
  out.geometry = AttemptCellFile(dir + name + ".BPV", [&] {
    return celldb::ReadCellGeometry(dir, catalogue, index, t, scratch.fileBuffer);
  });
  if (out.geometry.error) {
    // The structure is still written, with its references, so that the
    // cells placing it keep a structure to name.
    t.nBoxes = t.nPaths = t.nVertices = 0;
    t.loadedCell = 0;
  }
  CellWriter cw{conversion, scratch, out, name, pool.Take(), 0, {}};
  stream::OpenMemoryStream(cw.side);
  stream::PutInt16Record(cw.side, RecordType::kBgnStr, conversion.stamp);
  stream::PutTextRecord(cw.side, RecordType::kStrName, name);
  cw.TakeSide();
  for (int i = 1; i <= t.nBoxes; ++i) ConvertBox(cw, i, t.boxes[static_cast<std::size_t>(i)]);
  for (int i = 1; i <= t.nPaths; ++i) ConvertPath(cw, i);
  ConvertReferences(cw, index);
  stream::PutNoDataRecord(cw.side, RecordType::kEndStr);
  cw.TakeSide();
  out.bytes = std::move(cw.bytes);
  out.length = cw.used;
  return out;
}

void ShowCounts(StrmoutRun& run) {
  console::Console& c = *run.console;
  const std::int16_t counts[3] = {run.counts.boundaries, run.counts.paths, run.counts.srefs};
  const float totals[3] = {run.totalBoundaries, run.totalPaths, run.totalSrefs};
  for (int i = 0; i < 3; ++i) {
    console::WriteAt(c, kNameRow, kCountColumns[i], 15, kPanel, platform::PrintedNumber(counts[i]));
    console::WriteAt(c, kTotalsRow, kCountColumns[i], 15, kPanel, platform::PrintedSingle(totals[i]));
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

CellFileOutcome TakeCellFile(StrmoutRun& run, const CellFileAttempt& attempt) {
  CellFileOutcome outcome;
  const console::StepOutcome step = console::RunStep(*run.console, kStepCellFile, [&] {
    if (attempt.error) throw *attempt.error;
    outcome.read = attempt.read;
  });
  if (const std::optional<platform::RunTimeError>& e = step.Trapped()) {
    outcome.read = {};
    outcome.read.fileName = attempt.fileName;
    outcome.damage = DamagedFileMessage(attempt.fileName, e->code);
    outcome.detail = e->detail;
  }
  return outcome;
}

CellFileOutcome ReadCellFile(StrmoutRun& run, const std::string& fileName,
                             const std::function<celldb::CellFileRead()>& read) {
  return TakeCellFile(run, AttemptCellFile(fileName, read));
}

void ReportDamagedFile(StrmoutRun& run, const CellFileOutcome& outcome) {
  ShowCheckMessage(run, outcome.damage, kRed, outcome.detail);
  run.elementRefused = true;
}

void ExportCell(StrmoutRun& run, CellExport& cell) {
  console::Console& c = *run.console;
  const std::string& name = run.catalogue.slots[static_cast<std::size_t>(cell.index)].name;

  const CellFileOutcome geometry = TakeCellFile(run, cell.geometry);
  if (geometry.damage.empty() && geometry.read.status == celldb::CellFileStatus::kMissing) {
    run.missingFile = true;
    run.missingFileName = geometry.read.fileName;
  }

  // Each part of the structure reaches the file before what shows after it.
  const std::string_view bytes = std::string_view(cell.bytes).substr(0, cell.length);
  std::size_t written = 0;
  const auto writeTo = [&](std::size_t offset) {
    if (offset <= written) return;
    stream::PutRecords(run.writer, bytes.substr(written, offset - written));
    written = offset;
  };
  writeTo(kBgnStrBytes);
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

  const std::string detail = CellDetail(name);
  for (const CellCheck& check : cell.checks) {
    writeTo(check.offset);
    SetCounts(run, check.counts);
    if (check.refsRead) {
      const CellFileOutcome refs = TakeCellFile(run, *check.refsRead);
      if (!refs.damage.empty()) ReportDamagedFile(run, refs);
      continue;
    }
    for (int k = 0; k < check.repeat; ++k) {
      ShowCheckMessage(run, check.text, check.colour, check.namesCell ? std::string_view(detail) : std::string_view());
    }
  }
  writeTo(bytes.size());
  SetCounts(run, cell.counts);
  if (cell.refsMissing) {
    run.missingFile = true;
    run.missingFileName = cell.refsFileName;
  }
  if (cell.refused) run.elementRefused = true;
  run.scaled.Add(cell.scaled);
  ++run.structuresWritten;
  ShowCounts(run);

  PrintCellCounts(run);
  if (run.messageShown && !run.job.printing && run.job.pausing) console::ShowPausedContinue(c);
  console::BlinkMarker(c);

  if (!geometry.damage.empty()) ReportDamagedFile(run, geometry);
  if (IsRefusedFile(geometry.read)) {
    ShowCheckMessage(run, RefusedFileMessage(geometry.read), kRed);
    run.elementRefused = true;
  }
}

}  // namespace strmout
