/*
 * Reads PXF text into a header and into the tables of one cell. ReadPxfHeader finds the header
 * marker and takes the fields in their fixed order. ReadPxfRecords walks the lines and, at each
 * record marker, lets RecordReader take that record's items from the same ItemReader, so each
 * method must start right after its marker. Counters, full lines and refusals gather in `out`, and
 * the first full table or refusal ends the walk. The header's counts serve only the wording of
 * full lines; the limits come from the tables.
 */
#include "pxf/pxf_reader.h"

#include <cmath>

#include "platform/number_form.h"
#include "platform/text_items.h"
#include "pxf/messages.h"

namespace pxf {

namespace {

// Small enough to be exact in a double and to fit an int64 with ample room, so adding a clamped
// count to a counter cannot overflow.
constexpr double kFarOutside = 1e15;

// Moves the reader just past the next line that is exactly `marker`.
bool SkipToMarker(platform::ItemReader& r, std::string_view marker) {
  // A match has already been consumed, so the caller's next read gives the record's first item.
  // After a failed search the reader stands at the end of the text.
  while (!r.AtEnd()) {
    if (r.NextLine() == marker) return true;
  }
  return false;
}

}  // namespace

// The range is tested after rounding: 32767.4 becomes 32767 and passes, 32767.6 becomes 32768 and
// is refused. NaN must be caught first, since it would pass both comparisons and reach the cast.
// On false, `word` is unchanged.
bool ToWord(double value, std::int16_t& word) {
  if (!std::isfinite(value)) return false;
  const double rounded = platform::RoundHalfEven(value);
  if (rounded < -32768.0 || rounded > 32767.0) return false;
  word = static_cast<std::int16_t>(rounded);
  return true;
}

// Clamps instead of failing, so the cast is always defined. Anything not finite, negative infinity
// included, becomes the large positive value.
std::int64_t ToWide(double value) {
  if (!std::isfinite(value)) return static_cast<std::int64_t>(kFarOutside);
  const double rounded = platform::RoundHalfEven(value);
  if (rounded > kFarOutside) return static_cast<std::int64_t>(kFarOutside);
  if (rounded < -kFarOutside) return -static_cast<std::int64_t>(kFarOutside);
  return static_cast<std::int64_t>(rounded);
}

std::optional<PxfHeader> ReadPxfHeader(std::string_view text) {
  platform::ItemReader r(text);
  if (!SkipToMarker(r, kHeaderMarker)) return std::nullopt;
  PxfHeader h;
  // The first three fields are whole lines and the rest are single items. Each read moves the
  // reader on, so changing the order would shift every later field.
  h.name = r.NextLine();
  h.drawingVersion = r.NextLine();
  h.converterVersion = r.NextLine();
  h.unitsPerPhysical = static_cast<float>(r.NextNumber());
  h.unitName = r.NextText();
  h.date = r.NextText();
  h.time = r.NextText();
  h.rank = ToWide(r.NextNumber());
  for (std::int64_t& v : h.outline) v = ToWide(r.NextNumber());
  h.boxes = ToWide(r.NextNumber());
  h.paths = ToWide(r.NextNumber());
  h.vertices = ToWide(r.NextNumber());
  h.references = ToWide(r.NextNumber());
  return h;
}

std::int64_t HeaderCount(const PxfHeader& h, int kind) {
  switch (kind) {
    case kRefKind: return h.references;
    case kBoxKind: return h.boxes;
    case kPathKind: return h.paths;
    default: return h.vertices;
  }
}

namespace {

// Works on one cell for the length of one ReadPxfRecords call. The members are filled by position
// there, so their order must match that list.
struct RecordReader {
  platform::ItemReader& r;
  const PxfHeader& header;
  std::string_view cellName;
  const celldb::Catalogue& cat;
  celldb::CellTables& t;
  int level;
  CellRecords& out;
  const std::function<void()>& onLayerError;

  bool Stopped() const { return out.cellError || !out.refusal.empty(); }

  // The counter has not been raised for the record that found no room: with a limit of 2, the
  // third box reports I= 2.
  void Full(int kind) {
    out.fullLines[kind] = FullLineText(kKindLetters[kind], HeaderCount(header, kind), out.counters[kind]);
    out.cellError = true;
  }

  // Takes one item whether or not it fits. A false result has already set the refusal, so the ||
  // chains in the callers stop at the first bad value and just return.
  bool Word(std::int16_t& w) {
    if (ToWord(r.NextNumber(), w)) return true;
    out.refusal = OutOfRangeText(cellName);
    return false;
  }

  void Layer(std::int16_t layerWord, std::int16_t& maskHigh, std::int16_t& maskLow, std::string_view kind) {
    // A zero word 0 would read back as the end of its list.
    if (layerWord == 0) {
      out.refusal = LayerZeroText(kind, cellName);
      return;
    }
    const celldb::LayerMasks m = celldb::MasksForLayer(layerWord);
    maskHigh = m.maskHigh;
    maskLow = m.maskLow;
    // A layer above 32 is only reported and the record is kept. The callback may be empty, and
    // calling an empty std::function would throw.
    if (layerWord > 32 && onLayerError) onLayerError();
  }

  void Reference() {
    auto& list = t.refLists[static_cast<std::size_t>(level)];
    if (out.counters[kRefKind] >= t.limits.cell) return Full(kRefKind);
    // Records are numbered from 1 and entry 0 is not filled, so a table needs one entry more than
    // its limit.
    const int n = static_cast<int>(++out.counters[kRefKind]);
    const std::string placed = r.NextText();
    const int index = cat.FindCell(placed);
    celldb::CellRefRecord& ref = list.refs[static_cast<std::size_t>(n)];
    std::int16_t value = 0;
    if (!Word(value) || !Word(ref.dx) || !Word(ref.dy) || !Word(ref.reserved)) return;
    // Index 0 would end the .CEL list; an orientation value beyond 4 bits
    // would spill into the bits that must stay 0.
    if (index == 0 || value < 0 || value > 15) {
      out.refusal = BadReferenceText(placed, cellName);
      return;
    }
    // The orientation value sits above the low 9 bits: value 3 and index 5 give 3 * 512 + 5 =
    // 1541. With value 15 and an index up to 511 the word is at most 8191, so its top three bits
    // stay 0.
    ref.refWord = static_cast<std::int16_t>(value * 512 + index);
    list.count = n;
  }

  void Box() {
    if (out.counters[kBoxKind] >= t.limits.box) return Full(kBoxKind);
    const int n = static_cast<int>(++out.counters[kBoxKind]);
    celldb::BoxRecord& b = t.boxes[static_cast<std::size_t>(n)];
    if (!Word(b.layerWord) || !Word(b.x1) || !Word(b.y1) || !Word(b.x2) || !Word(b.y2)) return;
    Layer(b.layerWord, b.maskHigh, b.maskLow, "Box");
    t.nBoxes = n;
  }

  void Path() {
    if (out.counters[kPathKind] >= t.limits.path) return Full(kPathKind);
    const int n = static_cast<int>(++out.counters[kPathKind]);
    celldb::PathRecord& p = t.paths[static_cast<std::size_t>(n)];
    if (!Word(p.layerWord) || !Word(p.width)) return;
    const std::int64_t count = ToWide(r.NextNumber());
    if (count < 0) {
      out.refusal = OutOfRangeText(cellName);
      return;
    }
    Layer(p.layerWord, p.maskHigh, p.maskLow, "Path");
    // Layer returns nothing, so a refused layer shows only here.
    if (Stopped()) return;
    std::int64_t& vertices = out.counters[kVertexKind];
    // With a limit of 100 and 95 vertices stored, a path of 5 still fits and one of 6 does not.
    // The path counter is then taken back, as no part of that path is kept.
    if (vertices + count > t.limits.vtx) {
      --out.counters[kPathKind];
      return Full(kVertexKind);
    }
    // An empty path points at no vertex rather than at the next path's first.
    p.firstVertex = static_cast<std::int16_t>(count > 0 ? vertices + 1 : 0);
    for (std::int64_t k = 1; k <= count; ++k) {
      // With 4 vertices stored and a count of 3, the path fills entries 5, 6 and 7, whose next
      // fields are 6, 7 and 0; the 0 ends the chain.
      const auto index = static_cast<std::size_t>(vertices + k);
      celldb::VertexRecord& v = t.vertices[index];
      if (!Word(v.x) || !Word(v.y)) return;
      v.pathNo = static_cast<std::int16_t>(n);
      v.next = static_cast<std::int16_t>(k == count ? 0 : index + 1);
    }
    // The totals move only after the whole chain has been read, so a bad coordinate leaves the
    // half-read path out of nPaths and nVertices.
    vertices += count;
    t.nVertices = static_cast<int>(vertices);
    t.nPaths = n;
  }
};

}  // namespace

// `out` is not cleared here, so pass a fresh one: counters would go on from their old values, and
// an earlier refusal would stop the walk before its first line.
void ReadPxfRecords(std::string_view text, const PxfHeader& header, std::string_view cellName,
                    const celldb::Catalogue& cat, celldb::CellTables& t, int level, CellRecords& out,
                    const std::function<void()>& onLayerError) {
  t.nBoxes = t.nPaths = t.nVertices = 0;
  t.loadedCell = 0;
  t.refLists[static_cast<std::size_t>(level)].count = 0;
  platform::ItemReader r(text);
  RecordReader reader{r, header, cellName, cat, t, level, out, onLayerError};
  while (!r.AtEnd() && !reader.Stopped()) {
    const std::string line = r.NextLine();
    if (line == kReferenceMarker) {
      reader.Reference();
    } else if (line == kBoxMarker) {
      reader.Box();
    } else if (line == kPathMarker) {
      reader.Path();
    }
  }
}

// Names come in file order, repeats included, and are not looked up in a catalogue. The limit is
// tested first, so a limit of 0 reads nothing.
std::vector<std::string> CollectReferenceNames(std::string_view text, int limit) {
  std::vector<std::string> names;
  platform::ItemReader r(text);
  while (static_cast<int>(names.size()) < limit && SkipToMarker(r, kReferenceMarker)) {
    names.push_back(r.NextText());
  }
  return names;
}

}  // namespace pxf
