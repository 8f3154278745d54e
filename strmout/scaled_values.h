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

  void See(int value) {
    const std::int64_t v = value < 0 ? -static_cast<std::int64_t>(value) : value;
    // Once the grid is 1 nothing makes it finer.
    if (grid == 1 || v == 0) return;
    if (grid == 0 || v % grid != 0) grid = std::gcd(grid, v);
  }
};

// ScaleToInt32 with `scale`, the 32-bit real the file is written with, that
// also counts a value whose exact product (`exactScale`, the CALMA units over
// the DRAV units per physical unit) is not the whole number written.
inline bool ScaleCounted(ScaledValues& s, double exactScale, int value, double scale, std::int32_t& out) {
  if (!stream::ScaleToInt32(value, scale, out)) return false;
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
