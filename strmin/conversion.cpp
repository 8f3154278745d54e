#include "strmin/conversion.h"

#include <algorithm>
#include <cmath>

#include "console/frame.h"
#include "console/report_printer.h"
#include "platform/number_form.h"
#include "stream/records.h"
#include "strmin/messages.h"
#include "strmin/pxf_output.h"
#include "strmin/screens.h"
#include "strmin/unheld.h"

namespace strmin {

namespace {

std::int16_t Limited(double v) {
  if (std::isnan(v)) return 0;
  v = std::clamp(v, -32768.0, 32767.0);
  // Rounded to the nearest, halves to even, as RoundHalfEven rounds: adding
  // and taking away 1.5 * 2^52 leaves no fraction bits, and the hardware
  // rounds that sum so (exact for |v| < 2^51; no
  // fast-math here, which could fold it away). This runs for every
  // coordinate of the file, where a library call would cost more than the
  // rest of the conversion of the number.
  constexpr double kRounder = 6755399441055744.0;
  return static_cast<std::int16_t>((v + kRounder) - kRounder);
}

bool Skipping(const StrminRun& run) { return run.structure.skipStructure; }

void Widen(StructureOutput& s, int xmin, int ymin, int xmax, int ymax) {
  auto clamp16 = [](int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); };
  if (!s.extentSet) {
    s.extent = {clamp16(xmin), clamp16(ymin), clamp16(xmax), clamp16(ymax)};
    s.extentSet = true;
    return;
  }
  s.extent[0] = std::min(s.extent[0], clamp16(xmin));
  s.extent[1] = std::min(s.extent[1], clamp16(ymin));
  s.extent[2] = std::max(s.extent[2], clamp16(xmax));
  s.extent[3] = std::max(s.extent[3], clamp16(ymax));
}

// Counts one element of a kind against its limit. False when nothing is to
// be written: the limit was reached before, or by this element (which then
// gives the warning, made only then, not for every element).
bool CountElement(StrminRun& run, CountKind kind, console::Message (*warning)()) {
  auto& count = run.structure.counts[kind];
  if (count >= kLimits[kind]) return false;
  ++count;
  run.results.totals[kind] += 1;
  if (count == kLimits[kind]) {
    ShowPausedMessage(run, warning());
    PrintStructureWarning(run, LimitReportText(kind));
    return false;
  }
  return true;
}

void ElementWritten(StrminRun& run) {
  for (std::size_t k = 0; k < 4; ++k)
    run.results.maxima[k] = std::max(run.results.maxima[k], run.structure.counts[k]);
  // Drawn when the screen can next be seen, not once per element.
  run.countersChanged = true;
}

bool IsRectangle(const std::vector<Point>& p) {
  if (p.size() != 5) return false;
  if (p[4].x != p[0].x || p[4].y != p[0].y) return false;
  const bool firstWay = p[1].y == p[0].y && p[2].x == p[1].x && p[3].y == p[2].y && p[4].x == p[3].x;
  const bool otherWay = p[1].x == p[0].x && p[2].y == p[1].y && p[3].x == p[2].x && p[4].y == p[3].y;
  return firstWay || otherWay;
}

void WriteBox(StrminRun& run) {
  if (!CountElement(run, kBoxes, BoxLimitMessage)) return;
  const auto& p = run.element.points;
  const std::int16_t left = std::min(p[0].x, p[2].x), bottom = std::min(p[0].y, p[2].y);
  const std::int16_t right = std::max(p[0].x, p[2].x), top = std::max(p[0].y, p[2].y);
  run.structure.writer.Box(run.layer.dravLayer, left, bottom, right, top);
  Widen(run.structure, left, bottom, right, top);
  ElementWritten(run);
}

void WritePolygonOrPath(StrminRun& run) {
  auto& counts = run.structure.counts;
  if (counts[kVertices] >= kLimits[kVertices] || counts[kPaths] >= kLimits[kPaths]) return;
  if (!CountElement(run, kPaths, PathLimitMessage)) return;
  const auto width =
      static_cast<std::int16_t>(run.element.isPath ? run.element.pathWidth * run.element.pathSign : 0);
  const std::vector<Point>& points = run.element.points;
  const std::vector<Point>* written = &points;
  const int n = static_cast<int>(points.size());
  if (counts[kVertices] + n < kLimits[kVertices]) {
    // Nearly always: every point is kept and the limit stays out of reach.
    counts[kVertices] += n;
    run.results.totals[kVertices] = AddOnes(run.results.totals[kVertices], n);
  } else {
    std::vector<Point>& kept = run.structure.pathPoints;
    kept.clear();
    for (const Point& pt : points) {
      ++counts[kVertices];
      run.results.totals[kVertices] += 1;
      if (counts[kVertices] == kLimits[kVertices]) {
        ShowPausedMessage(run, VertexLimitMessage());
        PrintStructureWarning(run, LimitReportText(kVertices));
        break;
      }
      kept.push_back(pt);
    }
    written = &kept;
  }
  run.structure.writer.Path(run.layer.dravLayer, width, *written);
  if (!written->empty()) {
    // The extent of the points, then widened once: the same as widening by
    // each point, since the limit to 16 bits keeps the order.
    int xmin = 32767, ymin = 32767, xmax = -32768, ymax = -32768;
    for (const Point& pt : *written) {
      xmin = std::min<int>(xmin, pt.x);
      ymin = std::min<int>(ymin, pt.y);
      xmax = std::max<int>(xmax, pt.x);
      ymax = std::max<int>(ymax, pt.y);
    }
    // Half the width, halves to even; a whole half (every polygon's 0) needs no rounding.
    const int whole = std::abs(static_cast<int>(width));
    const int half = whole % 2 == 0 ? whole / 2 : static_cast<int>(platform::RoundHalfEven(whole / 2.0));
    Widen(run.structure, xmin - half, ymin - half, xmax + half, ymax + half);
  }
  ElementWritten(run);
}

void WriteBoundaryOrPath(StrminRun& run) {
  if (run.layer.layerRejected || run.layer.datatypeRejected || run.element.points.size() == 1) return;
  if (!run.element.isPath && IsRectangle(run.element.points)) {
    WriteBox(run);
  } else {
    WritePolygonOrPath(run);
  }
}

void WriteReference(StrminRun& run, Point at) {
  if (!CountElement(run, kPlacements, CellLimitMessage)) return;
  const int k = FindStructure(run.table, run.element.refName);
  run.lastLookedUp = run.element.refName;
  if (k == 0 || (!run.table[k].inStream && !run.table[k].pxfPresent)) {
    // The file placing it is written, but the set is incomplete: the run
    // fails, as a later import of it would.
    run.cellsMissing = true;
    const console::Message m = CellMissingMessage(run.element.refName);
    ShowPausedMessage(run, m);
    PrintStructureWarning(run, m.text);
  }
  run.structure.writer.Reference(k == 0 ? run.element.refName : run.table[k].dosName, run.element.placement, at.x,
                                 at.y, 0);
  ElementWritten(run);
}

Point PointOr(const std::vector<Point>& p, std::size_t i) {
  if (i < p.size()) return p[i];
  return p.empty() ? Point{} : p[0];
}

std::int16_t Step(int from, int to, int count) {
  if (count <= 1) return 0;
  return Limited(static_cast<double>(to - from) / count);
}

void WriteArray(StrminRun& run) {
  const auto& p = run.element.points;
  const Point p1 = PointOr(p, 0), p2 = PointOr(p, 1), p3 = PointOr(p, 2);
  const int c = run.element.columns, r = run.element.rows;
  const std::int16_t cx = Step(p1.x, p2.x, c), cy = Step(p1.y, p2.y, c);
  const std::int16_t rx = Step(p1.x, p3.x, r), ry = Step(p1.y, p3.y, r);
  bool outside = false;
  for (int a = 0; a < c; ++a) {
    for (int i = 0; i < r; ++i) {
      // Members past the placement limit change nothing, so a huge array
      // ends as soon as the limit is reached.
      if (run.structure.counts[kPlacements] >= kLimits[kPlacements]) return;
      const int x = p1.x + a * cx + i * rx, y = p1.y + a * cy + i * ry;
      if (x < -32768 || x > 32767 || y < -32768 || y > 32767) {
        // A member beyond the 16-bit range is counted but not placed at a
        // wrong position; one message for the array.
        if (!CountElement(run, kPlacements, CellLimitMessage)) continue;
        if (!outside) {
          const console::Message m = ArrayOutsideMessage(run.table[run.structure.tableIndex].structName);
          ShowPausedMessage(run, m);
          PrintStructureWarning(run, m.text);
        }
        outside = true;
        continue;
      }
      WriteReference(run, {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
    }
  }
}

}  // namespace

std::int16_t ToDrav(double streamValue, double calmaPerDrav) { return Limited(streamValue / calmaPerDrav); }

namespace {

void ClearStructure(StructureOutput& s) {
  s.counts = {0, 0, 0, 0};
  s.extentSet = false;
  s.reportLine.clear();
  s.values = ValueChecks{};
  s.pendingValues = ValueChecks{};
  s.unheld = {};
}

void EnterStructure(StrminRun& run, int k) {
  StructureOutput& s = run.structure;
  s.tableIndex = k;
  s.rank = RankBits(run.table[k].rank);
  s.dosName = run.table[k].dosName;
}

}  // namespace

namespace {

// Whether the structure of entry k is written: new to the destination, or
// replacing the file there.
bool EntryWritten(const StrminRun& run, int k) { return !run.table[k].pxfPresent || run.params.replaceExisting; }

}  // namespace

int EntryToConvert(const StrminRun& run, const std::string& name) {
  if (!IsSelected(run.selections, name)) return 0;
  const int k = FindStructure(run.table, name);
  return k != 0 && EntryWritten(run, k) ? k : 0;
}

std::array<std::int16_t, 4> HeaderExtent(const StructureOutput& s) {
  if (!s.extentSet) return {-10, -10, 10, 10};
  return s.extent;
}

void StartStructureAhead(StrminRun& run, int k) {
  StructureOutput& s = run.structure;
  s.writer.Clear();
  run.lastLookedUp = run.table[k].structName;
  ClearStructure(s);
  EnterStructure(run, k);
  s.skipStructure = false;
  run.element = ElementState{};
  run.layer = LayerState{};
  run.speculation = Speculation{};
  run.speculation.on = true;
  run.countersChanged = false;
}

void StartStructure(StrminRun& run, const std::string& name) {
  StructureOutput& s = run.structure;
  s.skipStructure = true;
  s.writer.Clear();
  if (!IsSelected(run.selections, name)) return;
  const int k = FindStructure(run.table, name);
  run.lastLookedUp = name;
  ClearStructure(s);
  if (k == 0) return;
  // A second structure of the name (said in the hierarchy passes): the
  // first is the one converted, never written over by a later one.
  if (run.table[k].conversionSeen) return;
  run.table[k].conversionSeen = true;
  EnterStructure(run, k);
  if (!EntryWritten(run, k)) return;
  s.skipStructure = false;
  run.results.highestRank = std::max(run.results.highestRank, s.rank);
  ShowCounterStructure(run, true);
  if (run.console->printing) {
    s.reportLine.assign(3, ' ');
    s.reportLine += s.dosName;
    PadToColumn(s.reportLine, 14);
    s.reportLine += platform::PrintedNumber(s.rank);
  }
}

void StartElement(StrminRun& run, int recordType) {
  if (Skipping(run)) return;
  ElementState& e = run.element;
  switch (recordType) {
    case stream::Code(stream::RecordType::kBoundary):
      e.elementKind = 1;
      e.isPath = false;
      run.speculation.set |= kKindSet | kIsPathSet;
      break;
    case stream::Code(stream::RecordType::kPath):
      e.elementKind = 1;
      e.isPath = true;
      e.pathSign = 1;
      run.speculation.set |= kKindSet | kIsPathSet | kPathSignSet;
      break;
    case stream::Code(stream::RecordType::kSref):
      e.elementKind = 2;
      e.placement = 0;
      run.speculation.set |= kKindSet | kPlacementSet;
      break;
    case stream::Code(stream::RecordType::kAref):
      e.elementKind = 3;
      e.placement = 0;
      run.speculation.set |= kKindSet | kPlacementSet;
      break;
    default: break;
  }
}

void SetLayer(StrminRun& run, int calmaLayer) {
  if (Skipping(run)) return;
  int from = 0;
  const bool changed = AcceptLayer(calmaLayer, run.selections, run.layer, from);
  run.speculation.set |= run.layer.layerRejected ? kLayerSet : kLayerSet | kDravLayerSet;
  if (changed) ShowPausedMessage(run, LayerChangedMessage(from));
}

void SetDatatype(StrminRun& run, int datatype) {
  if (Skipping(run)) return;
  AcceptDatatype(datatype, run.selections, run.layer);
  run.speculation.set |= kDatatypeSet;
}

void SetWidth(StrminRun& run, std::int32_t width) {
  if (Skipping(run)) return;
  ValueChecks& pending = run.structure.pendingValues;
  const int w = std::abs(static_cast<int>(ToDravChecked(width, run.reading.calmaPerDrav, pending)));
  // -32768 has no positive counterpart in 16 bits.
  if (w > 32767) ++pending.limited;
  run.element.pathWidth = static_cast<std::int16_t>(std::min(w, 32767));
  run.speculation.set |= kWidthSet;
}

void SetPathType(StrminRun& run, int pathType) {
  if (Skipping(run)) return;
  run.element.pathSign = pathType == 2 ? -1 : 1;
  run.speculation.set |= kPathSignSet;
}

void SetStrans(StrminRun& run, std::uint16_t bits) {
  if (Skipping(run)) return;
  run.element.placement = (bits & 0x8000) ? 4 : 0;
  run.speculation.set |= kPlacementSet;
}

void SetAngle(StrminRun& run, double angle) {
  if (Skipping(run)) return;
  // The angle adds to the placement the structure started with.
  if (!(run.speculation.set & kPlacementSet)) run.speculation.spoiled |= run.speculation.on;
  // A whole turn more or less turns the same way (450 is 90, -450 is 270).
  angle = std::fmod(angle, 360.0);
  if (angle < 0) angle += 360;
  if (angle == 90) run.element.placement += 1;
  if (angle == 180) run.element.placement += 2;
  if (angle == 270) run.element.placement += 3;
  // Two ANGLE records in one element must not give a code above 7.
  run.element.placement &= 7;
}

void SetColRow(StrminRun& run, int columns, int rows) {
  if (Skipping(run)) return;
  run.element.columns = static_cast<std::int16_t>(columns);
  run.element.rows = static_cast<std::int16_t>(rows);
  run.speculation.set |= kColRowSet;
}

void SetRefName(StrminRun& run, const std::string& name) {
  if (Skipping(run)) return;
  run.element.refName = name;
  run.speculation.set |= kRefNameSet;
}

void SetPoints(StrminRun& run, const std::int32_t* xs, const std::int32_t* ys, int count) {
  std::vector<Point>& points = run.element.points;
  const auto n = static_cast<std::size_t>(std::clamp(count, 0, kMaxPoints));
  points.resize(n);
  const double cpd = run.reading.calmaPerDrav;
  long long limited = 0, rounded = 0;
  for (std::size_t i = 0; i < n; ++i)
    points[i] = {ToDravCounting(xs[i], cpd, limited, rounded), ToDravCounting(ys[i], cpd, limited, rounded)};
  run.structure.pendingValues.limited += limited;
  run.structure.pendingValues.rounded += rounded;
  run.speculation.set |= kPointsSet;
}

void EndPoints(StrminRun& run, long pointsInRecord, bool partPoint) {
  const std::string& name = run.table[run.structure.tableIndex].structName;
  if (pointsInRecord > kMaxPoints) {
    const console::Message m = TooManyPointsMessage(name, kMaxPoints);
    ShowPausedMessage(run, m);
    PrintStructureWarning(run, m.text);
  }
  if (partPoint) {
    const console::Message m = PartPointMessage(name);
    ShowPausedMessage(run, m);
    PrintStructureWarning(run, m.text);
  }
}

namespace {

// False when the element would use state its structure did not set, which a
// structure converted ahead of its turn does not know.
bool KnowsWhatItUses(StrminRun& run) {
  Speculation& sp = run.speculation;
  if (!(sp.set & kKindSet)) sp.assumedNoElement = true;
  unsigned uses = 0;
  switch (run.element.elementKind) {
    case 1: uses = kLayerSet | kDatatypeSet | kPointsSet | (run.element.isPath ? kWidthSet : 0u); break;
    case 2: uses = kRefNameSet | kPointsSet; break;
    case 3: uses = kRefNameSet | kPointsSet | kColRowSet; break;
    default: break;
  }
  return (sp.set & uses) == uses;
}

}  // namespace

void EndElement(StrminRun& run) {
  if (Skipping(run)) return;
  if (run.speculation.on && !KnowsWhatItUses(run)) {
    run.speculation.spoiled = true;
    return;
  }
  switch (run.element.elementKind) {
    case 1: WriteBoundaryOrPath(run); break;
    case 2: WriteReference(run, PointOr(run.element.points, 0)); break;
    case 3: WriteArray(run); break;
    default: break;
  }
  // What an element not written at all held (a layer or datatype not
  // accepted, one point) changed nothing in the drawing.
  const ElementState& e = run.element;
  const bool notWritten =
      e.elementKind == 0 ||
      (e.elementKind == 1 && (run.layer.layerRejected || run.layer.datatypeRejected || e.points.size() == 1));
  if (!notWritten) run.structure.values.Add(run.structure.pendingValues);
  run.structure.pendingValues = ValueChecks{};
  run.element.elementKind = 0;
  run.element.isPath = false;
  run.speculation.set |= kKindSet | kIsPathSet;
}

void FinishStructure(StrminRun& run, PreparedPxf* ahead) {
  if (Skipping(run)) return;
  StructureOutput& s = run.structure;
  console::Console& c = *run.console;
  ShowChangedCounters(run);
  EndStructureValues(run);
  SayUnheld(run);
  if (c.printing) {
    std::string line = s.reportLine;
    static constexpr int kColumns[4] = {24, 34, 44, 54};
    for (int k = 0; k < 4; ++k) {
      PadToColumn(line, kColumns[k]);
      line += platform::PrintedNumber(s.counts[static_cast<std::size_t>(k)]);
    }
    console::PrintReportLine(c, line);
    s.reportLine.clear();
  }
  s.extent = HeaderExtent(s);
  StructureEntry& entry = run.table[s.tableIndex];
  entry.counts = s.counts;
  entry.extent = s.extent;
  const bool written = WritePxfFile(run, ahead);
  s.skipStructure = true;
  if (written) ++run.results.filesMade;
  console::BlinkMarker(c);
}

}  // namespace strmin
