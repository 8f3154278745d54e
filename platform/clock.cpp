/*
 * Tells the time of day and the date from a base that is built once. The first call that needs the
 * base reads SOURCE_DATE_EPOCH or else the wall clock, along with the monotonic clock. Dates and
 * time texts are worked out anew at each call, and stand still when the setting is valid. The
 * seconds since midnight keep advancing from the base even then.
 */
#include "platform/clock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform {
namespace {

struct ClockBase {
  bool fixed = false;
  std::time_t fixedEpoch = 0;
  double startOfDay = 0;  // seconds since midnight when the run started
  double startMonotonic = 0;
};

double Monotonic() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// SOURCE_DATE_EPOCH as reproducible builds define it: decimal seconds, nothing else.
bool ReadSourceDateEpoch(std::time_t& epoch) {
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  // For "12abc" strtoll stops at the a, so end is not at the terminator and the setting is
  // refused.
  if (*end != '\0' || value < 0) return false;
  epoch = static_cast<std::time_t>(value);
  return true;
}

const ClockBase& Base() {
  // Runs at the first call only; a later change of SOURCE_DATE_EPOCH goes unseen.
  static const ClockBase base = [] {
    ClockBase b;
    ::tzset();
    b.startMonotonic = Monotonic();
    std::tm parts{};
    if (ReadSourceDateEpoch(b.fixedEpoch)) {
      b.fixed = true;
      ::gmtime_r(&b.fixedEpoch, &parts);
      b.startOfDay = parts.tm_hour * 3600.0 + parts.tm_min * 60.0 + parts.tm_sec;
    } else {
      timespec now{};
      ::clock_gettime(CLOCK_REALTIME, &now);
      ::localtime_r(&now.tv_sec, &parts);
      b.startOfDay = parts.tm_hour * 3600.0 + parts.tm_min * 60.0 + parts.tm_sec +
                     static_cast<double>(now.tv_nsec) / 1e9;
    }
    return b;
  }();
  return base;
}

std::tm Now() {
  const ClockBase& base = Base();
  std::tm parts{};
  if (base.fixed) {
    ::gmtime_r(&base.fixedEpoch, &parts);
  } else {
    const std::time_t now = std::time(nullptr);
    ::localtime_r(&now, &parts);
  }
  return parts;
}

}  // namespace

double SecondsSinceMidnight() {
  // Measured from the start of the run on the monotonic clock, so a change
  // of the wall clock never stretches a delay; it wraps at midnight.
  const ClockBase& base = Base();
  // A start of 86390 with 15 seconds elapsed gives 86405, which wraps to 5.
  return std::fmod(base.startOfDay + (Monotonic() - base.startMonotonic), 86400.0);
}

double MonotonicSeconds() { return Monotonic(); }

std::string DateText() {
  const std::tm t = Now();
  char buffer[32];
  // tm_mon counts from 0 and tm_year from 1900, so 2 and 126 print as 03 and 2026.
  std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  return buffer;
}

std::string TimeText() {
  const std::tm t = Now();
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return buffer;
}

CalendarTime CalendarNow() {
  const std::tm t = Now();
  return CalendarTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

}  // namespace platform
