#pragma once
// Random rectilinear outlines for the geometry peer check and the benchmark:
// unions of grid squares that are connected, have no holes and never touch
// themselves at a corner, so that every feature and every gap is at least one
// grid step wide. Outlines come counter-clockwise or clockwise, closed by a
// repeat of the first point, with some collinear points kept.
#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace peers {

using OutlinePoints = std::vector<std::pair<int, int>>;

class RectilinearOutlines {
 public:
  // Squares of `step` units on a grid of `cells` x `cells`.
  RectilinearOutlines(unsigned seed, int step, int cells) : rng_(seed), step_(step), n_(cells) {}

  // One outline with its lower left grid corner at (x0, y0), of 1 to
  // `maxSquares` squares.
  OutlinePoints Next(int x0, int y0, int maxSquares) {
    Grid g(static_cast<std::size_t>((n_ + 2) * (n_ + 2)), 0);
    std::uniform_int_distribution<int> pick(1, n_);
    const int sx = pick(rng_), sy = pick(rng_);
    At(g, sx, sy) = 1;
    std::vector<std::pair<int, int>> squares = {{sx, sy}};
    const int target = std::uniform_int_distribution<int>(1, maxSquares)(rng_);
    for (int tries = 0; static_cast<int>(squares.size()) < target && tries < 40 * maxSquares; ++tries) {
      const auto [bx, by] = squares[std::uniform_int_distribution<std::size_t>(0, squares.size() - 1)(rng_)];
      static constexpr int kDx[] = {1, -1, 0, 0}, kDy[] = {0, 0, 1, -1};
      const int d = std::uniform_int_distribution<int>(0, 3)(rng_);
      const int x = bx + kDx[d], y = by + kDy[d];
      if (x < 1 || x > n_ || y < 1 || y > n_ || At(g, x, y)) continue;
      At(g, x, y) = 1;
      if (TouchesAtACorner(g, x, y) || HasHole(g)) {
        At(g, x, y) = 0;
        continue;
      }
      squares.emplace_back(x, y);
    }
    OutlinePoints p = Trace(g);
    for (auto& [x, y] : p) {
      x = x0 + (x - 1) * step_;
      y = y0 + (y - 1) * step_;
    }
    if (std::bernoulli_distribution(0.5)(rng_)) std::reverse(p.begin(), p.end());
    p.push_back(p.front());
    return p;
  }

 private:
  using Grid = std::vector<char>;

  char& At(Grid& g, int x, int y) const { return g[static_cast<std::size_t>(y * (n_ + 2) + x)]; }
  char Get(const Grid& g, int x, int y) const {
    if (x < 0 || y < 0 || x > n_ + 1 || y > n_ + 1) return 0;
    return g[static_cast<std::size_t>(y * (n_ + 2) + x)];
  }

  // A 2 x 2 block holding (x, y) whose diagonal pair alone is filled.
  bool TouchesAtACorner(const Grid& g, int x, int y) const {
    for (int ox : {x - 1, x})
      for (int oy : {y - 1, y}) {
        const char a = Get(g, ox, oy), b = Get(g, ox + 1, oy + 1);
        const char c = Get(g, ox + 1, oy), d = Get(g, ox, oy + 1);
        if ((a && b && !c && !d) || (c && d && !a && !b)) return true;
      }
    return false;
  }

  bool HasHole(const Grid& g) const {
    std::vector<char> seen(g.size(), 0);
    std::vector<std::pair<int, int>> stack = {{0, 0}};
    seen[0] = 1;
    std::size_t reached = 1;
    while (!stack.empty()) {
      const auto [x, y] = stack.back();
      stack.pop_back();
      static constexpr int kDx[] = {1, -1, 0, 0}, kDy[] = {0, 0, 1, -1};
      for (int d = 0; d < 4; ++d) {
        const int nx = x + kDx[d], ny = y + kDy[d];
        if (nx < 0 || ny < 0 || nx > n_ + 1 || ny > n_ + 1) continue;
        const std::size_t i = static_cast<std::size_t>(ny * (n_ + 2) + nx);
        if (seen[i] || g[i]) continue;
        seen[i] = 1;
        ++reached;
        stack.emplace_back(nx, ny);
      }
    }
    std::size_t empty = 0;
    for (char c : g) empty += c ? 0 : 1;
    return reached != empty;
  }

  // The boundary, counter-clockwise (inside on the left), one point per
  // corner of the grid; straight-through points are dropped at random.
  OutlinePoints Trace(const Grid& g) {
    std::map<std::pair<int, int>, std::pair<int, int>> next;
    for (int y = 1; y <= n_; ++y)
      for (int x = 1; x <= n_; ++x) {
        if (!Get(g, x, y)) continue;
        if (!Get(g, x, y - 1)) next[{x, y}] = {x + 1, y};
        if (!Get(g, x + 1, y)) next[{x + 1, y}] = {x + 1, y + 1};
        if (!Get(g, x, y + 1)) next[{x + 1, y + 1}] = {x, y + 1};
        if (!Get(g, x - 1, y)) next[{x, y + 1}] = {x, y};
      }
    OutlinePoints loop;
    const auto start = next.begin()->first;  // leftmost column, lowest point: always a corner
    auto at = start;
    do {
      loop.push_back(at);
      at = next.at(at);
    } while (at != start);
    OutlinePoints kept;
    std::bernoulli_distribution keepStraight(0.3);
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const auto& a = loop[(i + loop.size() - 1) % loop.size()];
      const auto& b = loop[i];
      const auto& c = loop[(i + 1) % loop.size()];
      const bool straight = (a.first == b.first && b.first == c.first) || (a.second == b.second && b.second == c.second);
      if (!straight || keepStraight(rng_)) kept.push_back(b);
    }
    return kept;
  }

  std::mt19937 rng_;
  int step_;
  int n_;
};

}  // namespace peers
