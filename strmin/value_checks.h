#pragma once
// Coordinates and widths that the conversion to DRAV units could not keep as
// they were: limited to the 16-bit range, or rounded to the DRAV grid. Kept
// per structure, summed over the run, so that nothing changes without a
// word: a limited value is named with its structure and fails the run; the
// rounded ones are counted in one warning that says which number of DRAV
// units per physical unit would have kept them all.
#include <cmath>
#include <cstdint>
#include <numeric>

namespace strmin {

struct StrminRun;

struct ValueChecks {
  long long limited = 0;  // values beyond the 16-bit range, limited
  long long rounded = 0;  // values that were not a whole number of DRAV units
  // The greatest common divisor of every stream value seen (0 before the
  // first non-zero one): the coarsest grid the values lie on.
  std::int64_t grid = 0;

  void Add(const ValueChecks& o) {
    limited += o.limited;
    rounded += o.rounded;
    SeeGrid(o.grid);
  }
  void SeeGrid(std::int64_t v) {
    if (v < 0) v = -v;
    // Once the grid is 1 nothing can make it finer: every value after that
    // costs one compare.
    if (grid == 1 || v == 0) return;
    if (grid == 0 || v % grid != 0) grid = std::gcd(grid, v);
  }
};

// ToDrav (the stream value divided by calmaPerDrav, limited to 16 bits,
// rounded half to even) that also counts what it changed.
inline std::int16_t ToDravChecked(std::int32_t streamValue, double calmaPerDrav, ValueChecks& checks) {
  const double v = static_cast<double>(streamValue) / calmaPerDrav;
  checks.SeeGrid(streamValue);
  // Rounded as ToDrav rounds (halves to even), exact for |v| < 2^51; a value
  // larger than that is far outside the range anyway.
  constexpr double kRounder = 6755399441055744.0;
  const double r = (v + kRounder) - kRounder;
  if (!(r >= -32768.0 && r <= 32767.0)) {
    ++checks.limited;
    return v < 0 ? std::int16_t{-32768} : std::int16_t{32767};
  }
  // A quotient within a hair of a whole number is that number: the scale
  // itself is a real and not exact.
  if (std::abs(v - r) > 1e-6) ++checks.rounded;
  return static_cast<std::int16_t>(r);
}

// The DRAV units per physical unit at which every stream value seen is a
// whole number of DRAV units: one DRAV unit to the grid the values lie on.
// 0 when no such number is a whole one.
double ExactDravUnits(const ValueChecks& checks, double userUnitsPerCalma);

// At the end of a structure: its values go into the run's, and limited ones
// are named with the structure (a message and a report line) and fail the
// run.
void EndStructureValues(StrminRun& run);

// Once, at the end of the conversion: the values rounded, with the units
// that would have kept them (message panel, standard error, report).
void ShowRoundedValues(StrminRun& run);

}  // namespace strmin
