// CELLS.DBD: the catalogue as every database tool reads it, looked up by
// name, and written back: what is written must read back the same.
#include "celldb/catalogue.h"
#include "fuzz/fuzz_target.h"
#include "platform/run_time_error.h"

namespace {

// The touched bit is masked out of the rank word, so two entries that differ only there count as
// the same.
bool SameEntries(const celldb::Catalogue& a, const celldb::Catalogue& b) {
  if (a.count != b.count) return false;
  for (int k = 1; k <= a.count; ++k) {
    const celldb::CatalogueEntry& x = a.slots[k];
    const celldb::CatalogueEntry& y = b.slots[k];
    if (x.name != y.name || (x.rankWord & ~celldb::kTouchedBit) != (y.rankWord & ~celldb::kTouchedBit) ||
        x.boxCount != y.boxCount || x.pathCount != y.pathCount || x.vertexCount != y.vertexCount ||
        x.refCount != y.refCount)
      return false;
    for (int i = 0; i < 4; ++i)
      if (x.outline[i] != y.outline[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  celldb::Catalogue cat;
  celldb::CatalogueRead read;
  try {
    read = celldb::ParseCatalogue(fuzz::Bytes(data, size), cat);
  } catch (const platform::RunTimeError&) {
    FUZZ_CHECK(cat.count == 0);  // a cut file leaves the catalogue empty
    return 0;
  }
  if (read.status != celldb::CatalogueStatus::kLoaded) {
    FUZZ_CHECK(cat.count == 0);
    return 0;
  }
  FUZZ_CHECK(cat.count >= 0 && cat.count <= celldb::kMaxCatalogueCells);
  for (int k = 1; k <= cat.count; ++k) {
    FUZZ_CHECK(celldb::IsValidCellName(cat.slots[k].name));
    // A name may occur twice, so the slot found need not be k. With equal names in slots 2 and 5,
    // the default rule may give either, but kFirstEqual must not give a later slot than the
    // default does.
    const int found = cat.FindCell(cat.slots[k].name);
    FUZZ_CHECK(found >= 1 && found <= cat.count);
    const int first = cat.FindCell(cat.slots[k].name, celldb::FindRule::kFirstEqual);
    FUZZ_CHECK(first >= 1 && first <= found);
  }
  // Formatting gets its own copy, so `cat` stays as it was read for the comparison at the end.
  celldb::Catalogue copy = cat;
  const std::string written = celldb::FormatCatalogue(copy);
  celldb::Catalogue again;
  // No try block here: text the program wrote itself must parse, and an exception would end the
  // run as a failure.
  const celldb::CatalogueRead reread = celldb::ParseCatalogue(written, again);
  FUZZ_CHECK(reread.status == celldb::CatalogueStatus::kLoaded);
  FUZZ_CHECK(SameEntries(cat, again));
  return 0;
}
