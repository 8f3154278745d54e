#pragma once
// CELLS.DBD: the drawing's cell list.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace celldb {

inline constexpr std::string_view kCatalogueFile = "CELLS.DBD";
inline constexpr int kMaxCatalogueCells = 255;
inline constexpr std::int16_t kTouchedBit = static_cast<std::int16_t>(0x8000);
// Far more than 256 entries of a name and nine numbers can take, however
// they are spaced: a longer file is no catalogue and is refused unread.
inline constexpr std::int64_t kMaxCatalogueFileBytes = 1 << 20;

struct CatalogueEntry {
  std::string name;
  std::int16_t rankWord = 0;       // bits 0-3 rank, bit 15 touched
  std::int16_t outline[4] = {0, 0, 0, 0};  // xmin, ymin, xmax, ymax
  std::int16_t boxCount = 0;
  std::int16_t pathCount = 0;
  std::int16_t vertexCount = 0;
  std::int16_t refCount = 0;

  int Rank() const { return rankWord & 15; }
  bool Touched() const { return (rankWord & kTouchedBit) != 0; }
};

enum class FindRule { kLastEqual, kFirstEqual };

struct Catalogue {
  int count = 0;
  std::array<CatalogueEntry, 256> slots{};  // slot 0 never used

  // Index of the entry named `name` (last equal, or first in SIZER); 0 when
  // none. A name matches exactly or, when no entry matches exactly, without
  // regard to letter case, as the file system finds the cell's files: two
  // names that differ only in case name one cell. The result is always that
  // of a linear search of slots 1 to count.
  int FindCell(std::string_view name, FindRule rule = FindRule::kLastEqual) const;
  // Sets the name of slot `index` (keeps the name index in step). Names must
  // be changed through here; a change of `count` is noticed by itself.
  void SetName(int index, std::string name);
  // Empties the catalogue.
  void Clear();

 private:
  void Reindex() const;
  int FindIn(const std::unordered_map<std::string, std::vector<int>>& index, const std::string& key,
             FindRule rule, bool exact) const;
  mutable std::unordered_map<std::string, std::vector<int>> byName_;
  mutable std::unordered_map<std::string, std::vector<int>> byUpperName_;
  mutable bool indexed_ = false;
  mutable int indexedCount_ = -1;
};

// Result of reading CELLS.DBD.
enum class CatalogueStatus { kLoaded, kMissing, kRefused };
enum class CatalogueProblem {
  kNone,
  kBadCount,       // the count is not a number of 0 or more
  kTooManyCells,   // the count is above kMaxCatalogueCells
  kBadName,        // `cellName` cannot be a cell's file-name stem
  kValueOutOfRange,  // a value of entry `cellName` does not fit 16 bits
  kTooLarge,       // longer than any catalogue: refused unread
};
struct CatalogueRead {
  CatalogueStatus status = CatalogueStatus::kMissing;
  CatalogueProblem problem = CatalogueProblem::kNone;  // kRefused: why
  std::string cellName;  // the name as read (may hold any character)
};

// True when `name` can be a DOS file-name stem: 1 to 8 characters, none of
// code 32 or below, no path separator or character DOS names forbid, not a
// reserved device name.
bool IsValidCellName(std::string_view name);

// Parses catalogue text into `cat`. A count outside 0 to 255, a name that is
// not a valid cell name, or a value outside the 16-bit range refuses the whole
// catalogue (cat left empty). Text that ends too early throws RunTimeError 62
// (cat left empty).
CatalogueRead ParseCatalogue(std::string_view text, Catalogue& cat);
// Reads dir + "CELLS.DBD". Missing gives kMissing, a file longer than
// kMaxCatalogueFileBytes kRefused (kTooLarge); other failures throw.
CatalogueRead ReadCatalogue(std::string_view dir, Catalogue& cat);

// The text WriteCatalogue writes (count, then name and nine values per cell,
// CR LF); clears `touched` in every entry. CELLS.REF has the same layout.
std::string FormatCatalogue(Catalogue& cat);
// Writes dir + "CELLS.DBD" atomically.
void WriteCatalogue(std::string_view dir, Catalogue& cat);

}  // namespace celldb
