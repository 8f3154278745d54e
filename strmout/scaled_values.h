#pragma once
// Coordinates and widths that scaling to CALMA units did not keep exact:
// counted for the run, with the grid the values lie on, so that one warning
// at the end can say how many and which number of CALMA units per physical
// unit would have kept them all.
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>

#include "stream/stream_writer.h"

namespace strmout {

struct StrmoutRun;

struct ScaledValues {
  long long rounded = 0;
  // The greatest common divisor of every DRAV value scaled (0 before the
  // first non-zero one).
  std::int64_t grid = 0;
  // The scale as the operator gave it, before the 32-bit real (the CALMA
  // units over the DRAV units per physical unit): what a value scaled
  // exactly would be. Set once before the first structure.
  double exactScale = 0;
  // False for a whole scale that the 32-bit real holds exactly: every
  // product is then whole, and nothing needs counting or the grid.
  bool mayRound = true;
  void SetScale(double exact, float scale) {
    exactScale = exact;
    mayRound = !(exact == std::floor(exact) && static_cast<double>(scale) == exact);
  }

  void See(int value) {
    // Once the grid is 1 nothing makes it finer: one compare a value.
    if (grid == 1) return;
    const std::uint32_t v = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    if (v == 0) return;
    // On the grid 2^k * d (d odd) when the low k bits are 0 and the rest times
    // the inverse of d modulo 2^32 is at most 2^32 / d: no division for the
    // values of a drawing on a coarse grid, which all pass here.
    if (grid != 0 && (v & lowMask) == 0 && (v >> shift) * inverse <= most) return;
    SetGrid(std::gcd(grid, static_cast<std::int64_t>(v)));
  }

  // Takes in the values another ScaledValues of the same scale has seen.
  void Add(const ScaledValues& other) {
    rounded += other.rounded;
    if (other.grid != 0) SetGrid(grid == 0 ? other.grid : std::gcd(grid, other.grid));
  }

 private:
  std::uint32_t lowMask = 0, shift = 0, inverse = 0, most = 0;
  void SetGrid(std::int64_t g) {
    grid = g;
    const auto u = static_cast<std::uint32_t>(g);  // at most 2^31, as the values
    shift = static_cast<std::uint32_t>(__builtin_ctz(u));
    lowMask = (1u << shift) - 1;
    const std::uint32_t d = u >> shift;
    std::uint32_t x = d;  // Newton's iteration doubles the good bits each time
    for (int i = 0; i < 5; ++i) x *= 2 - d * x;
    inverse = x;
    most = 0xFFFFFFFFu / d;
  }
};

// ScaleToInt32 with `scale`, the 32-bit real the file is written with, that
// also counts a value whose exact product (`exactScale`, the CALMA units over
// the DRAV units per physical unit) is not the whole number written.
inline bool ScaleCounted(ScaledValues& s, double exactScale, int value, double scale, std::int32_t& out) {
  if (!stream::ScaleToInt32(value, scale, out)) return false;
  if (!s.mayRound) return true;
  s.See(value);
  if (std::abs(value * exactScale - static_cast<double>(out)) > 1e-6) ++s.rounded;
  return true;
}

// The CALMA units per physical unit, at least those chosen, at which every
// value scaled is a whole number of CALMA units: 0 when none is found.
double ExactCalmaUnits(const ScaledValues& s, double calmaUnitsPerUnit, double dravUnitsPerUnit);

// Once, after the last structure: the count of values rounded and the
// units that would keep them, in the message panel, on standard error and
// in the report.
void ShowRoundedValues(StrmoutRun& run);

}  // namespace strmout
