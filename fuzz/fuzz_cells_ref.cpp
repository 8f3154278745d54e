// CELLS.REF: the list as `pxf }` reads it, checked and sorted by rank.
#include <vector>

#include "fuzz/fuzz_target.h"
#include "platform/run_time_error.h"
#include "pxfformat/cells_ref.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pxfformat::CellsRefRead read;
  try {
    read = pxfformat::ParseCellsRef(fuzz::Bytes(data, size));
  } catch (const platform::RunTimeError&) {
    // A list cut short may throw; that is an accepted outcome, not a finding.
    return 0;
  }
  FUZZ_CHECK(read.entries.size() <= static_cast<std::size_t>(pxfformat::kMaxListEntries));
  std::vector<pxfformat::CellsRefEntry> correct;
  for (const pxfformat::CellsRefEntry& e : read.entries) {
    FUZZ_CHECK(e.rank >= 0 && e.rank <= 15);
    // A rank within 0 to 15 does not make an entry correct, so the rest are dropped before
    // sorting.
    if (pxfformat::IsCorrectEntry(e)) correct.push_back(e);
  }
  pxfformat::SortByRank(correct);
  // Neighbours may have equal ranks; with fewer than two entries nothing is compared.
  for (std::size_t k = 1; k < correct.size(); ++k) FUZZ_CHECK(correct[k - 1].rank <= correct[k].rank);
  return 0;
}
