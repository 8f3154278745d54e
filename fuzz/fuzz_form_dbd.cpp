// FORM.DBD: the limits as every database tool reads them, then the tables
// sized from them.
#include "celldb/cell_tables.h"
#include "celldb/form_limits.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Bytes(data, size);
  for (const celldb::FormLimits initial : {celldb::kZeroLimits, celldb::kPlotterInitialLimits}) {
    const celldb::FormLimits f = celldb::ParseFormLimits(text, initial);
    // The clamps every table size relies on.
    FUZZ_CHECK(f.rank >= 2 && f.rank <= 15);
    FUZZ_CHECK(f.box >= 0 && f.box <= 4680);
    FUZZ_CHECK(f.path >= 0 && f.path <= 4095);
    FUZZ_CHECK(f.vtx >= 0 && f.vtx <= 32766);
    FUZZ_CHECK(f.cell >= 0 && f.cell * (f.rank - 1) <= 8189);
    const celldb::CellTables t(f);
    FUZZ_CHECK(t.boxes.size() == static_cast<std::size_t>(f.box) + 1);
    FUZZ_CHECK(t.refLists.size() == static_cast<std::size_t>(f.rank));
  }
  return 0;
}
