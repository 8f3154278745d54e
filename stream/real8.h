#pragma once
// The 8-byte real of the stream format: excess-64, base-16 floating point
// (one sign bit, a 7-bit exponent of 16 biased by 64, a 56-bit fraction).
#include <array>
#include <cstdint>

namespace stream {

using Real8Bytes = std::array<std::uint8_t, 8>;

// Encodes by exact truncation of the fraction, never rounding. Values whose
// exponent would leave the 7 bits are held at the largest or smallest
// magnitude the format has; a value that is not a number is written as 0.
Real8Bytes EncodeReal8(double value);

// Decodes; the exponent is limited to -30 .. 30 first, as the readers of the
// format always have.
double DecodeReal8(const Real8Bytes& bytes);

// The two reals of the standard units, as fixed byte strings.
inline constexpr Real8Bytes kReal8Milli = {0x3E, 0x41, 0x89, 0x37, 0x4B, 0xC6, 0xA7, 0xEF};  // 0.001
inline constexpr Real8Bytes kReal8Nano = {0x39, 0x44, 0xB8, 0x2F, 0xA0, 0x9B, 0x5A, 0x53};   // 1E-9

}  // namespace stream
