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
#include <string_view>

namespace strmin {

struct StrminRun;

struct ValueChecks {
  long long limited = 0;  // values beyond the 16-bit range, limited
  long long rounded = 0;  // values that were not a whole number of DRAV units
  // The run's only: GridOfValues of the file, once values were rounded.
  std::int64_t grid = 0;

  void Add(const ValueChecks& o) {
    limited += o.limited;
    rounded += o.rounded;
  }
};

// ToDrav (the stream value divided by calmaPerDrav, limited to 16 bits,
// rounded half to even) that also counts what it changed: a quotient outside
// the range is limited, one inside it that is not a whole number (within a
// hair: the scale itself is a real and not exact) rounded. The counts are
// plain numbers, so that in the loop over a record's points they stay in
// registers.
[[gnu::always_inline]] inline std::int16_t ToDravCounting(std::int32_t streamValue, double calmaPerDrav,
                                                          long long& limited, long long& rounded) {
  const double v = static_cast<double>(streamValue) / calmaPerDrav;
  const bool outside = !(v >= -32768.0 && v <= 32767.0);
  limited += outside;
  const double c = outside ? (v < 0 ? -32768.0 : 32767.0) : v;
  // Rounded as ToDrav rounds, halves to even (exact below 2^51).
  constexpr double kRounder = 6755399441055744.0;
  const double r = (c + kRounder) - kRounder;
  rounded += std::abs(c - r) > 1e-6;
  return static_cast<std::int16_t>(r);
}

inline std::int16_t ToDravChecked(std::int32_t streamValue, double calmaPerDrav, ValueChecks& checks) {
  return ToDravCounting(streamValue, calmaPerDrav, checks.limited, checks.rounded);
}

// The greatest common divisor of the coordinates and widths of every
// element of a stream file (its XY and WIDTH records): the coarsest grid its
// values lie on; 0 when there is none, or the file is read through the VAX
// filter. Read once, only when values were rounded, so that a file read at
// the right units pays nothing for it.
std::int64_t GridOfValues(std::string_view bytes);

// The DRAV units per physical unit at which every value on `grid` is a
// whole number of DRAV units: one DRAV unit to the grid. 0 when no such
// number is a whole one.
double ExactDravUnits(std::int64_t grid, double userUnitsPerCalma);

// Once, at the end of the conversion: the values rounded, with the units
// that would have kept them (message panel, standard error, report).
void ShowRoundedValues(StrminRun& run);

}  // namespace strmin
