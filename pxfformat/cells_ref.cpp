#include "pxfformat/cells_ref.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/number_form.h"
#include "platform/text_items.h"

namespace pxfformat {

namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The first value of a values line: from its first character that is not a
// blank or tab up to the next blank, tab or the end.
int RankOfValuesLine(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsBlankOrTab(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !IsBlankOrTab(line[end])) ++end;
  const std::int64_t value = platform::ToWide(platform::ValueOfText(line.substr(start, end - start)));
  return static_cast<int>(value & 15);
}

}  // namespace

CellsRefRead ParseCellsRef(std::string_view text) {
  CellsRefRead read;
  platform::ItemReader r(text);
  const std::int64_t count = r.AtEndOfItems() ? 0 : platform::ToWide(r.NextNumber());
  if (count == 0) {
    read.status = CellsRefStatus::kNoCount;
    return read;
  }
  std::int64_t counted = 0;
  while (!r.AtEnd()) {
    const std::string name = r.NextLine();
    if (r.AtEnd()) break;  // a name on the last line is not used
    const std::string values = r.NextLine();
    if (name.empty() || values.empty()) continue;
    // The list must not overflow: such a file is refused as a whole.
    if (++counted > kMaxListEntries) {
      read.entries.clear();
      read.status = CellsRefStatus::kTooMany;
      return read;
    }
    read.entries.push_back({name, RankOfValuesLine(values)});
  }
  if (counted != count) read.status = CellsRefStatus::kWrongCount;
  return read;
}

void WriteCellsRef(std::string_view dir, celldb::Catalogue& cat) {
  platform::ReplaceFile(std::string(dir) + std::string(kCellsRefFile), celldb::FormatCatalogue(cat));
}

bool IsCorrectEntry(const CellsRefEntry& entry) {
  return celldb::IsValidCellName(entry.name) && entry.rank >= 1 && entry.rank <= 15;
}

void SortByRank(std::vector<CellsRefEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const CellsRefEntry& a, const CellsRefEntry& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.name < b.name;  // char_traits<char> compares as unsigned char
  });
}

}  // namespace pxfformat
