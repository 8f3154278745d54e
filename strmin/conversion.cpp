#include "strmin/conversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define DRAV_POINTS_AVX2 1
#endif

#include "platform/clock.h"
#include "platform/number_form.h"
#include "pxfformat/pxf_writer.h"
#include "strmin/record_checks.h"

namespace strmin {

namespace {

using namespace records;
using stream::RecordHeader;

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

bool IsRectangle(const std::vector<Point>& p) {
  if (p.size() != 5) return false;
  if (p[4].x != p[0].x || p[4].y != p[0].y) return false;
  const bool firstWay = p[1].y == p[0].y && p[2].x == p[1].x && p[3].y == p[2].y && p[4].x == p[3].x;
  const bool otherWay = p[1].x == p[0].x && p[2].y == p[1].y && p[3].x == p[2].x && p[4].y == p[3].y;
  return firstWay || otherWay;
}

Point PointOr(const std::vector<Point>& p, std::size_t i) {
  if (i < p.size()) return p[i];
  return p.empty() ? Point{} : p[0];
}

std::int16_t Step(int from, int to, int count) {
  if (count <= 1) return 0;
  return Limited(static_cast<double>(to - from) / count);
}

// Ends a PATHTYPE 0 or 2 path has, or a PATHTYPE 4 path without extensions
// (flush): the only ones a drawing's path ends can be.
bool EndsHeld(int pathType, std::int32_t beginExtension, std::int32_t endExtension) {
  if (pathType == 0 || pathType == 2) return true;
  return pathType == 4 && beginExtension == 0 && endExtension == 0;
}

// The counter panel is brought up to date every so many records, often
// enough for the eye, and whenever the conversion stops to show something.
constexpr unsigned kRecordsPerRefresh = 1024;

template <class Sink>
class StructureConverter {
 public:
  StructureConverter(stream::StreamReader& r, const ConversionSettings& settings, int entry, const Carry& given,
                     Sink& sink, PxfFileText& writer)
      : r_(r), settings_(settings), entry_(settings.table[entry]), in_(given), sink_(sink), writer_(writer) {
    result_.lastLookedUp = entry_.structName;
    writer_.Clear();
  }

  StructureResult Run() {
    Place place = Place::kNamed;
    for (;;) {
      if (HandleCommonRecord()) {
        if (!AfterRecord()) return Stopped();
        continue;
      }
      const RecordHeader h = stream::ReadRecordHeader(r_);
      const RecordFault fault = CheckRecord(r_, h, PassKind::kConversion, place);
      if (fault != RecordFault::kNone) return Fatal(fault, h);
      const int type = h.recordType;
      if (type == kEndStr) {
        SkipRest(r_, h, 0);
        return Finish();
      }
      if (RequiredDataType(type, PassKind::kConversion) < 0) {
        HandleUnheldRecord(h);
      } else {
        HandleRecord(h);
      }
      if (!AfterRecord()) return Stopped();
    }
  }

 private:
  // A field of the carry as this structure sees it: its own value once it
  // set the field, else the one it was given, which it then has read.
  template <class T>
  const T& Use(const std::optional<T>& mine, const T& given) {
    if (mine) return *mine;
    result_.readCarry = true;
    return given;
  }
  int Kind() { return Use(set_.elementKind, in_.element.elementKind); }
  bool IsPath() { return Use(set_.isPath, in_.element.isPath); }
  int PlacementCode() { return Use(set_.placement, in_.element.placement); }
  const std::vector<Point>& Points() { return Use(set_.points, in_.element.points); }
  const std::string& RefName() { return Use(set_.refName, in_.element.refName); }
  bool ElementRejected() {
    return Use(set_.layerRejected, in_.layer.layerRejected) || Use(set_.datatypeRejected, in_.layer.datatypeRejected);
  }
  std::int16_t DravLayer() { return Use(set_.dravLayer, in_.layer.dravLayer); }

  CounterView View() const { return {counts_, written_}; }

  // A notice in its place among the records; the counter panel drawn first
  // when elements were written since it was last drawn.
  void Say(console::Message m, std::optional<std::string> report = std::nullopt) {
    if (changed_) {
      drawn_ = View();
      changed_ = false;
    }
    sink_.Say(result_, Notice{std::move(m), std::move(report), drawn_, result_.lastLookedUp});
  }
  void SayWithReport(console::Message m) {
    std::string report = m.text;
    Say(std::move(m), std::move(report));
  }

  bool AfterRecord() {
    if (++records_ % kRecordsPerRefresh == 0 && changed_) {
      drawn_ = View();
      changed_ = false;
      sink_.Refresh(*drawn_);
    }
    return sink_.GoOn();
  }

  StructureResult Ended(StructureEnding ending) {
    result_.ending = ending;
    result_.end = r_.position;
    result_.counts = View();
    result_.countersChanged = changed_;
    result_.carry = std::move(set_);
    return std::move(result_);
  }
  StructureResult Stopped() { return Ended(StructureEnding::kStopped); }

  // A record the run cannot read on from: its message, then (unless the
  // operator stopped the run meanwhile) the record header.
  StructureResult Fatal(RecordFault fault, const RecordHeader& h) {
    // The abort line names the structure left open.
    if (fault == RecordFault::kNotEnded || fault == RecordFault::kCutOff) result_.lastLookedUp = entry_.structName;
    Say(RecordFaultMessage(fault, r_, entry_.structName));
    if (!AfterRecord()) return Stopped();
    Say(RecordHeaderMessage(h.length, h.recordType, h.dataType));
    return Ended(StructureEnding::kFatal);
  }

  // The records nearly every element is made of, in the one form each
  // takes (length, type and data type as the checks want them, the values
  // whole in the file), handled straight from their bytes: what the checks
  // and the handlers below do with them, without looking them over. False,
  // nothing read, for any other record.
  bool HandleCommonRecord() {
    if (r_.vaxFilter || r_.fatal) return false;
    const std::size_t at = r_.position;
    if (at + 8 > r_.data.size()) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(r_.data.data() + at);
    const auto word = [](const unsigned char* b) {
      return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
    };
    const auto int16At = [](const unsigned char* b) {
      return static_cast<std::int16_t>(static_cast<std::uint16_t>((b[0] << 8) | b[1]));
    };
    const std::uint32_t header = word(p);
    constexpr auto Header = [](int length, int type, int dataType) {
      return static_cast<std::uint32_t>((length << 16) | (type << 8) | dataType);
    };
    switch (header) {
      case Header(4, kBoundary, kNoData):
        r_.position = at + 4;
        StartElement(kBoundary);
        return true;
      case Header(4, kPath, kNoData):
        r_.position = at + 4;
        StartElement(kPath);
        return true;
      case Header(4, kEndEl, kNoData):
        r_.position = at + 4;
        EndElement();
        return true;
      case Header(6, kLayer, kInt16):
        r_.position = at + 6;
        SetLayer(int16At(p + 4));
        return true;
      case Header(6, kDatatype, kInt16): {
        r_.position = at + 6;
        LayerState l;
        AcceptDatatype(int16At(p + 4), settings_.selections, l);
        set_.datatypeRejected = l.datatypeRejected;
        return true;
      }
      case Header(8, kWidth, kInt32):
        r_.position = at + 8;
        SetWidth(static_cast<std::int32_t>(word(p + 4)));
        return true;
      default: break;
    }
    const int length = static_cast<std::int16_t>(header >> 16);
    if ((header & 0xFFFF) != static_cast<std::uint32_t>(Header(0, kXy, kInt32)) || length < 4 ||
        at + static_cast<std::size_t>(length) > r_.data.size()) {
      return false;
    }
    r_.position = at + 4;
    SetPoints({length, kXy, kInt32});
    return true;
  }

  void HandleRecord(const RecordHeader& h) {
    switch (h.recordType) {
      case kBoundary: case kPath: case kSref: case kAref:
        StartElement(h.recordType);
        SkipRest(r_, h, 0);
        break;
      case kEndEl:
        SkipRest(r_, h, 0);
        EndElement();
        break;
      case kLayer:
        SetLayer(stream::ReadInt16(r_));
        SkipRest(r_, h, 2);
        break;
      case kDatatype: {
        LayerState l;
        AcceptDatatype(stream::ReadInt16(r_), settings_.selections, l);
        set_.datatypeRejected = l.datatypeRejected;
        SkipRest(r_, h, 2);
        break;
      }
      case kPathType: {
        const int pathType = stream::ReadInt16(r_);
        set_.pathSign = pathType == 2 ? -1 : 1;
        set_.pathType = pathType;
        SkipRest(r_, h, 2);
        break;
      }
      case kColRow:
        set_.columns = stream::ReadInt16(r_);
        set_.rows = stream::ReadInt16(r_);
        SkipRest(r_, h, 4);
        break;
      case kWidth:
        SetWidth(stream::ReadInt32(r_));
        SkipRest(r_, h, 4);
        break;
      case kStrans:
        set_.placement = (static_cast<std::uint16_t>(stream::ReadInt16(r_)) & 0x8000) ? 4 : 0;
        SkipRest(r_, h, 2);
        break;
      case kAngle:
        SetAngle(stream::ReadReal8(r_));
        SkipRest(r_, h, 8);
        break;
      case kXy:
        SetPoints(h);
        break;
      case kSname:
        set_.refName = stream::ReadText(r_, h.length);
        break;
      default:  // HEADER and LIBNAME, checked: nothing to do here
        stream::SkipPayload(r_, h.length);
        break;
    }
  }

  // TEXT and NODE are counted, MAG, BGNEXTN and ENDEXTN read; the payload
  // is consumed whatever it is. A BOX element is a rectangle other tools
  // draw as one, so it is taken as a boundary, its BOXTYPE as the datatype;
  // both are read as leniently as before, when the element was skipped.
  void HandleUnheldRecord(const RecordHeader& h) {
    int consumed = 0;
    switch (h.recordType) {
      case kText: ++result_.unheld[kUnheldTexts]; break;
      case kNode: ++result_.unheld[kUnheldNodes]; break;
      case kBox: StartElement(kBoundary); break;
      case kBoxType:
        if (h.dataType == kInt16 && Payload(h) >= 2) {
          LayerState l;
          AcceptDatatype(stream::ReadInt16(r_), settings_.selections, l);
          set_.datatypeRejected = l.datatypeRejected;
          consumed = 2;
        }
        break;
      case kMag:
        // A MAG the reader cannot take as a value is skipped, as before.
        if (h.dataType == kReal8 && Payload(h) >= 8) {
          const double mag = stream::ReadReal8(r_);
          consumed = 8;
          set_.magnification = !(mag == 1);
        }
        break;
      case kBgnExtn:
      case kEndExtn:
        if (h.dataType == kInt32 && Payload(h) >= 4) {
          const std::int32_t extension = stream::ReadInt32(r_);
          consumed = 4;
          (h.recordType == kBgnExtn ? set_.beginExtension : set_.endExtension) = extension;
        }
        break;
      default: break;
    }
    SkipRest(r_, h, consumed);
  }

  void StartElement(int type) {
    switch (type) {
      case kBoundary:
        set_.elementKind = 1;
        set_.isPath = false;
        break;
      case kPath:
        set_.elementKind = 1;
        set_.isPath = true;
        set_.pathSign = 1;
        break;
      case kSref:
      case kAref:
        set_.elementKind = type == kSref ? 2 : 3;
        set_.placement = 0;
        break;
      default: break;
    }
    set_.angle = false;
    set_.magnification = false;
    set_.pathType = 0;
    set_.beginExtension = 0;
    set_.endExtension = 0;
  }

  void SetLayer(int calmaLayer) {
    LayerState l;
    int from = 0;
    const bool changed = AcceptLayer(calmaLayer, settings_.selections, l, from);
    set_.layerRejected = l.layerRejected;
    // A layer not accepted leaves the layer of the elements before.
    if (!l.layerRejected) set_.dravLayer = l.dravLayer;
    if (changed) Say(LayerChangedMessage(from));
  }

  void SetWidth(std::int32_t width) {
    const int w = std::abs(static_cast<int>(ToDravChecked(width, settings_.calmaPerDrav, pending_)));
    // -32768 has no positive counterpart in 16 bits.
    if (w > 32767) ++pending_.limited;
    set_.pathWidth = static_cast<std::int16_t>(std::min(w, 32767));
  }

  void SetAngle(double angle) {
    // Quarter turns are what an orientation code holds; NaN is none.
    set_.angle = !(std::fmod(angle, 90.0) == 0);
    // The angle adds to the placement the element started with; a whole
    // turn more or less turns the same way (450 is 90, -450 is 270).
    int placement = PlacementCode();
    angle = std::fmod(angle, 360.0);
    if (angle < 0) angle += 360;
    if (angle == 90) placement += 1;
    if (angle == 180) placement += 2;
    if (angle == 270) placement += 3;
    // Two ANGLE records in one element must not give a code above 7.
    set_.placement = placement & 7;
  }

  // An XY record: its first points (at most kMaxPoints are kept), and what
  // was not kept said.
  void SetPoints(const RecordHeader& h) {
    if (!set_.points) set_.points.emplace();
    std::vector<Point>& points = *set_.points;
    const double cpd = settings_.calmaPerDrav;
    long long limited = 0, rounded = 0;
    int whole = 0;
    const std::size_t payload = static_cast<std::size_t>(Payload(h));
    if (!r_.vaxFilter && r_.position + payload <= r_.data.size()) {
      // Nearly always: the points straight from the file's bytes.
      whole = static_cast<int>(payload / 8);
      const auto n = static_cast<std::size_t>(std::min(whole, kMaxPoints));
      points.resize(n);
      PointsToDrav(reinterpret_cast<const unsigned char*>(r_.data.data() + r_.position), n, cpd, points.data(),
                   limited, rounded);
      r_.position += payload;
    } else {
      std::int32_t xs[kMaxPoints], ys[kMaxPoints];
      whole = stream::ReadXy(r_, h.length, kMaxPoints, xs, ys);
      const auto n = static_cast<std::size_t>(std::clamp(whole, 0, kMaxPoints));
      points.resize(n);
      for (std::size_t i = 0; i < n; ++i)
        points[i] = {ToDravCounting(xs[i], cpd, limited, rounded), ToDravCounting(ys[i], cpd, limited, rounded)};
    }
    pending_.limited += limited;
    pending_.rounded += rounded;
    if (whole > kMaxPoints) SayWithReport(TooManyPointsMessage(entry_.structName, kMaxPoints));
    if (Payload(h) % 8 != 0) SayWithReport(PartPointMessage(entry_.structName));
  }

  // Counts one element of a kind against its limit. False when nothing is
  // to be written: the limit was reached before, or by this element (which
  // then gives the warning, made only then, not for every element).
  bool CountElement(CountKind kind, console::Message (*warning)()) {
    int& count = counts_[kind];
    if (count >= kLimits[kind]) return false;
    ++count;
    if (count == kLimits[kind]) {
      Say(warning(), std::string(LimitReportText(kind)));
      return false;
    }
    return true;
  }

  void ElementWritten() {
    written_ = counts_;
    changed_ = true;
  }

  void Widen(int xmin, int ymin, int xmax, int ymax) {
    auto clamp16 = [](int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); };
    if (!extentSet_) {
      extent_ = {clamp16(xmin), clamp16(ymin), clamp16(xmax), clamp16(ymax)};
      extentSet_ = true;
      return;
    }
    extent_[0] = std::min(extent_[0], clamp16(xmin));
    extent_[1] = std::min(extent_[1], clamp16(ymin));
    extent_[2] = std::max(extent_[2], clamp16(xmax));
    extent_[3] = std::max(extent_[3], clamp16(ymax));
  }

  void WriteBox(const std::vector<Point>& p) {
    if (!CountElement(kBoxes, BoxLimitMessage)) return;
    const std::int16_t left = std::min(p[0].x, p[2].x), bottom = std::min(p[0].y, p[2].y);
    const std::int16_t right = std::max(p[0].x, p[2].x), top = std::max(p[0].y, p[2].y);
    writer_.Box(DravLayer(), left, bottom, right, top);
    Widen(left, bottom, right, top);
    ElementWritten();
  }

  void WritePolygonOrPath(const std::vector<Point>& points) {
    if (counts_[kVertices] >= kLimits[kVertices] || counts_[kPaths] >= kLimits[kPaths]) return;
    if (!CountElement(kPaths, PathLimitMessage)) return;
    const auto width = static_cast<std::int16_t>(
        IsPath() ? Use(set_.pathWidth, in_.element.pathWidth) * Use(set_.pathSign, in_.element.pathSign) : 0);
    const std::vector<Point>* kept = &points;
    const int n = static_cast<int>(points.size());
    if (counts_[kVertices] + n < kLimits[kVertices]) {
      // Nearly always: every point is kept and the limit stays out of reach.
      counts_[kVertices] += n;
    } else {
      pathPoints_.clear();
      for (const Point& pt : points) {
        if (++counts_[kVertices] == kLimits[kVertices]) {
          Say(VertexLimitMessage(), std::string(LimitReportText(kVertices)));
          break;
        }
        pathPoints_.push_back(pt);
      }
      kept = &pathPoints_;
    }
    writer_.Path(DravLayer(), width, *kept);
    if (!kept->empty()) {
      // The extent of the points, then widened once: the same as widening by
      // each point, since the limit to 16 bits keeps the order.
      int xmin = 32767, ymin = 32767, xmax = -32768, ymax = -32768;
      for (const Point& pt : *kept) {
        xmin = std::min<int>(xmin, pt.x);
        ymin = std::min<int>(ymin, pt.y);
        xmax = std::max<int>(xmax, pt.x);
        ymax = std::max<int>(ymax, pt.y);
      }
      // Half the width, halves to even; a whole half (every polygon's 0) needs no rounding.
      const int whole = std::abs(static_cast<int>(width));
      const int half = whole % 2 == 0 ? whole / 2 : static_cast<int>(platform::RoundHalfEven(whole / 2.0));
      Widen(xmin - half, ymin - half, xmax + half, ymax + half);
    }
    ElementWritten();
  }

  void WriteReference(Point at) {
    if (!CountElement(kPlacements, CellLimitMessage)) return;
    const std::string& refName = RefName();
    const int k = FindStructure(settings_.table, refName);
    result_.lastLookedUp = refName;
    if (k == 0 || (!settings_.table[k].inStream && !settings_.table[k].pxfPresent)) {
      // The file placing it is written, but the set is incomplete: the run
      // fails, as a later import of it would.
      result_.cellsMissing = true;
      SayWithReport(CellMissingMessage(refName));
    }
    writer_.Reference(k == 0 ? refName : settings_.table[k].dosName, PlacementCode(), at.x, at.y, 0);
    ElementWritten();
  }

  void WriteArray() {
    const std::vector<Point>& p = Points();
    const Point p1 = PointOr(p, 0), p2 = PointOr(p, 1), p3 = PointOr(p, 2);
    const int c = Use(set_.columns, in_.element.columns), r = Use(set_.rows, in_.element.rows);
    const std::int16_t cx = Step(p1.x, p2.x, c), cy = Step(p1.y, p2.y, c);
    const std::int16_t rx = Step(p1.x, p3.x, r), ry = Step(p1.y, p3.y, r);
    bool outside = false;
    for (int a = 0; a < c; ++a) {
      for (int i = 0; i < r; ++i) {
        // Members past the placement limit change nothing, so a huge array
        // ends as soon as the limit is reached.
        if (counts_[kPlacements] >= kLimits[kPlacements]) return;
        const int x = p1.x + a * cx + i * rx, y = p1.y + a * cy + i * ry;
        if (x < -32768 || x > 32767 || y < -32768 || y > 32767) {
          // A member beyond the 16-bit range is counted but not placed at a
          // wrong position; one message for the array.
          if (!CountElement(kPlacements, CellLimitMessage)) continue;
          if (!outside) SayWithReport(ArrayOutsideMessage(entry_.structName));
          outside = true;
          continue;
        }
        WriteReference({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
      }
    }
  }

  // What the element loses that a drawing cannot hold, counted before it is
  // written; what the layer and datatype selections drop is the operator's
  // choice.
  void CountUnheld(int kind) {
    switch (kind) {
      case 1:
        if (ElementRejected()) return;
        if (Points().size() == 1) {
          ++result_.unheld[kUnheldOnePoint];
        } else if (IsPath() && !EndsHeld(Use(set_.pathType, in_.element.unheld.pathType),
                                          Use(set_.beginExtension, in_.element.unheld.beginExtension),
                                          Use(set_.endExtension, in_.element.unheld.endExtension))) {
          ++result_.unheld[kUnheldPathEnds];
        }
        break;
      case 2:
      case 3:
        if (Use(set_.angle, in_.element.unheld.angle)) ++result_.unheld[kUnheldAngle];
        if (Use(set_.magnification, in_.element.unheld.magnification)) ++result_.unheld[kUnheldMagnification];
        break;
      default: break;
    }
  }

  void EndElement() {
    const int kind = Kind();
    CountUnheld(kind);
    // What an element not written at all held (a layer or datatype not
    // accepted, one point) changed nothing in the drawing.
    bool notWritten = kind == 0;
    switch (kind) {
      case 1: {
        const std::vector<Point>& points = Points();
        notWritten = ElementRejected() || points.size() == 1;
        if (notWritten) break;
        if (!IsPath() && IsRectangle(points)) {
          WriteBox(points);
        } else {
          WritePolygonOrPath(points);
        }
        break;
      }
      case 2: WriteReference(PointOr(Points(), 0)); break;
      case 3: WriteArray(); break;
      default: break;
    }
    if (!notWritten) values_.Add(pending_);
    pending_ = ValueChecks{};
    set_.elementKind = 0;
    set_.isPath = false;
  }

  // At ENDSTR: the warnings of the structure as a whole, then its header.
  StructureResult Finish() {
    if (values_.limited > 0) SayWithReport(ValuesLimitedMessage(entry_.structName, values_.limited));
    for (int k = 0; k < kUnheldTexts; ++k) {
      const long n = result_.unheld[static_cast<std::size_t>(k)];
      if (n != 0) SayWithReport(UnheldMessage(k, entry_.structName, n));
    }
    if (extentSet_) result_.extent = extent_;
    result_.values = values_;
    pxfformat::PxfHeader h;
    h.name = entry_.dosName;
    h.drawingVersion = std::string(console::kVersion);
    h.converterVersion = std::string(console::kVersion);
    h.unitsPerPhysical = settings_.unitsPerPhysical;
    h.unitName = "um";
    h.date = platform::DateText();
    h.time = platform::TimeText();
    h.rank = RankBits(entry_.rank);
    for (int i = 0; i < 4; ++i) h.outline[i] = result_.extent[static_cast<std::size_t>(i)];
    h.boxes = counts_[kBoxes];
    h.paths = counts_[kPaths];
    h.vertices = counts_[kVertices];
    h.references = counts_[kPlacements];
    writer_.Header(h);
    return Ended(StructureEnding::kEnded);
  }

  stream::StreamReader& r_;
  const ConversionSettings& settings_;
  const StructureEntry& entry_;
  const Carry& in_;
  Sink& sink_;
  PxfFileText& writer_;
  StructureResult result_;
  CarryUpdate set_;
  std::array<int, 4> counts_ = {0, 0, 0, 0};
  std::array<int, 4> written_ = {0, 0, 0, 0};  // the counts when an element was last written
  bool changed_ = false;                        // written since the counter panel was drawn
  std::optional<CounterView> drawn_;            // the counter panel as last drawn
  unsigned records_ = 0;
  bool extentSet_ = false;
  std::array<std::int16_t, 4> extent_ = {0, 0, 0, 0};
  ValueChecks values_;   // of the elements written
  ValueChecks pending_;  // of the element being read: counted when it is written
  std::vector<Point> pathPoints_;  // the points kept of a path that reached the vertex limit
};

}  // namespace

std::int16_t ToDrav(double streamValue, double calmaPerDrav) { return Limited(streamValue / calmaPerDrav); }

#ifdef DRAV_POINTS_AVX2
namespace {

// Two points at a time, where the processor has AVX2: the four values go
// side by side through one division, limit and rounding, each exactly as
// ToDravCounting makes it (the same IEEE division, comparisons and sums).
// Returns how many points it converted: all but an odd last one.
[[gnu::target("avx2")]] std::size_t PointPairsToDrav(const unsigned char* bytes, std::size_t n, double calmaPerDrav,
                                                     Point* out, long long& limited, long long& rounded) {
  const __m256d scale = _mm256_set1_pd(calmaPerDrav);
  const __m256d low = _mm256_set1_pd(-32768.0), high = _mm256_set1_pd(32767.0);
  const __m256d rounder = _mm256_set1_pd(6755399441055744.0);
  const __m256d hair = _mm256_set1_pd(1e-6);
  const __m256d sign = _mm256_set1_pd(-0.0);
  // Each big-endian 32-bit value's bytes turned round in place.
  const __m128i turn = _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
  __m256i outside = _mm256_setzero_si256(), inexact = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2, bytes += 16) {
    const __m128i xy = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), turn);
    const __m256d v = _mm256_div_pd(_mm256_cvtepi32_pd(xy), scale);
    outside = _mm256_sub_epi64(outside, _mm256_castpd_si256(_mm256_or_pd(_mm256_cmp_pd(v, low, _CMP_LT_OQ),
                                                                         _mm256_cmp_pd(v, high, _CMP_GT_OQ))));
    const __m256d c = _mm256_min_pd(_mm256_max_pd(v, low), high);
    const __m256d r = _mm256_sub_pd(_mm256_add_pd(c, rounder), rounder);
    inexact = _mm256_sub_epi64(
        inexact, _mm256_castpd_si256(_mm256_cmp_pd(_mm256_andnot_pd(sign, _mm256_sub_pd(c, r)), hair, _CMP_GT_OQ)));
    const __m128i whole = _mm256_cvttpd_epi32(r);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(whole, whole));
  }
  alignas(32) long long counts[2][4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(counts[0]), outside);
  _mm256_store_si256(reinterpret_cast<__m256i*>(counts[1]), inexact);
  limited += counts[0][0] + counts[0][1] + counts[0][2] + counts[0][3];
  rounded += counts[1][0] + counts[1][1] + counts[1][2] + counts[1][3];
  return i;
}

const bool kHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

}  // namespace
#endif

// The inner loop of the conversion: with SSE2 the x and y of a point go
// side by side through one division, limit and rounding; with AVX2 two
// points do.
void PointsToDrav(const unsigned char* bytes, std::size_t n, double calmaPerDrav, Point* out, long long& limited,
                  long long& rounded) {
#ifdef DRAV_POINTS_AVX2
  if (kHasAvx2 && n >= 2) {
    const std::size_t done = PointPairsToDrav(bytes, n, calmaPerDrav, out, limited, rounded);
    bytes += 8 * done;
    out += done;
    n -= done;
  }
#endif
#ifdef __SSE2__
  const __m128d scale = _mm_set1_pd(calmaPerDrav);
  const __m128d low = _mm_set1_pd(-32768.0), high = _mm_set1_pd(32767.0);
  const __m128d rounder = _mm_set1_pd(6755399441055744.0);  // as in ToDravCounting
  const __m128d hair = _mm_set1_pd(1e-6);
  const __m128d sign = _mm_set1_pd(-0.0);
  __m128i outside = _mm_setzero_si128(), inexact = _mm_setzero_si128();
  for (std::size_t i = 0; i < n; ++i, bytes += 8) {
    std::uint64_t pair;
    std::memcpy(&pair, bytes, 8);
    // y in the low half, x in the high one; the shuffle puts x first.
    const std::uint64_t swapped = __builtin_bswap64(pair);
    const __m128i xy = _mm_shuffle_epi32(_mm_cvtsi64_si128(static_cast<long long>(swapped)), 0x01);
    const __m128d v = _mm_div_pd(_mm_cvtepi32_pd(xy), scale);
    // The quotient of a 32-bit value and a finite scale above 0 is never
    // NaN, so the limit is the plain max and min.
    outside = _mm_sub_epi64(outside, _mm_castpd_si128(_mm_or_pd(_mm_cmplt_pd(v, low), _mm_cmpgt_pd(v, high))));
    const __m128d c = _mm_min_pd(_mm_max_pd(v, low), high);
    const __m128d r = _mm_sub_pd(_mm_add_pd(c, rounder), rounder);
    inexact = _mm_sub_epi64(inexact, _mm_castpd_si128(_mm_cmpgt_pd(_mm_andnot_pd(sign, _mm_sub_pd(c, r)), hair)));
    const __m128i whole = _mm_cvttpd_epi32(r);
    const auto packed = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packs_epi32(whole, whole)));
    out[i] = {static_cast<std::int16_t>(packed & 0xFFFF), static_cast<std::int16_t>(packed >> 16)};
  }
  alignas(16) long long counts[2][2];
  _mm_store_si128(reinterpret_cast<__m128i*>(counts[0]), outside);
  _mm_store_si128(reinterpret_cast<__m128i*>(counts[1]), inexact);
  limited += counts[0][0] + counts[0][1];
  rounded += counts[1][0] + counts[1][1];
#else
  auto word = [](const unsigned char* b) {
    return static_cast<std::int32_t>((std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                                     (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]});
  };
  for (std::size_t i = 0; i < n; ++i, bytes += 8)
    out[i] = {ToDravCounting(word(bytes), calmaPerDrav, limited, rounded),
              ToDravCounting(word(bytes + 4), calmaPerDrav, limited, rounded)};
#endif
}

template <class Sink>
StructureResult ConvertStructure(stream::StreamReader& r, const ConversionSettings& settings, int entry,
                                 const Carry& carry, Sink& sink, PxfFileText& text) {
  return StructureConverter<Sink>(r, settings, entry, carry, sink, text).Run();
}

template StructureResult ConvertStructure<KeepNotices>(stream::StreamReader&, const ConversionSettings&, int,
                                                       const Carry&, KeepNotices&, PxfFileText&);
template StructureResult ConvertStructure<ShowNotices>(stream::StreamReader&, const ConversionSettings&, int,
                                                       const Carry&, ShowNotices&, PxfFileText&);

ConversionSettings SettingsOf(const StrminRun& run) {
  return {run.selections, run.table, run.reading.calmaPerDrav, UnitsSingle(run)};
}

void ApplyCarry(CarryUpdate&& u, Carry& c) {
  ElementState& e = c.element;
  if (u.elementKind) e.elementKind = *u.elementKind;
  if (u.isPath) e.isPath = *u.isPath;
  if (u.pathSign) e.pathSign = *u.pathSign;
  if (u.pathWidth) e.pathWidth = *u.pathWidth;
  if (u.placement) e.placement = *u.placement;
  if (u.points) e.points = std::move(*u.points);
  if (u.refName) e.refName = std::move(*u.refName);
  if (u.columns) e.columns = *u.columns;
  if (u.rows) e.rows = *u.rows;
  if (u.angle) e.unheld.angle = *u.angle;
  if (u.magnification) e.unheld.magnification = *u.magnification;
  if (u.pathType) e.unheld.pathType = *u.pathType;
  if (u.beginExtension) e.unheld.beginExtension = *u.beginExtension;
  if (u.endExtension) e.unheld.endExtension = *u.endExtension;
  if (u.layerRejected) c.layer.layerRejected = *u.layerRejected;
  if (u.datatypeRejected) c.layer.datatypeRejected = *u.datatypeRejected;
  if (u.dravLayer) c.layer.dravLayer = *u.dravLayer;
}

}  // namespace strmin
