#pragma once
// The printed number form shared by every screen, report and text file.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Digits of a single-precision value: at most 7 significant digits, no
// trailing zeros, no zero before the decimal point (".5", "-.25"), exponent
// form when fixed form would need more than 7 digits ("1E-09", "1.5E+10").
std::string SingleDigits(float value);

// Printed form: a blank (or the minus sign), the digits, one trailing blank.
std::string PrintedNumber(std::int64_t value);   // " 5 ", "-5 "
std::string PrintedSingle(float value);           // " .5 ", "-2.5 "

// Number text: the printed form without the trailing blank (" 5", "-5").
std::string NumberText(std::int64_t value);
std::string NumberTextSingle(float value);

// The nearest integer, a half going to the even neighbour.
double RoundHalfEven(double value);

// A read number as a 16-bit word: rounded half to even; false (word left
// alone) when it does not fit or is not finite.
// Nearly every value read is a whole number in range: that is settled
// inline, the rest rounded out of line.
bool ToWordRounded(double value, std::int16_t& word);
inline bool ToWord(double value, std::int16_t& word) {
  if (value >= -32768.0 && value <= 32767.0) {
    const auto whole = static_cast<std::int16_t>(value);
    if (static_cast<double>(whole) == value) {
      word = whole;
      return true;
    }
  }
  return ToWordRounded(value, word);
}
// A read number as a wide integer, rounded half to even; non-finite values and
// values beyond 10^15 become +-10^15, far outside every range a file holds.
std::int64_t ToWide(double value);

// The value of a text: its leading numeric part after leading blanks
// (sign, digits, decimal point, exponent with E or D); no numeric part gives 0.
double ValueOfText(std::string_view text);

}  // namespace platform

namespace platform {

// The smallest whole number, at least `least`, that is a whole multiple of
// `base` (within the accuracy of 64-bit reals); 0 when none of the first
// thousand multiples from there is, or it would be beyond 2^24 (what a
// 32-bit real holds exactly). The units that keep a grid's values exact.
double SmallestWholeMultiple(double base, double least);

}  // namespace platform
