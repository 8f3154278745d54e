/*
 * Checks both name rules against tables of accepted and refused stems, printing the stem on
 * failure to show which entry broke.
 */
#include "platform/dos_name.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(DosName, DeviceNamesInAnyLetterCase) {
  for (const char* device : {"CON", "con", "Con", "NUL", "nul", "AUX", "aUx", "PRN", "prn", "CLOCK$", "clock$",
                             "COM1", "com1", "Com9", "LPT1", "lpt9", "LpT5"}) {
    EXPECT_TRUE(IsDeviceName(device)) << device;
    EXPECT_FALSE(IsDosFileStem(device)) << device;
  }
  // Near misses of device names: COM0 is below the digit range, COM10 has five characters, COM has
  // no digit.
  for (const char* stem : {"CONX", "CO", "COM", "COM0", "COM10", "LPT0", "NULL", "AUX1", "CLOCK", "P", "B"}) {
    EXPECT_FALSE(IsDeviceName(stem)) << stem;
    EXPECT_TRUE(IsDosFileStem(stem)) << stem;
  }
}

TEST(DosName, StemsOfOneToEightCharactersWithoutForbiddenOnes) {
  for (const char* ok : {"A", "a_b-c", "ABCDEFGH", "X$", "\x80\xE1", "{~}!#%&'"}) EXPECT_TRUE(IsDosFileStem(ok)) << ok;
  // ABCDEFGHI is one character over the limit of eight; 0x1f is the last code before the blank.
  for (const char* bad : {"", "ABCDEFGHI", "A B", "A\tB", "A.B", "A/B", "A\\B", "A:", "A*", "A+", "A,", "A;", "A<",
                          "A=", "A>", "A?", "A[", "A]", "A|", "A\"", "A\x7f", "A\x1f"}) {
    EXPECT_FALSE(IsDosFileStem(bad)) << bad;
  }
}

}  // namespace
}  // namespace platform
