#pragma once
// CELLS.REF: the list of a set of PXF files with their ranks. It is written in
// the layout of CELLS.DBD (one line with the count, then a name line and a
// line of nine values per cell) and read leniently: a count, then name and
// values lines in pairs, of which only the name and the rank (first value
// AND 15) are used.
#include <string>
#include <string_view>
#include <vector>

#include "celldb/catalogue.h"

namespace pxfformat {

// The most entries the import list holds.
inline constexpr int kMaxListEntries = 256;

struct CellsRefEntry {
  std::string name;
  int rank = 0;
};

inline constexpr std::string_view kCellsRefFile = "CELLS.REF";

enum class CellsRefStatus {
  kRead,
  kNoCount,     // no count item, or a count of 0: no entries
  kWrongCount,  // the pairs read (all kept) are not as many as the count says
  kTooMany,     // more than kMaxListEntries pairs: no entries
};

struct CellsRefRead {
  CellsRefStatus status = CellsRefStatus::kRead;
  std::vector<CellsRefEntry> entries;  // never more than kMaxListEntries
};

// A pair whose name or values line is empty is skipped and not counted; a
// name on the last line is not used.
CellsRefRead ParseCellsRef(std::string_view text);

// Writes dir + "CELLS.REF" atomically from the catalogue (entries 1 to
// count, touched bits cleared, as WriteCatalogue writes CELLS.DBD).
void WriteCellsRef(std::string_view dir, celldb::Catalogue& cat);

// True when an entry can be imported: a name usable as a file-name stem and
// a rank of 1 to 15.
bool IsCorrectEntry(const CellsRefEntry& entry);

// Rank ascending, then name ascending by character code (a name that starts
// another comes first); equal entries keep their order.
void SortByRank(std::vector<CellsRefEntry>& entries);

}  // namespace pxfformat
