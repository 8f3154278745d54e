/*
 * Runs NormalisePath over a table of typed texts and compares the exact prefix.
 */
#include "console/normalise_path.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(NormalisePath, MakesAPrefixForFileNames) {
  struct Case { const char* typed; bool dotIsCurrent; const char* prefix; };
  // ".." gets "\" even with dotIsCurrent: just the exact text "." is emptied, and a final '.' is
  // no separator.
  const Case cases[] = {
      {"C:", false, "C:"},
      {"C:\\CHIP", false, "C:\\CHIP\\"},
      {"C:\\CHIP\\", false, "C:\\CHIP\\"},
      {"", false, ""},
      {"work/chip/", false, "work/chip/"},
      {"work/chip", false, "work/chip\\"},
      {".", true, ""},
      {".", false, ".\\"},
      {"..", true, "..\\"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(NormalisePath(k.typed, k.dotIsCurrent), k.prefix) << k.typed << " " << k.dotIsCurrent;
  }
}

}  // namespace
}  // namespace console
