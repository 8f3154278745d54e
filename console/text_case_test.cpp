/*
 * Checks that case changes stop at the letters: the neighbouring codes @, [, ` and { and bytes
 * above 127 stay.
 */
#include "console/text_case.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(LetterCase, OnlyTheLettersAToZChange) {
  const std::string mixed = "cell_9a.Bpv \x81\xE1{}~@[`";
  EXPECT_EQ(UpperCase(mixed), "CELL_9A.BPV \x81\xE1{}~@[`");
  EXPECT_EQ(LowerCase(mixed), "cell_9a.bpv \x81\xE1{}~@[`");
  EXPECT_EQ(UpperCase(""), "");
}

}  // namespace
}  // namespace console
