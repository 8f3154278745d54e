/*
 * Checks the conversions between numbers and text, and the roundings to whole numbers, by exact
 * expected results. The table-driven tests stream the input into each expectation, so a failure
 * names its row. No state is shared between tests, so they can run in any order. The expected
 * strings fix blanks, signs and digits exactly, so a change of layout in the formatting code shows
 * up here.
 */
#include "platform/number_form.h"

#include <gtest/gtest.h>

#include <cmath>

namespace platform {
namespace {

TEST(NumberForm, IntegersCarryALeadingBlankOrMinusAndOneTrailingBlank) {
  struct Case { std::int64_t value; const char* printed; const char* text; };
  const Case cases[] = {
      {0, " 0 ", " 0"},         {5, " 5 ", " 5"},         {-5, "-5 ", "-5"},
      {32767, " 32767 ", " 32767"}, {-32768, "-32768 ", "-32768"},
      {1234567890123, " 1234567890123 ", " 1234567890123"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrintedNumber(c.value), c.printed) << c.value;
    EXPECT_EQ(NumberText(c.value), c.text) << c.value;
  }
}

TEST(NumberForm, SinglesShowSevenSignificantDigitsWithoutTrailingZeros) {
  struct Case { float value; const char* digits; };
  const Case cases[] = {
      {0.0f, "0"},
      {-0.0f, "0"},
      {1.0f, "1"},
      {-1.0f, "-1"},
      {0.5f, ".5"},
      {-0.5f, "-.5"},
      {-0.25f, "-.25"},
      {2.5f, "2.5"},
      {3.1f, "3.1"},             // float 3.0999999, rounded to 7 digits
      {0.1f, ".1"},
      {0.84742721f, ".8474272"},
      {123.456f, "123.456"},
      {1234567.0f, "1234567"},
      {9999999.0f, "9999999"},
      {12345678.0f, "1.234568E+07"},
      {1e7f, "1E+07"},
      {1e10f, "1E+10"},
      {1.5e10f, "1.5E+10"},
      {-1.5e10f, "-1.5E+10"},
      {3e38f, "3E+38"},
      {0.001f, ".001"},
      {0.000001f, ".000001"},    // 5 zeros + 1 digit fits in 7
      {0.0000001f, ".0000001"},  // 6 zeros + 1 digit: still 7
      {0.00000001f, "1E-08"},
      {0.0001234f, ".0001234"},
      {0.00012345f, "1.2345E-04"},
      {1e-9f, "1E-09"},
      {2.5e-20f, "2.5E-20"},
      {0.99999999f, "1"},        // rounds up to the next power of ten
      {9999999.5f, "1E+07"},
  };
  for (const Case& c : cases) EXPECT_EQ(SingleDigits(c.value), c.digits) << c.value;
}

TEST(NumberForm, PrintedSinglesHaveTheIntegerLayout) {
  EXPECT_EQ(PrintedSingle(0.5f), " .5 ");
  EXPECT_EQ(PrintedSingle(-2.5f), "-2.5 ");
  EXPECT_EQ(PrintedSingle(1e10f), " 1E+10 ");
  EXPECT_EQ(NumberTextSingle(4.0f), " 4");
  EXPECT_EQ(NumberTextSingle(-0.5f), "-.5");
}

// The result is built from the floor: -2.5 has floor -3 and fraction 0.5, and as -3 is odd it goes
// up to -2. 0.49999999999999994 guards against rounding by adding 0.5 first, since that sum would
// itself round to 1.
TEST(NumberForm, RoundingTakesAHalfToTheEvenNeighbour) {
  struct Case { double value, rounded; };
  const Case cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2},
                        {17.5, 18}, {2.4999, 2}, {2.5001, 3}, {-0.4, 0}, {7, 7},
                        {-1.5, -2}, {-0.5, 0}, {0.49999999999999994, 0}, {32766.5, 32766},
                        {32767.5, 32768}, {-32768.5, -32768}, {4503599627370497.0, 4503599627370497.0},
                        {1e300, 1e300}};
  // Zero and minus zero compare equal here, so the sign needs the signbit checks below.
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
  // A value rounding to zero keeps its sign; what is no number stays so.
  EXPECT_TRUE(std::signbit(RoundHalfEven(-0.5)));
  EXPECT_TRUE(std::signbit(RoundHalfEven(-0.2)));
  EXPECT_FALSE(std::signbit(RoundHalfEven(0.5)));
  EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""))));
  EXPECT_EQ(RoundHalfEven(-HUGE_VAL), -HUGE_VAL);
}

TEST(NumberForm, ReadNumbersBecomeWordsOnlyWhenTheyFit) {
  struct Case {
    double value;
    bool fits;
    std::int16_t word;
  } cases[] = {{2.5, true, 2},      {-32768.4, true, -32768}, {32767.5, false, 0}, {-32768.6, false, 0},
               {1e99, false, 0},    {NAN, false, 0},          {-INFINITY, false, 0}};
  for (const Case& c : cases) {
    // A start value found in no row shows that a refused number leaves the word untouched.
    std::int16_t word = 7;
    EXPECT_EQ(ToWord(c.value, word), c.fits) << c.value;
    EXPECT_EQ(word, c.fits ? c.word : 7) << c.value;
  }
  EXPECT_EQ(ToWide(3.5), 4);
  EXPECT_EQ(ToWide(-1e30), -1000000000000000);
  EXPECT_EQ(ToWide(NAN), 1000000000000000);
}

// Up to 15 digits take the short integer path; a further digit, a point or an exponent letter
// sends the text through from_chars. An exponent without digits is dropped, so "1E+" gives 1.
TEST(NumberForm, ValueOfTextTakesTheLeadingNumericPart) {
  struct Case { const char* text; double value; };
  const Case cases[] = {
      {"", 0},          {"ABC", 0},      {"12X", 12},       {"-0.5", -0.5},
      {".5", 0.5},      {"  42", 42},    {"+7", 7},         {"1D3", 1000},
      {"1E3", 1000},    {"2.5e-1", 0.25}, {"1E", 1},        {"1E+", 1},
      {"-", 0},         {".", 0},        {"- 5", 0},        {"3.25,4", 3.25},
      {"  -12 34", -12}, {"1.5d+2x", 150}, {"007", 7},      {"5.", 5},
      {"-32768", -32768}, {"12e2", 1200},  {"12,5", 12},     {"\t9", 9},
      {"123456789012345", 123456789012345.0}, {"1234567890123456789", 1234567890123456789.0},
      {"000000000000000000012", 12},        {"-1234567890123456.5", -1234567890123456.5},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ValueOfText(c.text), c.value) << c.text;
  // The sign is applied after the conversion to double, as an integer zero could not carry it.
  EXPECT_TRUE(std::signbit(ValueOfText("-0")));
}

TEST(NumberForm, ValueOfTextSaturatesBeyondTheRangeOfADouble) {
  EXPECT_GT(ValueOfText("1E999"), 1e300);
  EXPECT_LT(ValueOfText("-1E999"), -1e300);
  EXPECT_EQ(ValueOfText("1E-999"), 0.0);
}

}  // namespace
}  // namespace platform
