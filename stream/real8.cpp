#include "stream/real8.h"

#include <cmath>

namespace stream {

Real8Bytes EncodeReal8(double value) {
  Real8Bytes bytes{};
  if (value == 0 || std::isnan(value)) return bytes;
  int exponent = 64;
  double m = std::fabs(value);
  // Dividing and multiplying by 16 is exact in binary floating point, so the
  // fraction below is the value's own bits.
  while (m >= 1 || m < 1.0 / 16) {
    if (m >= 1) {
      if (exponent == 127) {  // beyond the format: the largest magnitude
        m = 1 - std::ldexp(1.0, -56);
        break;
      }
      m /= 16;
      ++exponent;
    } else {
      if (exponent == 0) {  // below the format: the smallest normal magnitude
        m = 1.0 / 16;
        break;
      }
      m *= 16;
      --exponent;
    }
  }
  bytes[0] = static_cast<std::uint8_t>(exponent | (value < 0 ? 0x80 : 0));
  for (int b = 1; b <= 56 && m > 0; ++b) {
    const double bit = std::ldexp(1.0, -b);
    if (m >= bit) {
      m -= bit;
      bytes[1 + (b - 1) / 8] = static_cast<std::uint8_t>(bytes[1 + (b - 1) / 8] | (0x80 >> ((b - 1) % 8)));
    }
  }
  return bytes;
}

double DecodeReal8(const Real8Bytes& bytes) {
  bool allZero = true;
  for (std::uint8_t b : bytes) allZero = allZero && b == 0;
  if (allZero) return 0;
  int exponent = (bytes[0] & 0x7F) - 64;
  if (exponent > 30) exponent = 30;
  if (exponent < -30) exponent = -30;
  std::uint64_t fraction = 0;
  for (int i = 1; i < 8; ++i) fraction = (fraction << 8) | bytes[i];
  const double magnitude = std::ldexp(static_cast<double>(fraction), 4 * exponent - 56);
  return (bytes[0] & 0x80) != 0 ? -magnitude : magnitude;
}

}  // namespace stream
