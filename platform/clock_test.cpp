/*
 * Checks the clock's fixed and live readings, and the joining and splitting of command arguments.
 * Each clock check runs in a child process that sets or clears SOURCE_DATE_EPOCH and sets a time
 * zone before its first clock call, because the base cannot be rebuilt afterwards. The outcome
 * comes back as the exit status, 0 for success.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "tests/testkit/child_process.h"
#include "platform/command_tail.h"

namespace platform {
namespace {

// The clock reads its setting once per run, so each run is a child process.
int InChildWithEpoch(const char* epoch, const std::function<bool()>& check) {
  return testkit::RunInChild([&] {
    if (epoch != nullptr) {
      ::setenv("SOURCE_DATE_EPOCH", epoch, 1);
    } else {
      ::unsetenv("SOURCE_DATE_EPOCH");
    }
    ::setenv("TZ", "America/New_York", 1);
    return check() ? 0 : 1;
  });
}

TEST(Clock, SourceDateEpochFixesDateAndTimeReadAsUtc) {
  // 2026-03-04 05:06:07 UTC
  EXPECT_EQ(InChildWithEpoch("1772600767", [] {
              return DateText() == "03-04-2026" && TimeText() == "05:06:07";
            }), 0);
  // In New York this instant is 19:00 on 12-31-1969, so a reading in local time would fail here.
  EXPECT_EQ(InChildWithEpoch("0", [] { return DateText() == "01-01-1970" && TimeText() == "00:00:00"; }), 0);
  EXPECT_EQ(InChildWithEpoch("1772600767", [] {
              const CalendarTime t = CalendarNow();
              return t.year == 2026 && t.month == 3 && t.day == 4 && t.hour == 5 && t.minute == 6 && t.second == 7;
            }), 0);
}

TEST(Clock, SecondsSinceMidnightStartsAtTheFixedTimeAndStillAdvances) {
  EXPECT_EQ(InChildWithEpoch("1772600767", [] {
              const double first = SecondsSinceMidnight();
              timespec pause{0, 20'000'000};
              ::nanosleep(&pause, nullptr);
              const double second = SecondsSinceMidnight();
              // 05:06:07 is 5 * 3600 + 6 * 60 + 7 = 18367 seconds; the bound of 0.019 leaves a
              // little slack under the 20 ms pause.
              return first >= 18367.0 && first < 18368.0 && second - first >= 0.019 && second - first < 1.0;
            }), 0);
}

TEST(Clock, WithoutTheSettingTheTextsHaveTheirForms) {
  EXPECT_EQ(InChildWithEpoch(nullptr, [] {
              return std::regex_match(DateText(), std::regex(R"(\d\d-\d\d-\d\d\d\d)")) &&
                     std::regex_match(TimeText(), std::regex(R"(\d\d:\d\d:\d\d)")) &&
                     SecondsSinceMidnight() >= 0 && SecondsSinceMidnight() < 86400;
            }), 0);
  // A malformed setting is ignored rather than taken as some date.
  EXPECT_EQ(InChildWithEpoch("12abc", [] { return DateText() != "01-01-1970"; }), 0);
}

TEST(CommandTail, JoinsTheArgumentsAndUpperCasesLettersOnly) {
  char prog[] = "pxf", a[] = "}", b[] = "c:\\chip\\", c[] = "inv_2", d[] = "\xE9t\xE9";
  char* argv[] = {prog, a, b, c, d, nullptr};
  // The program's name is left out, and the byte E9 keeps its value because it is no ASCII letter.
  EXPECT_EQ(CommandTail(5, argv), "} C:\\CHIP\\ INV_2 \xE9T\xE9");
  EXPECT_EQ(CommandTail(1, argv), "");
  EXPECT_EQ(SplitWords("  PXF  }   A B "), (std::vector<std::string>{"PXF", "}", "A", "B"}));
  EXPECT_TRUE(SplitWords("   ").empty());
}

}  // namespace
}  // namespace platform
