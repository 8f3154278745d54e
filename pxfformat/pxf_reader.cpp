/*
 * Turns PXF text into a header value or into the cell tables. Header and records are read by
 * separate passes from the top of the text, so neither depends on where the other stands. A record
 * pass empties the tables, looks line by line for a marker and hands the items behind it to a
 * RecordReader, whose stop reason ends the loop. With a catalogue, references get their cell index
 * at once; without one, their names are collected and PlaceReferences adds the indices afterwards.
 */
#include "pxfformat/pxf_reader.h"

#include <algorithm>

#include "platform/number_form.h"
#include "platform/text_items.h"

namespace pxfformat {

namespace {

// Moves the reader just past the next line that is exactly `marker`.
bool SkipToMarker(platform::ItemReader& r, std::string_view marker) {
  while (!r.AtEnd()) {
    if (r.NextLineView() == marker) return true;
  }
  return false;
}

}  // namespace

std::optional<PxfHeader> ReadPxfHeader(std::string_view text) {
  platform::ItemReader r(text);
  if (!SkipToMarker(r, kHeaderMarker)) return std::nullopt;
  PxfHeader h;
  h.name = r.NextLine();
  h.drawingVersion = r.NextLine();
  h.converterVersion = r.NextLine();
  h.unitsPerPhysical = static_cast<float>(r.NextNumber());
  h.unitName = r.NextText();
  h.date = r.NextText();
  h.time = r.NextText();
  h.rank = platform::ToWide(r.NextNumber());
  for (std::int64_t& v : h.outline) v = platform::ToWide(r.NextNumber());
  // The line gives references last, while RecordKind puts them first. The counts are kept as
  // stated and not compared with the records.
  h.boxes = platform::ToWide(r.NextNumber());
  h.paths = platform::ToWide(r.NextNumber());
  h.vertices = platform::ToWide(r.NextNumber());
  h.references = platform::ToWide(r.NextNumber());
  return h;
}

std::int64_t HeaderCount(const PxfHeader& h, RecordKind kind) {
  switch (kind) {
    case kRefKind: return h.references;
    case kBoxKind: return h.boxes;
    case kPathKind: return h.paths;
    default: return h.vertices;
  }
}

namespace {

// Each counter goes up when a record is begun, the matching table count only when it is complete.
// A refused record is therefore included in `counters` but lies beyond the count in the tables.
// Slots are numbered from 1.
struct RecordReader {
  platform::ItemReader& r;
  const celldb::Catalogue* cat;  // none: names kept in `placedNames`, found later
  celldb::CellTables& t;
  int level;
  CellRecords& out;
  const std::function<void()>& onHighLayer;
  // Must be set whenever `cat` is null, since Reference then stores the name through it.
  std::vector<std::string>* placedNames = nullptr;

  bool Stopped() const { return out.stop != RecordStop::kNone; }

  void Stop(RecordStop why, RecordKind kind = kRefKind) {
    out.stop = why;
    out.stopKind = kind;
  }

  void Full(RecordKind kind) { Stop(RecordStop::kTableFull, kind); }

  bool Word(std::int16_t& w) {
    // Whole numbers, nearly all of a file, need no floating point.
    std::int64_t whole = 0;
    // Falling through to NextNumber relies on a failed NextWhole leaving the item unread. A whole
    // number outside 16 bits goes straight to Stop, as reading again would take the next item.
    if (r.NextWhole(whole)) {
      if (whole >= -32768 && whole <= 32767) {
        w = static_cast<std::int16_t>(whole);
        return true;
      }
    } else if (platform::ToWord(r.NextNumber(), w)) {
      return true;
    }
    Stop(RecordStop::kOutOfRange);
    return false;
  }

  // Words for the fields `to` in order: a run of short whole numbers in one
  // loop, the rest (and anything unusual) one by one through Word.
  static constexpr int kMaxRun = 16;
  // `n` may be at most kMaxRun, the size of `values`. Fields ahead of a bad value are already
  // overwritten when this returns false, so callers raise their table counts only after it
  // succeeds.
  bool Words(std::int16_t* const* to, int n) {
    std::int32_t values[kMaxRun];
    const int fast = r.NextShortWholes(values, n);
    for (int k = 0; k < fast; ++k) {
      // Checked before the cast, which would turn 40000 into -25536.
      if (values[k] < -32768 || values[k] > 32767) {
        Stop(RecordStop::kOutOfRange);
        return false;
      }
      *to[k] = static_cast<std::int16_t>(values[k]);
    }
    for (int k = fast; k < n; ++k) {
      if (!Word(*to[k])) return false;
    }
    return true;
  }

  void Layer(std::int16_t layerWord, std::int16_t& maskHigh, std::int16_t& maskLow, RecordKind kind) {
    // A zero word 0 would read back as the end of its list.
    if (layerWord == 0) {
      Stop(RecordStop::kLayerZero, kind);
      return;
    }
    const celldb::LayerMasks m = celldb::MasksForLayer(layerWord);
    maskHigh = m.maskHigh;
    maskLow = m.maskLow;
    // A negative word passes both tests: the callback runs first, then the record is refused.
    if ((layerWord > 32 || layerWord < 0) && onHighLayer) onHighLayer();
    // A negative word is no layer at all: it would come back as another one.
    if (layerWord < 0) Stop(RecordStop::kOutOfRange, kind);
  }

  void Reference() {
    auto& list = t.refLists[level];
    // Tested before the counter is raised, so a full table reports exactly the number of records
    // it holds.
    if (out.counters[kRefKind] >= t.limits.cell) return Full(kRefKind);
    const int n = static_cast<int>(++out.counters[kRefKind]);
    std::string placed = r.NextText();
    const int index = cat != nullptr ? cat->FindCell(placed) : 0;
    celldb::CellRefRecord& ref = list.refs[n];
    std::int16_t value = 0;
    // All four numbers are read before the name is judged, so a number that does not fit is
    // reported as kOutOfRange even when the cell is unknown.
    if (!Word(value) || !Word(ref.dx) || !Word(ref.dy) || !Word(ref.reserved)) return;
    // Without a catalogue, a value outside 0 to 15 falls through to the refusal below, because
    // `index` is 0 there.
    if (cat == nullptr && value >= 0 && value <= 15) {
      ref.refWord = static_cast<std::int16_t>(value * 512);
      placedNames->push_back(std::move(placed));
      list.count = n;
      return;
    }
    // Index 0 would end the .CEL list; an orientation value beyond 4 bits
    // would spill into the bits that must stay 0.
    if (index == 0 || value < 0 || value > 15) {
      Stop(RecordStop::kBadReference);
      out.placedName = placed;
      return;
    }
    // The value sits above the low 9 bits, which hold the index: value 11 and cell 2 give 11 * 512
    // + 2 = 5634. This works only while the index is below 512.
    ref.refWord = static_cast<std::int16_t>(value * 512 + index);
    list.count = n;
  }

  void Box() {
    if (out.counters[kBoxKind] >= t.limits.box) return Full(kBoxKind);
    const int n = static_cast<int>(++out.counters[kBoxKind]);
    celldb::BoxRecord& b = t.boxes[n];
    std::int16_t* const fields[] = {&b.layerWord, &b.x1, &b.y1, &b.x2, &b.y2};
    if (!Words(fields, 5)) return;
    Layer(b.layerWord, b.maskHigh, b.maskLow, kBoxKind);
    if (Stopped()) return;
    t.nBoxes = n;
  }

  void Path() {
    if (out.counters[kPathKind] >= t.limits.path) return Full(kPathKind);
    const int n = static_cast<int>(++out.counters[kPathKind]);
    celldb::PathRecord& p = t.paths[n];
    if (!Word(p.layerWord) || !Word(p.width)) return;
    // Read wide, not as a word, so that a count such as 40000 is measured against the vertex limit
    // instead of being refused as out of range.
    const std::int64_t count = platform::ToWide(r.NextNumber());
    if (count < 0) {
      Stop(RecordStop::kOutOfRange);
      return;
    }
    Layer(p.layerWord, p.maskHigh, p.maskLow, kPathKind);
    if (Stopped()) return;
    std::int64_t& vertices = out.counters[kVertexKind];
    // Decided before any vertex is read. The path's counter is taken back, so the counters
    // describe only whole paths when the vertex table is full.
    if (vertices + count > t.limits.vtx) {
      --out.counters[kPathKind];
      return Full(kVertexKind);
    }
    // An empty path points at no vertex rather than at the next path's first.
    p.firstVertex = static_cast<std::int16_t>(count > 0 ? vertices + 1 : 0);
    // `k` numbers the path's vertices from 1, and `vertices` stays the base until the loop ends.
    // With 4 vertices stored and a count of 3, slots 5, 6 and 7 get the next values 6, 7 and 0. A
    // count of 11 is read as runs of 8 and 3 pairs.
    for (std::int64_t k = 1; k <= count;) {
      // The vertices a few at a time, each pair as one run.
      constexpr std::int64_t kPairsARun = kMaxRun / 2;
      const std::int64_t pairs = std::min(kPairsARun, count - k + 1);
      std::int16_t* fields[kMaxRun];
      for (std::int64_t j = 0; j < pairs; ++j) {
        const auto index = static_cast<std::size_t>(vertices + k + j);
        celldb::VertexRecord& v = t.vertices[index];
        fields[2 * j] = &v.x;
        fields[2 * j + 1] = &v.y;
        v.pathNo = static_cast<std::int16_t>(n);
        v.next = static_cast<std::int16_t>(k + j == count ? 0 : index + 1);
      }
      if (!Words(fields, static_cast<int>(2 * pairs))) return;
      k += pairs;
    }
    vertices += count;
    t.nVertices = static_cast<int>(vertices);
    t.nPaths = n;
  }
};

}  // namespace

namespace {

void ReadRecords(std::string_view text, const celldb::Catalogue* cat, celldb::CellTables& t, int level,
                 CellRecords& out, const std::function<void()>& onHighLayer,
                 std::vector<std::string>* placedNames) {
  // Only the tables are reset. `out` is used as passed, so it must be fresh: old counters would
  // shift the slots, and an old stop would prevent any reading.
  t.nBoxes = t.nPaths = t.nVertices = 0;
  t.loadedCell = 0;
  t.refLists[level].count = 0;
  platform::ItemReader r(text);
  RecordReader reader{r, cat, t, level, out, onHighLayer, placedNames};
  while (!r.AtEnd() && !reader.Stopped()) {
    const std::string_view line = r.NextLineView();
    if (line == kReferenceMarker) {
      reader.Reference();
    } else if (line == kBoxMarker) {
      reader.Box();
    } else if (line == kPathMarker) {
      reader.Path();
    }
  }
}

}  // namespace

void ReadPxfRecords(std::string_view text, const celldb::Catalogue& cat, celldb::CellTables& t, int level,
                    CellRecords& out, const std::function<void()>& onHighLayer) {
  ReadRecords(text, &cat, t, level, out, onHighLayer, nullptr);
}

void ReadPxfRecordsUnplaced(std::string_view text, celldb::CellTables& t, int level, CellRecords& out,
                            std::vector<std::string>& placedNames, bool& highLayer) {
  placedNames.clear();
  highLayer = false;
  ReadRecords(text, nullptr, t, level, out, [&] { highLayer = true; }, &placedNames);
}

bool PlaceReferences(const celldb::Catalogue& cat, celldb::CellTables& t, int level,
                     const std::vector<std::string>& placedNames) {
  auto& list = t.refLists[level];
  // Name k belongs to reference k, so the lengths must match before any index is added.
  if (static_cast<std::size_t>(list.count) != placedNames.size()) return false;
  for (int k = 1; k <= list.count; ++k) {
    const int index = cat.FindCell(placedNames[static_cast<std::size_t>(k - 1)]);
    if (index == 0) return false;
    auto& ref = list.refs[static_cast<std::size_t>(k)];
    // The index is added to the orientation bits, so a list may be placed only once; a second run
    // would add it again.
    ref.refWord = static_cast<std::int16_t>(ref.refWord + index);
  }
  return true;
}

std::vector<std::string> CollectReferenceNames(std::string_view text, int limit) {
  std::vector<std::string> names;
  platform::ItemReader r(text);
  // The limit is tested first, so a limit of 0 or less reads nothing. Repeated names are all kept.
  while (static_cast<int>(names.size()) < limit && SkipToMarker(r, kReferenceMarker)) {
    names.push_back(r.NextText());
  }
  return names;
}

}  // namespace pxfformat
