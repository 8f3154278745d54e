// PXF: a cell's text as `pxf }` reads it (the header, the placed names, the
// records into the tables) and as strmin probes a file already present,
// then what `pxf }` stores: the vertex chains the reader made are whole,
// and the cell files written from the tables read back.
#include <string>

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
};

Drawing& TheDrawing() {
  static Drawing* d = [] {
    auto* drawing = new Drawing{{}, celldb::CellTables(celldb::FormLimits{5, 20, 20, 200, 20}),
                                celldb::CellTables(celldb::FormLimits{5, 4680, 4095, 32766, 2000})};
    const char* names[] = {"INV", "NAND2", "TOP", "LEAF", "inv"};
    drawing->cat.count = 5;
    for (int k = 1; k <= 5; ++k) drawing->cat.SetName(k, names[k - 1]);
    return drawing;
  }();
  return *d;
}

void ReadRecords(std::string_view text, Drawing& d, celldb::CellTables& t) {
  const int level = 1;  // the import's own level
  pxfformat::CellRecords rec;
  int highLayers = 0;
  try {
    pxfformat::ReadPxfRecords(text, d.cat, t, level, rec, [&] { ++highLayers; });
  } catch (const platform::RunTimeError&) {
    return;  // cut: not stored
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
  ReadRecords(text, d, d.small);
  ReadRecords(text, d, d.large);
  return 0;
}
