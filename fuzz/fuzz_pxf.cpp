// PXF: a cell's text as `pxf }` reads it (the header, the placed names, the
// records into the tables) and as strmin probes a file already present,
// then what `pxf }` stores: the vertex chains the reader made are whole,
// and the cell files written from the tables read back. Records read ahead
// without the catalogue and placed later, where `pxf }` takes them, are the
// records read with it.
#include <string>
#include <vector>

#include "celldb/catalogue.h"
#include "celldb/cell_files.h"
#include "celldb/cell_tables.h"
#include "celldb/outlines.h"
#include "fuzz/fuzz_target.h"
#include "platform/run_time_error.h"
#include "pxfformat/pxf_reader.h"
#include "pxfformat/pxf_writer.h"
#include "strmin/dos_names.h"

namespace {

struct Drawing {
  celldb::Catalogue cat;
  celldb::CellTables small;
  celldb::CellTables large;
  // What a cell read ahead of its turn is read into, for each of the two.
  celldb::CellTables smallAhead;
  celldb::CellTables largeAhead;
};

Drawing& TheDrawing() {
  static Drawing* d = [] {
    const celldb::FormLimits small{5, 20, 20, 200, 20};
    const celldb::FormLimits large{5, 4680, 4095, 32766, 2000};
    auto* drawing = new Drawing{{}, celldb::CellTables(small), celldb::CellTables(large), celldb::CellTables(small),
                                celldb::CellTables(large)};
    const char* names[] = {"INV", "NAND2", "TOP", "LEAF", "inv"};
    drawing->cat.count = 5;
    for (int k = 1; k <= 5; ++k) drawing->cat.SetName(k, names[k - 1]);
    return drawing;
  }();
  return *d;
}

void ReadRecords(std::string_view text, Drawing& d, celldb::CellTables& t, celldb::CellTables& ahead) {
  const int level = 1;  // the import's own level
  // Read ahead first: taken only when it read without a word and every
  // placed cell is known.
  pxfformat::CellRecords aheadRec;
  bool taken = false;
  try {
    std::vector<std::string> names;
    bool high = false;
    pxfformat::ReadPxfRecordsUnplaced(text, ahead, level, aheadRec, names, high);
    taken = aheadRec.stop == pxfformat::RecordStop::kNone && !high &&
            pxfformat::PlaceReferences(d.cat, ahead, level, names);
  } catch (const platform::RunTimeError&) {
    // read again in its turn
  }
  pxfformat::CellRecords rec;
  int highLayers = 0;
  try {
    pxfformat::ReadPxfRecords(text, d.cat, t, level, rec, [&] { ++highLayers; });
  } catch (const platform::RunTimeError&) {
    FUZZ_CHECK(!taken);
    return;  // cut: not stored
  }
  if (taken) {
    FUZZ_CHECK(rec.stop == pxfformat::RecordStop::kNone && highLayers == 0);
    for (int k = 0; k < pxfformat::kRecordKinds; ++k) FUZZ_CHECK(aheadRec.counters[k] == rec.counters[k]);
    FUZZ_CHECK(celldb::EncodeGeometry(ahead) == celldb::EncodeGeometry(t));
    FUZZ_CHECK(celldb::EncodeRefs(ahead, level) == celldb::EncodeRefs(t, level));
  }
  FUZZ_CHECK(t.nBoxes <= t.limits.box && t.nPaths <= t.limits.path && t.nVertices <= t.limits.vtx);
  FUZZ_CHECK(t.refLists[level].count <= t.limits.cell);
  if (rec.stop != pxfformat::RecordStop::kNone) return;
  for (int p = 1; p <= t.nPaths; ++p) {
    bool broken = true;
    pxfformat::VertexChain(t, p, &broken);
    FUZZ_CHECK(!broken || t.paths[p].firstVertex == 0);
  }
  for (int k = 1; k <= t.refLists[level].count; ++k) {
    const int index = celldb::CellIndexOf(t.refLists[level].refs[k]);
    FUZZ_CHECK(index >= 1 && index <= d.cat.count);
  }
  std::int16_t outline[4];
  celldb::OutlineOfLoadedCell(d.cat, t, false, outline);
  // Stored: the files read back with the same counts.
  const std::string bpv = celldb::EncodeGeometry(t);
  const int boxes = t.nBoxes, paths = t.nPaths, vertices = t.nVertices;
  FUZZ_CHECK(celldb::DecodeGeometry(bpv, t, nullptr) == celldb::CellFileStatus::kLoaded);
  FUZZ_CHECK(t.nBoxes == boxes && t.nPaths == paths && t.nVertices == vertices);
  const std::string cel = celldb::EncodeRefs(t, level);
  const int refs = t.refLists[level].count;
  if (!cel.empty()) {
    FUZZ_CHECK(celldb::DecodeRefs(cel, t, level, nullptr) == celldb::CellFileStatus::kLoaded);
    FUZZ_CHECK(t.refLists[level].count == refs);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Drawing& d = TheDrawing();
  const std::string_view text = fuzz::Bytes(data, size);
  try {
    (void)pxfformat::ReadPxfHeader(text);
  } catch (const platform::RunTimeError&) {
    // A header cut short: "... Incorrect".
  }
  // strmin's probe of a PXF file already present in its destination.
  const strmin::ProbeResult probe = strmin::ProbePxfHeader(text);
  FUZZ_CHECK(probe.rank >= 0 && probe.rank <= 15);
  FUZZ_CHECK(probe.found || (probe.rank == 1 && probe.extent[0] == -1 && probe.extent[3] == 1));
  try {
    FUZZ_CHECK(pxfformat::CollectReferenceNames(text, 20).size() <= 20);
  } catch (const platform::RunTimeError&) {
    // "=C" on the last line.
  }
  ReadRecords(text, d, d.small, d.smallAhead);
  ReadRecords(text, d, d.large, d.largeAhead);
  return 0;
}
