#include "platform/number_form.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace platform {
namespace {

constexpr int kSingleDigits = 7;

// Formatting and parsing go through to_chars/from_chars so that a locale set
// for the terminal (a decimal comma) never changes a file's numbers.
std::string Plain(std::int64_t value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string SingleDigits(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
  if (value == 0.0f) return "0";

  // The float's value rounded to 7 significant digits: "d.ddddddE±x".
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(std::fabs(value)),
                              std::chars_format::scientific, kSingleDigits - 1);
  std::string text(buffer, result.ptr);
  const std::size_t e = text.find('e');
  std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
  const int exponent = std::atoi(text.c_str() + e + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());

  std::string out = value < 0 ? "-" : "";
  if (exponent >= 0 && exponent < kSingleDigits) {
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      out += digits + std::string(whole - digits.size(), '0');
    } else {
      out += digits.substr(0, whole) + "." + digits.substr(whole);
    }
  } else if (exponent < 0 && (-exponent - 1) + count <= kSingleDigits) {
    out += "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else {
    out += digits.substr(0, 1);
    if (count > 1) out += "." + digits.substr(1);
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) out += "0";
    out += Plain(magnitude);
  }
  return out;
}

// Built in one buffer: files of numbers format millions of them.
std::string NumberText(std::int64_t value) {
  char buffer[32];
  buffer[0] = ' ';
  char* const start = value < 0 ? buffer : buffer + 1;
  const auto result = std::to_chars(start, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string NumberTextSingle(float value) {
  std::string digits = SingleDigits(value);
  return digits[0] == '-' ? digits : " " + digits;
}

std::string PrintedNumber(std::int64_t value) {
  char buffer[32];
  buffer[0] = ' ';
  char* const start = value < 0 ? buffer : buffer + 1;
  auto result = std::to_chars(start, buffer + sizeof buffer - 1, value);
  *result.ptr++ = ' ';
  return std::string(buffer, result.ptr);
}

std::string PrintedSingle(float value) { return NumberTextSingle(value) + " "; }

// Worked out from the fraction rather than through the floating-point
// environment, whose mode changes cost more than the rest of a number read.
double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  const double below = std::floor(value);
  const double fraction = value - below;  // exact for every finite double
  if (fraction == 0) return value;
  // A fraction is only possible below 2^52, so `below` fits 64 bits.
  const bool odd = (static_cast<std::int64_t>(below) & 1) != 0;
  const double rounded = fraction > 0.5 || (fraction == 0.5 && odd) ? below + 1 : below;
  // A value that rounds to zero keeps its sign, as the hardware rounding does.
  return rounded == 0 ? std::copysign(0.0, value) : rounded;
}

bool ToWordRounded(double value, std::int16_t& word) {
  if (!std::isfinite(value)) return false;
  const double rounded = RoundHalfEven(value);
  if (rounded < -32768.0 || rounded > 32767.0) return false;
  word = static_cast<std::int16_t>(rounded);
  return true;
}

std::int64_t ToWide(double value) {
  constexpr double kFarOutside = 1e15;
  if (!std::isfinite(value)) return static_cast<std::int64_t>(kFarOutside);
  const double rounded = RoundHalfEven(value);
  if (rounded > kFarOutside) return static_cast<std::int64_t>(kFarOutside);
  if (rounded < -kFarOutside) return -static_cast<std::int64_t>(kFarOutside);
  return static_cast<std::int64_t>(rounded);
}

double ValueOfText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // Most items are short integers: their value is exact in a double, so no
  // text needs to be built for them.
  {
    std::size_t j = i;
    const bool negative = j < text.size() && text[j] == '-';
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t firstDigit = j;
    std::int64_t whole = 0;
    while (j < text.size() && j - firstDigit < 15 && text[j] >= '0' && text[j] <= '9') {
      whole = whole * 10 + (text[j++] - '0');
    }
    const bool moreFollows = j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == '.' ||
                                                 text[j] == 'E' || text[j] == 'e' || text[j] == 'D' ||
                                                 text[j] == 'd');
    if (j > firstDigit && !moreFollows) {
      const double magnitude = static_cast<double>(whole);
      return negative ? -magnitude : magnitude;
    }
  }
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  bool anyDigit = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    number += text[i++];
    anyDigit = true;
  }
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      number += text[i++];
      anyDigit = true;
    }
  }
  if (!anyDigit) return 0.0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    bool exponentDigit = false;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      exponent += text[j++];
      exponentDigit = true;
    }
    if (exponentDigit) number += exponent;
  }
  double value = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the nearest value that is one, so
    // a caller's range check refuses it rather than meeting an infinity.
    const bool negative = number[0] == '-';
    const std::size_t ePos = number.find('e');
    const bool tiny = ePos != std::string::npos && number[ePos + 1] == '-';
    if (tiny) return negative ? -0.0 : 0.0;
    return negative ? -DBL_MAX : DBL_MAX;
  }
  return value;
}

}  // namespace platform

namespace platform {

double SmallestWholeMultiple(double base, double least) {
  if (!(base > 0) || !std::isfinite(base) || !std::isfinite(least)) return 0;
  const double first = std::max(std::ceil(least / base - 1e-9), 1.0);
  for (double m = first; m <= first + 1000; ++m) {
    const double v = m * base;
    const double whole = std::round(v);
    if (whole > 16777216.0) return 0;
    if (whole >= 1 && std::abs(v - whole) <= 1e-12 * whole) return whole;
  }
  return 0;
}

}  // namespace platform
