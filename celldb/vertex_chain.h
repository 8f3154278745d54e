#pragma once
// The walk of a path's vertex chain: from `firstVertex` along `next` until a
// link of 0. Every tool that reads paths walks it; they differ only in where
// a damaged chain (a link outside the loaded vertices, a loop, one too long)
// stops, which each states as its ChainRule, so a damaged file behaves in
// each as it always has.
#include <climits>
#include <cstdint>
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
  int maxVertices = INT_MAX;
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
  explicit VertexChainWalker(int vertexSlots = 0) : passed_(static_cast<std::size_t>(vertexSlots) + 1, 0) {}

  // The chain from `first` through `vertices` (entry 0 unused, the loaded
  // vertices 1 to size-1), under `rule`: the vertex indices in Chain().
  // A first vertex of 0 is an empty chain that ends well; one outside the
  // table an empty chain ending at a bad link.
  ChainEnd Walk(std::span<const VertexRecord> vertices, int first, const ChainRule& rule);
  // The same through the vertices loaded in the tables.
  ChainEnd Walk(const CellTables& t, int first, const ChainRule& rule);

  const std::vector<int>& Chain() const { return chain_; }

 private:
  std::vector<int> chain_;
  // Vertices the current walk passed carry its number, so that no walk has
  // to clear the marks of the one before.
  std::vector<std::uint32_t> passed_;
  std::uint32_t walk_ = 0;
};

}  // namespace celldb
