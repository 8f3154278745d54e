#pragma once
// The conversion: the library records, the chosen cells rank by rank, ENDLIB
// and the padding, and the ending on screen and printer.
#include "strmout/strmout_run.h"

namespace strmout {

// The twelve BGNLIB / BGNSTR values of a date and time: year (last two
// digits), month, day, hour, minute, second, twice.
struct StampParts {
  int year, month, day, hour, minute, second;
};
std::array<std::int16_t, 12> TimeStamp(const StampParts& t);

// Writes the stream file and shows the ending; returns the exit status.
int RunConversion(StrmoutRun& run);

}  // namespace strmout
