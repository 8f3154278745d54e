#pragma once
// CELLS.REF as the importer reads it: a count, then name and values lines in
// pairs; only the name and the rank (first value AND 15) are used.
#include <string>
#include <string_view>
#include <vector>

namespace pxf {

// The most entries the import list holds.
inline constexpr int kMaxListEntries = 256;

struct CellsRefEntry {
  std::string name;
  int rank = 0;
};

enum class CellsRefStatus { kRead, kNoCount, kWrongCount, kTooMany };

struct CellsRefRead {
  CellsRefStatus status = CellsRefStatus::kRead;
  std::vector<CellsRefEntry> entries;  // never more than kMaxListEntries
};

CellsRefRead ParseCellsRef(std::string_view text);

// True when an entry can be imported: a name usable as a file-name stem and
// a rank of 1 to 15.
bool IsCorrectEntry(const CellsRefEntry& entry);

// Rank ascending, then name ascending by character code (a name that starts
// another comes first); equal entries keep their order.
void SortByRank(std::vector<CellsRefEntry>& entries);

}  // namespace pxf
