/*
 * Keeps the structure table's entries, name index and placement lists in step while they are
 * filled, and sorts the entries for listing. Entries are numbered from 1, so 0 can mean "none" or
 * "full". NotePlacement stores edges by index and FindPlacementCycle walks them, so both belong
 * before SortByRank, which renumbers the entries and empties the edges.
 */
#include "strmin/structure_table.h"

#include <algorithm>
#include <utility>

namespace strmin {

int FindStructure(const StructureTable& t, std::string_view name) {
  const auto it = t.index.find(std::string(name));
  return it == t.index.end() ? 0 : it->second;
}

int AddStructure(StructureTable& t, std::string_view name) {
  if (t.structureCount >= kStructurePlaces - 1) return 0;
  StructureEntry e;
  e.structName = std::string(name);
  t.entries.push_back(std::move(e));
  t.placed.emplace_back();
  ++t.structureCount;
  // Assigning lets a repeated name point to its newest entry; the older entry stays in the table.
  t.index[std::string(name)] = t.structureCount;
  return t.structureCount;
}

void SortByRank(StructureTable& t) {
  // The placement lists are by index and are no longer needed once the
  // hierarchy is complete.
  t.placed.assign(t.entries.size(), {});
  t.placements.clear();
  // The classic exchange sort gives the order the listing shows; it is
  // quadratic, but the table holds at most 999 entries.
  for (int p = t.structureCount; p >= 1; --p) {
    for (int j = p - 1; j >= 1; --j) {
      // Only the low 4 bits are compared, so a rank of 16 counts as 0 and sorts ahead of rank 1.
      if (RankBits(t[p].rank) < RankBits(t[j].rank)) std::swap(t[p], t[j]);
    }
  }
  t.index.clear();
  // Going upward leaves a repeated name at its highest index, the same rule AddStructure follows.
  for (int k = 1; k <= t.structureCount; ++k) t.index[t[k].structName] = k;
}

void NotePlacement(StructureTable& t, int from, int to) {
  const std::uint64_t key = static_cast<std::uint64_t>(from) << 32 | static_cast<std::uint32_t>(to);
  if (t.placements.insert(key).second) t.placed[static_cast<std::size_t>(from)].push_back(to);
}

std::vector<std::string> FindPlacementCycle(const StructureTable& t) {
  // Depth-first search without recursion: 0 unseen, 1 on the path, 2 done.
  const int n = t.structureCount;
  std::vector<int> state(static_cast<std::size_t>(n) + 1, 0);
  std::vector<int> parent(static_cast<std::size_t>(n) + 1, 0);
  for (int root = 1; root <= n; ++root) {
    if (state[static_cast<std::size_t>(root)] != 0) continue;
    std::vector<std::pair<int, std::size_t>> stack = {{root, 0}};
    state[static_cast<std::size_t>(root)] = 1;
    while (!stack.empty()) {
      // These are references into the stack: next++ saves where to resume this node, and neither
      // may be used after the emplace_back below, which can move the storage.
      auto& [node, next] = stack.back();
      const auto& list = t.placed[static_cast<std::size_t>(node)];
      if (next == list.size()) {
        state[static_cast<std::size_t>(node)] = 2;
        stack.pop_back();
        continue;
      }
      const int to = list[next++];
      if (state[static_cast<std::size_t>(to)] == 1) {
        std::vector<std::string> names;
        // Parents are followed back from node to the entry met again. With A, B, C at 2, 3, 4 and
        // an edge 4 to 2, this collects C, B, then A, and reversing gives A, B, C before A is
        // repeated.
        for (int k = node; k != to; k = parent[static_cast<std::size_t>(k)]) names.push_back(t[k].structName);
        names.push_back(t[to].structName);
        std::reverse(names.begin(), names.end());
        names.push_back(t[to].structName);
        return names;
      }
      if (state[static_cast<std::size_t>(to)] == 0) {
        state[static_cast<std::size_t>(to)] = 1;
        parent[static_cast<std::size_t>(to)] = node;
        stack.emplace_back(to, 0);
      }
    }
  }
  return {};
}

}  // namespace strmin
