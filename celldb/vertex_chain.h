#pragma once
// The walk of a path's vertex chain: from `firstVertex` along `next` until a
// link of 0. Every tool that reads paths walks it; they differ only in where
// a damaged chain (a link outside the loaded vertices, a loop, one too long)
// stops, which each states as its ChainRule, so a damaged file behaves in
// each as it always has.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "celldb/cell_tables.h"
#include "celldb/records.h"

namespace celldb {

// How a walk ended.
enum class ChainEnd {
  kEnd,      // a link of 0 after the last vertex (or a negative one, where the rule takes it so)
  kBadLink,  // a link to no loaded vertex
  kLoop,     // a link back to a vertex the chain holds (only where the rule stops there)
  kTooLong,  // the chain holds the rule's most vertices and still links on
};

struct ChainRule {
  static constexpr int kAsManyAsLoaded = 0;
  // The most vertices the chain holds; by default as many as are loaded, so
  // that a looping chain never runs on for ever.
  int maxVertices = kAsManyAsLoaded;
  // A link back to a vertex already in the chain ends it (kLoop); otherwise
  // a looping chain goes round until maxVertices.
  bool stopAtPassedVertex = false;
  // A negative link ends the chain as 0 does, instead of as a bad link.
  bool negativeLinkEnds = false;
};

// Walks chains one after the other, keeping its lists from walk to walk so
// that a cell's paths take no allocation each. One per user; nothing shared.
class VertexChainWalker {
 public:
  // Ready for chains through up to `vertexSlots` vertices without growing.
  explicit VertexChainWalker(int vertexSlots = 0);

  // The chain from `first` through `vertices` (entry 0 unused, the loaded
  // vertices 1 to size-1), under `rule`: the vertex indices in Chain().
  // A first vertex of 0 is an empty chain that ends well; one outside the
  // table an empty chain ending at a bad link.
  // Inline: every path of a cell is walked, most of them a few vertices long.
  ChainEnd Walk(std::span<const VertexRecord> vertices, int first, const ChainRule& rule);
  // The same through the vertices loaded in the tables.
  ChainEnd Walk(const CellTables& t, int first, const ChainRule& rule) {
    const std::size_t loaded = t.nVertices < 0 ? 1 : static_cast<std::size_t>(t.nVertices) + 1;
    return Walk(std::span<const VertexRecord>(t.vertices.data(), loaded < t.vertices.size() ? loaded : t.vertices.size()),
                first, rule);
  }

  // The chain of the last walk, valid until the next.
  std::span<const int> Chain() const { return {chain_.get(), length_}; }

 private:
  void Reserve(std::size_t entries);
  ChainEnd WalkMarking(std::span<const VertexRecord> vertices, int first, const ChainRule& rule, int most);

  std::unique_ptr<int[]> chain_;
  std::size_t capacity_ = 0;
  std::size_t length_ = 0;
  // Vertices the current marking walk passed carry its number, so that no
  // walk has to clear the marks of the one before.
  std::vector<std::uint32_t> passed_;
  std::uint32_t walk_ = 0;
};

inline ChainEnd VertexChainWalker::Walk(std::span<const VertexRecord> vertices, int first, const ChainRule& rule) {
  const int n = vertices.empty() ? 0 : static_cast<int>(vertices.size()) - 1;
  int most = rule.maxVertices == ChainRule::kAsManyAsLoaded ? n : rule.maxVertices;
  if (most < 0) most = 0;
  // A chain that passes no vertex twice holds at most n of them, and one
  // that comes back to a vertex goes round for ever: a walk that ends within
  // n vertices passed none twice, and needs no marks. Only a chain that runs
  // on (a damaged one, or one longer than the rule allows) is walked again,
  // marking, to find where it comes back.
  const int plain = rule.stopAtPassedVertex && n < most ? n : most;
  if (static_cast<std::size_t>(plain) > capacity_) Reserve(static_cast<std::size_t>(plain));
  const VertexRecord* table = vertices.data();
  int* out = chain_.get();
  int length = 0;
  int v = first;
  ChainEnd end = ChainEnd::kTooLong;
  for (;;) {
    // One test for the usual case, a link to a loaded vertex (1 to n).
    if (static_cast<unsigned>(v) - 1u >= static_cast<unsigned>(n)) {
      end = v == 0 || (v < 0 && rule.negativeLinkEnds) ? ChainEnd::kEnd : ChainEnd::kBadLink;
      break;
    }
    if (length == plain) break;
    out[length++] = v;
    v = table[v].next;
  }
  length_ = static_cast<std::size_t>(length);
  if (end != ChainEnd::kTooLong || !rule.stopAtPassedVertex) return end;
  return WalkMarking(vertices, first, rule, most);
}

}  // namespace celldb
