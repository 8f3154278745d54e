#pragma once
// Time of day and date, in local time; fixed by SOURCE_DATE_EPOCH (read as UTC).
#include <string>

namespace platform {

// Seconds since midnight, with fractions (monotonic between calls of one run).
double SecondsSinceMidnight();
// "MM-DD-YYYY"
std::string DateText();
// "HH:MM:SS"
std::string TimeText();

}  // namespace platform
