/*
 * Keeps a drawing's cell catalogue in numbered slots, finds cells by name, and converts the
 * catalogue to and from its text file. Reading goes from ReadCatalogue through ParseCatalogue into
 * the slots; writing goes from WriteCatalogue through FormatCatalogue to a file replacement.
 * Lookups use two hash indexes, by exact and by upper-case name, built on first need and then kept
 * in step with count and SetName. Cells start at slot 1, so 0 can mean not found.
 */
#include "celldb/catalogue.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/dos_name.h"
#include "platform/files.h"
#include "platform/number_form.h"
#include "platform/text_case.h"
#include "platform/text_items.h"

namespace celldb {
namespace {

int UsedCount(const Catalogue& cat) { return std::clamp(cat.count, 0, kMaxCatalogueCells); }

}  // namespace

bool IsValidCellName(std::string_view name) { return platform::IsDosFileStem(name); }

// Slots are added in ascending order, so the front of each list is the first cell of that name and
// the back the last, which FindIn relies on.
void Catalogue::Reindex() const {
  byName_.clear();
  byUpperName_.clear();
  int n = UsedCount(*this);
  for (int i = 1; i <= n; ++i) {
    const std::string& name = slots[i].name;
    byName_[name].push_back(i);
    byUpperName_[platform::UpperCase(name)].push_back(i);
  }
  indexed_ = true;
  // Stores the raw count, not the clamped one, because FindCell compares it with count; a clamped
  // value would force a rebuild on each lookup while count is out of range.
  indexedCount_ = count;
}

int Catalogue::FindIn(const std::unordered_map<std::string, std::vector<int>>& index, const std::string& key,
                      FindRule rule, bool exact) const {
  // A hit is checked against the slot's present name; a stale one rebuilds the index and the
  // second pass looks the key up afresh.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto it = index.find(key);
    if (it == index.end() || it->second.empty()) return 0;
    const int found = rule == FindRule::kLastEqual ? it->second.back() : it->second.front();
    const std::string& name = slots[found].name;
    if (exact ? name == key : platform::UpperCase(name) == key) return found;
    // A name was changed behind the index's back: answer as the linear search would.
    Reindex();
  }
  return 0;
}

int Catalogue::FindCell(std::string_view name, FindRule rule) const {
  if (indexed_ && indexedCount_ >= 0 && count > indexedCount_ && count <= kMaxCatalogueCells) {
    // Entries appended since: index only those.
    for (int i = indexedCount_ + 1; i <= count; ++i) {
      const std::string& added = slots[static_cast<std::size_t>(i)].name;
      byName_[added].push_back(i);
      byUpperName_[platform::UpperCase(added)].push_back(i);
    }
    indexedCount_ = count;
  }
  // Reached with differing counts when count shrank or went out of range, which appending cannot
  // mend.
  if (!indexed_ || indexedCount_ != count) Reindex();
  // An exact match wins over slot order: with "ab" in slot 1 and "AB" in slot 2, "AB" gives 2
  // under either rule, while "Ab" falls through to the upper-case index and gives 1, or 2 for
  // kLastEqual.
  if (const int exact = FindIn(byName_, std::string(name), rule, true); exact != 0) return exact;
  return FindIn(byUpperName_, platform::UpperCase(name), rule, false);
}

namespace {

void Unindex(std::unordered_map<std::string, std::vector<int>>& index, const std::string& key, int slot) {
  const auto it = index.find(key);
  if (it == index.end()) return;
  // The list may be left empty under its key; FindIn treats that as not found.
  std::erase(it->second, slot);
}

void Index(std::unordered_map<std::string, std::vector<int>>& index, const std::string& key, int slot) {
  std::vector<int>& slots = index[key];
  // Inserts in sorted place, since a renamed slot may lie between others of the same name.
  slots.insert(std::lower_bound(slots.begin(), slots.end(), slot), slot);
}

}  // namespace

void Catalogue::SetName(int index, std::string name) {
  index = std::clamp(index, 0, kMaxCatalogueCells);
  std::string& current = slots[index].name;
  // An import renames one slot per cell: the index follows instead of being
  // built anew for the next lookup. A name set behind the index's back is
  // caught by the lookup itself.
  if (indexed_ && index >= 1 && index <= indexedCount_ && indexedCount_ <= count) {
    Unindex(byName_, current, index);
    Unindex(byUpperName_, platform::UpperCase(current), index);
    Index(byName_, name, index);
    Index(byUpperName_, platform::UpperCase(name), index);
  } else if (index <= indexedCount_) {
    indexed_ = false;
  }
  current = std::move(name);
}

void Catalogue::Clear() {
  count = 0;
  slots.fill(CatalogueEntry{});
  indexed_ = false;
}

// Parses into a local catalogue and copies it at the end, so a refusal at any point leaves cat
// empty, not half filled.
CatalogueRead ParseCatalogue(std::string_view text, Catalogue& cat) {
  cat.Clear();
  platform::ItemReader items(text);
  double n = platform::RoundHalfEven(items.NextNumber());
  if (std::isnan(n) || n < 0) return {CatalogueStatus::kRefused, CatalogueProblem::kBadCount, {}};
  // A reference keeps the index in 8 bits: more cells cannot be addressed.
  if (n > kMaxCatalogueCells) return {CatalogueStatus::kRefused, CatalogueProblem::kTooManyCells, {}};
  Catalogue read;
  read.count = static_cast<int>(n);
  for (int i = 1; i <= read.count; ++i) {
    CatalogueEntry& e = read.slots[i];
    e.name = items.NextText();
    // The name becomes a file name: it must stay a plain stem in the drawing directory.
    if (!IsValidCellName(e.name)) return {CatalogueStatus::kRefused, CatalogueProblem::kBadName, e.name};
    // This order is the file's own and must match the one in FormatCatalogue.
    std::int16_t* fields[9] = {&e.rankWord,   &e.outline[0], &e.outline[1], &e.outline[2],  &e.outline[3],
                               &e.boxCount,   &e.pathCount,  &e.vertexCount, &e.refCount};
    for (std::int16_t* f : fields) {
      if (!platform::ToWord(items.NextNumber(), *f)) {
        return {CatalogueStatus::kRefused, CatalogueProblem::kValueOutOfRange, e.name};
      }
    }
  }
  cat = read;
  return {CatalogueStatus::kLoaded, CatalogueProblem::kNone, {}};
}

CatalogueRead ReadCatalogue(std::string_view dir, Catalogue& cat) {
  std::string text;
  switch (platform::ReadFileIfPresent(std::string(dir) + std::string(kCatalogueFile), text, kMaxCatalogueFileBytes)) {
    case platform::FileRead::kRead: return ParseCatalogue(text, cat);
    case platform::FileRead::kMissing: cat.Clear(); return {CatalogueStatus::kMissing, CatalogueProblem::kNone, {}};
    case platform::FileRead::kTooLarge: break;
  }
  cat.Clear();
  return {CatalogueStatus::kRefused, CatalogueProblem::kTooLarge, {}};
}

std::string FormatCatalogue(Catalogue& cat) {
  platform::TextBuilder out;
  int n = UsedCount(cat);
  out.WriteLine(platform::PrintedNumber(n));
  for (int i = 1; i <= n; ++i) {
    CatalogueEntry& e = cat.slots[i];
    out.WriteLine(e.name);
    // Clears the bit in the catalogue itself as well as in the text, which is why cat is not
    // const.
    e.rankWord = static_cast<std::int16_t>(e.rankWord & ~kTouchedBit);
    std::string line;
    for (std::int16_t v : {e.rankWord, e.outline[0], e.outline[1], e.outline[2], e.outline[3], e.boxCount,
                           e.pathCount, e.vertexCount, e.refCount}) {
      line += platform::PrintedNumber(v);
    }
    out.WriteLine(line);
  }
  return out.Text();
}

void WriteCatalogue(std::string_view dir, Catalogue& cat) {
  std::string text = FormatCatalogue(cat);
  platform::ReplaceFile(std::string(dir) + std::string(kCatalogueFile), text);
}

}  // namespace celldb
