#pragma once
// Time of day and date, in local time; fixed by SOURCE_DATE_EPOCH (read as UTC).
#include <string>

namespace platform {

// Seconds since midnight, with fractions (monotonic between calls of one run).
double SecondsSinceMidnight();
// Seconds on a clock that only goes forward (not fixed by
// SOURCE_DATE_EPOCH): for measuring short spans such as the blink.
double MonotonicSeconds();
// "MM-DD-YYYY"
std::string DateText();
// "HH:MM:SS"
std::string TimeText();

// The date and time of now in numbers, read at once (a stamp that never
// straddles midnight between its date and its time).
struct CalendarTime {
  int year = 0;    // e.g. 2026
  int month = 0;   // 1 to 12
  int day = 0;     // 1 to 31
  int hour = 0;    // 0 to 23
  int minute = 0;
  int second = 0;
};
CalendarTime CalendarNow();

}  // namespace platform
