#pragma once
// The table of structures the hierarchy passes collect: names, DOS names,
// ranks, where each was found, extents and counts. Entry 0 is unused.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace strmin {

inline constexpr int kStructurePlaces = 1000;  // entries 1 to 999 in use
inline constexpr int kMaxRank = 15;

struct StructureEntry {
  std::string structName;
  std::string dosName;
  int rank = 1;  // kept whole, so that a rank climbing past 15 can be seen
  bool inStream = false;
  bool pxfPresent = false;
  // A second structure of the name: the first is the one kept.
  int seenInPass = 0;           // the hierarchy pass that last read its STRNAME
  bool duplicateSaid = false;   // its second structure has been said
  std::array<std::int16_t, 4> extent = {0, 0, 0, 0};
  std::array<int, 4> counts = {0, 0, 0, 0};  // boxes, paths, vertices, placements
};

struct StructureTable {
  std::vector<StructureEntry> entries = std::vector<StructureEntry>(1);  // entry 0 unused
  int structureCount = 0;
  // Name -> index of the last entry of that name, as the linear search gives.
  std::unordered_map<std::string, int> index;
  // Names placed by each entry (by index), for telling a cycle from deep nesting.
  std::vector<std::vector<int>> placed = std::vector<std::vector<int>>(1);
  std::unordered_set<std::uint64_t> placements;  // (from << 32 | to), each pair once

  StructureEntry& operator[](int k) { return entries[static_cast<std::size_t>(k)]; }
  const StructureEntry& operator[](int k) const { return entries[static_cast<std::size_t>(k)]; }
};

// Index of the entry named exactly `name`, 0 when none.
int FindStructure(const StructureTable& t, std::string_view name);

// Appends an entry with rank 1 and returns its index; returns 0 (and adds
// nothing) when the table already holds 999 entries: the caller stops the run.
int AddStructure(StructureTable& t, std::string_view name);

// The rank as stored on disk and listed: its low 4 bits.
inline int RankBits(int rank) { return rank & 15; }

// The sort of the listing: ascending rank, by the exchange order of the
// classic listing (entries of equal rank need not keep their order).
void SortByRank(StructureTable& t);

// Records that entry `from` places entry `to` (once per pair).
void NotePlacement(StructureTable& t, int from, int to);

// When ranks have run past 15: the names along a cycle of placements
// (first name repeated at the end), or empty when there is no cycle and the
// structures simply nest too deep.
std::vector<std::string> FindPlacementCycle(const StructureTable& t);

}  // namespace strmin
