#include "celldb/vertex_chain.h"

#include <algorithm>

namespace celldb {

VertexChainWalker::VertexChainWalker(int vertexSlots) { Reserve(static_cast<std::size_t>(std::max(vertexSlots, 0))); }

void VertexChainWalker::Reserve(std::size_t entries) {
  if (entries <= capacity_) return;
  chain_ = std::make_unique_for_overwrite<int[]>(entries);
  capacity_ = entries;
}

ChainEnd VertexChainWalker::WalkMarking(std::span<const VertexRecord> vertices, int first, const ChainRule& rule,
                                        int most) {
  const int n = static_cast<int>(vertices.size()) - 1;
  if (passed_.size() < vertices.size()) passed_.assign(vertices.size(), 0);
  if (++walk_ == 0) {  // the numbers wrapped round: every mark is old again
    std::fill(passed_.begin(), passed_.end(), 0u);
    walk_ = 1;
  }
  int* out = chain_.get();
  int length = 0;
  int v = first;
  for (;;) {
    // The plain walk found every link of this chain in the table up to
    // here; the checks stay for what lies beyond.
    if (v == 0) break;
    if (v < 0 || v > n) {
      length_ = static_cast<std::size_t>(length);
      return v < 0 && rule.negativeLinkEnds ? ChainEnd::kEnd : ChainEnd::kBadLink;
    }
    std::uint32_t& mark = passed_[static_cast<std::size_t>(v)];
    if (mark == walk_) {
      length_ = static_cast<std::size_t>(length);
      return ChainEnd::kLoop;
    }
    mark = walk_;
    if (length == most) {
      length_ = static_cast<std::size_t>(length);
      return ChainEnd::kTooLong;
    }
    out[length++] = v;
    v = vertices[static_cast<std::size_t>(v)].next;
  }
  length_ = static_cast<std::size_t>(length);
  return ChainEnd::kEnd;
}

}  // namespace celldb
