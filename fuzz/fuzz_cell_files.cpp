// .BPV and .CEL: the input read as a cell's geometry and as its references,
// under a small and a large FORM.DBD, then what the tools do next with the
// tables: the outline, the cell's PXF text (the vertex chains), the files
// written back, which must read back the same, and sizer's offsetting.
#include <memory>
#include <string>

#include "celldb/catalogue.h"
#include "celldb/cell_files.h"
#include "celldb/cell_tables.h"
#include "celldb/outlines.h"
#include "fuzz/fuzz_target.h"
#include "platform/run_time_error.h"
#include "pxfformat/pxf_writer.h"
#include "sizer/offset_geometry.h"

namespace {

// Tables kept from one input to the next. `copy` receives what is read back, so the tables under
// test stay intact for the comparison.
struct Drawing {
  celldb::Catalogue cat;
  celldb::CellTables small;
  celldb::CellTables large;
  celldb::CellTables copy;
};

// Limits this low let a short input overrun a table and reach kTooLong; the large set lets the
// same bytes load further.
const celldb::FormLimits kSmall{5, 20, 20, 200, 20};
const celldb::FormLimits kLarge{15, 4680, 4095, 32766, 585};

// Built on the first call and never freed, so the large tables are not allocated again for each
// input. Since contents carry over, ReadAs has to clear whatever a failed read leaves behind.
Drawing& TheDrawing() {
  static Drawing* d = [] {
    auto* drawing = new Drawing{{}, celldb::CellTables(kSmall), celldb::CellTables(kLarge), celldb::CellTables(kLarge)};
    const char* names[] = {"INV", "NAND2", "TOP", "LEAF"};
    drawing->cat.count = 4;
    for (int k = 1; k <= 4; ++k) {
      drawing->cat.SetName(k, names[k - 1]);
      drawing->cat.slots[k].rankWord = static_cast<std::int16_t>(k == 3 ? 2 : 1);
      drawing->cat.slots[k].outline[0] = -10;
      drawing->cat.slots[k].outline[1] = -10;
      drawing->cat.slots[k].outline[2] = static_cast<std::int16_t>(100 * k);
      // The top of the 16-bit range: any positive offset added to it no longer fits in 16 bits.
      drawing->cat.slots[k].outline[3] = 32767;
    }
    return drawing;
  }();
  return *d;
}

// Equal counts are checked first, so one bound serves both tables in each loop. Records are
// numbered from 1. The links between vertices must match as well as the coordinates.
bool SameGeometry(const celldb::CellTables& a, const celldb::CellTables& b) {
  if (a.nBoxes != b.nBoxes || a.nPaths != b.nPaths || a.nVertices != b.nVertices) return false;
  for (int k = 1; k <= a.nBoxes; ++k) {
    const auto& x = a.boxes[k];
    const auto& y = b.boxes[k];
    if (x.layerWord != y.layerWord || x.maskHigh != y.maskHigh || x.maskLow != y.maskLow || x.x1 != y.x1 ||
        x.y1 != y.y1 || x.x2 != y.x2 || x.y2 != y.y2)
      return false;
  }
  for (int k = 1; k <= a.nPaths; ++k) {
    const auto& x = a.paths[k];
    const auto& y = b.paths[k];
    if (x.layerWord != y.layerWord || x.maskHigh != y.maskHigh || x.maskLow != y.maskLow || x.width != y.width ||
        x.firstVertex != y.firstVertex)
      return false;
  }
  for (int k = 1; k <= a.nVertices; ++k) {
    const auto& x = a.vertices[k];
    const auto& y = b.vertices[k];
    if (x.pathNo != y.pathNo || x.x != y.x || x.y != y.y || x.next != y.next) return false;
  }
  return true;
}

// Takes the same bytes as geometry and as references, each with its own status, since an input may
// be good as one and not as the other. A failed read counts as an empty cell, and the later stages
// still run on it unless the geometry was too long.
void ReadAs(std::string_view bytes, celldb::CellTables& t, Drawing& d) {
  celldb::FormLimit exceeded = celldb::FormLimit::kBox;
  celldb::CellFileStatus geometry = celldb::CellFileStatus::kMissing;
  try {
    geometry = celldb::DecodeGeometry(bytes, t, &exceeded);
  } catch (const platform::RunTimeError&) {
    geometry = celldb::CellFileStatus::kMissing;  // cut inside a list
  }
  celldb::CellFileStatus refs = celldb::CellFileStatus::kMissing;
  const int lastLevel = static_cast<int>(t.refLists.size()) - 1;
  // The first and last lists are the two ends of refLists; the stages below work with level 0.
  for (const int level : {0, lastLevel}) {
    try {
      refs = celldb::DecodeRefs(bytes, t, level, &exceeded);
    } catch (const platform::RunTimeError&) {
      refs = celldb::CellFileStatus::kMissing;
      // A cut list may have left a partial count, and level 0's count is used below for the PXF
      // text and the written file.
      t.refLists[static_cast<std::size_t>(level)].count = 0;
    }
  }
  // On kTooLong the decoder itself must have emptied the tables; after other failures the counts
  // are zeroed here.
  if (geometry == celldb::CellFileStatus::kTooLong) {
    FUZZ_CHECK(t.nBoxes == 0 && t.nPaths == 0 && t.nVertices == 0);
    return;
  }
  if (geometry != celldb::CellFileStatus::kLoaded) t.nBoxes = t.nPaths = t.nVertices = 0;
  FUZZ_CHECK(t.nBoxes <= t.limits.box && t.nPaths <= t.limits.path && t.nVertices <= t.limits.vtx);
  const bool withRefs = refs == celldb::CellFileStatus::kLoaded;
  std::int16_t outline[4];
  celldb::OutlineOfLoadedCell(d.cat, t, withRefs, outline);
  FUZZ_CHECK(outline[0] <= outline[2] && outline[1] <= outline[3]);
  int broken = 0;
  const std::string pxf = pxfformat::FormatPxfCell({}, d.cat, t, 0, t.refLists[0].count, &broken);
  // A path counts as broken at most once, so the total cannot pass the number of paths.
  FUZZ_CHECK(broken >= 0 && broken <= t.nPaths);

  // What is written reads back as the same tables.
  const std::string written = celldb::EncodeGeometry(t);
  // The copy reads under the limits the source was loaded with. Its storage was sized for kLarge,
  // so the small limits fit too, and kLarge is put back afterwards.
  d.copy.limits = t.limits;
  FUZZ_CHECK(celldb::DecodeGeometry(written, d.copy, nullptr) == celldb::CellFileStatus::kLoaded);
  FUZZ_CHECK(SameGeometry(t, d.copy));
  const std::string refsWritten = celldb::EncodeRefs(t, 0);
  if (!refsWritten.empty()) {
    FUZZ_CHECK(celldb::DecodeRefs(refsWritten, d.copy, 0, nullptr) == celldb::CellFileStatus::kLoaded);
    FUZZ_CHECK(d.copy.refLists[0].count == t.refLists[0].count);
  }
  d.copy.limits = kLarge;

  // sizer: the layer of the first box or path grown and shrunk.
  int layer = t.nBoxes > 0 ? celldb::LayerOf(t.boxes[1].layerWord) : t.nPaths > 0 ? celldb::LayerOf(t.paths[1].layerWord) : 0;
  // Layer 0 stands for a cell with no box or path, as well as for a first record whose layer word
  // gives 0; there is nothing to offset.
  if (layer == 0) return;
  // Static, so the work space is allocated once and reused by later inputs.
  static sizer::OutlineWork work(32766);
  for (const int distance : {3, -2}) {
    sizer::OffsetCounts counts;
    const sizer::OffsetParams params{layer, static_cast<std::int16_t>(distance), static_cast<float>(distance)};
    const sizer::OffsetProblem problem = sizer::OffsetCell(t, params, work, counts);
    FUZZ_CHECK(problem.record >= 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Drawing& d = TheDrawing();
  const std::string_view bytes = fuzz::Bytes(data, size);
  ReadAs(bytes, d.small, d);
  ReadAs(bytes, d.large, d);
  return 0;
}
