#include "celldb/vertex_chain.h"

#include <algorithm>

namespace celldb {

ChainEnd VertexChainWalker::Walk(std::span<const VertexRecord> vertices, int first, const ChainRule& rule) {
  chain_.clear();
  const int n = vertices.empty() ? 0 : static_cast<int>(vertices.size()) - 1;
  if (rule.stopAtPassedVertex) {
    if (passed_.size() < vertices.size()) passed_.assign(vertices.size(), 0);
    if (++walk_ == 0) {  // the numbers wrapped round: every mark is old again
      std::fill(passed_.begin(), passed_.end(), 0u);
      walk_ = 1;
    }
  }
  int v = first;
  for (;;) {
    if (v == 0) return ChainEnd::kEnd;
    if (v < 0 || v > n) return v < 0 && rule.negativeLinkEnds ? ChainEnd::kEnd : ChainEnd::kBadLink;
    if (rule.stopAtPassedVertex) {
      std::uint32_t& mark = passed_[static_cast<std::size_t>(v)];
      if (mark == walk_) return ChainEnd::kLoop;
      mark = walk_;
    }
    if (static_cast<int>(chain_.size()) >= rule.maxVertices) return ChainEnd::kTooLong;
    chain_.push_back(v);
    v = vertices[static_cast<std::size_t>(v)].next;
  }
}

ChainEnd VertexChainWalker::Walk(const CellTables& t, int first, const ChainRule& rule) {
  const std::size_t loaded = std::min(static_cast<std::size_t>(std::max(t.nVertices, 0)) + 1, t.vertices.size());
  return Walk(std::span<const VertexRecord>(t.vertices.data(), loaded), first, rule);
}

}  // namespace celldb
