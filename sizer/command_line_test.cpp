/*
 * Checks the command word functions with tables of words and expected results, mostly at the
 * edges: halves, range ends, overflow and words that are only partly numbers. Each function is
 * called directly, without a console or a drawing.
 */
#include "sizer/command_line.h"

#include <gtest/gtest.h>

namespace sizer {
namespace {

// 65541 is 65536 + 5 and would pass as layer 5 if it were cut to 16 bits before the range test.
// 4E1 is 40 and refused, 3E1 is 30 and accepted.
TEST(CommandLine, LayerWordToTheNearestLayer) {
  struct Case {
    const char* word;
    int layer;  // 0: refused
  } const cases[] = {
      {"5", 5},   {"1", 1},     {"32", 32},    {"0", 0},      {"33", 0},          {"ABC", 0},
      {"5X", 5},  {"1.5", 2},   {"2.5", 2},    {"32.5", 32},  {"0.5", 0},         {"32.6", 0},
      {"-1", 0},  {"4E1", 0},   {"3E1", 30},   {"65541", 0},  {"1E300", 0},       {"-1E300", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const auto layer = LayerFromWord(c.word);
    // 0 can stand for a refusal because no accepted layer is 0.
    EXPECT_EQ(layer.value_or(0), c.layer);
  }
}

TEST(CommandLine, DistanceInDravUnits) {
  EXPECT_FALSE(DistanceFromWord("1E39").has_value());
  EXPECT_EQ(DistanceFromWord("-0.5").value_or(0), -0.5f);
  // Only a number as a whole is a distance: read as 0 the others would
  // change nothing and still report every box and path expanded.
  for (const char* word : {"X", "ABC", "0,5", "0.5X", "1E", ".", "-", "1.2.3", ""}) {
    SCOPED_TRACE(word);
    EXPECT_FALSE(DistanceFromWord(word).has_value());
  }
  // "0" is a number as a whole and passes here; DistanceInUnits is what refuses it, as the cases
  // below show.
  for (const char* word : {"0.5", "-.25", "+2", "5.", "1E-1", "2D1", "0"}) {
    SCOPED_TRACE(word);
    EXPECT_TRUE(DistanceFromWord(word).has_value());
  }
  // Halves go to the even neighbour: 0.625 * 4 = 2.5 gives 2, 0.875 * 4 = 3.5 gives 4, and 0.125 *
  // 4 = 0.5 gives 0, which is refused.
  struct Case {
    float physical, units;
    float distanceF;
    int distanceI;
    bool fits;
  } const cases[] = {
      {-0.5f, 4, -2, -2, true},   {0.1f, 4, 0.4f, 0, false}, {0.625f, 4, 2.5f, 2, true},
      {0.125f, 4, 0.5f, 0, false}, {-0.1f, 4, 0, 0, false},  {0, 4, 0, 0, false},
      {0.875f, 4, 3.5f, 4, true}, {8191.75f, 4, 32767, 32767, true}, {-8192, 4, -32768, -32768, true},
      {8192, 4, 0, 0, false},     {3e38f, 10, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.physical);
    const auto d = DistanceInUnits(c.physical, c.units);
    ASSERT_EQ(d.has_value(), c.fits);
    // For refused cases the expected distances in the table are never compared.
    if (!d) continue;
    EXPECT_EQ(d->distanceF, c.distanceF);
    EXPECT_EQ(d->distanceI, c.distanceI);
  }
}

TEST(CommandLine, WordsAfterTheDotAreRefusedAndNamesPastTheTenthKeptApart) {
  const SizerCommand all = ParseCommandWords({"5", "2", "."});
  EXPECT_TRUE(all.allCells);
  EXPECT_FALSE(all.showHelp);
  EXPECT_TRUE(all.cellNames.empty());
  const SizerCommand more = ParseCommandWords({"5", "2", ".", "X"});
  EXPECT_TRUE(more.showHelp);
  EXPECT_TRUE(more.wordsAfterDot);
  std::vector<std::string> words = {"5", "2"};
  // Twelve names after two words make 14 words, two over the limit, so C11 and C12 are the ones
  // set apart.
  for (int i = 1; i <= 12; ++i) words.push_back("C" + std::to_string(i));
  const SizerCommand named = ParseCommandWords(words);
  EXPECT_FALSE(named.allCells);
  ASSERT_EQ(named.cellNames.size(), 10u);
  EXPECT_EQ(named.cellNames.back(), "C10");
  EXPECT_EQ(named.namesPastTheTenth, (std::vector<std::string>{"C11", "C12"}));
  EXPECT_TRUE(all.namesPastTheTenth.empty());
  EXPECT_TRUE(ParseCommandWords({"5", "2"}).showHelp);
  EXPECT_FALSE(ParseCommandWords({"5", "2", "A"}).showHelp);
  EXPECT_EQ(ParseCommandWords({"5", "2", ".A"}).cellNames, std::vector<std::string>{".A"});
}

}  // namespace
}  // namespace sizer
