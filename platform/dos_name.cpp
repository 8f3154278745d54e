/*
 * Decides whether a name can serve as a DOS file stem: length first, then each character, and last
 * the device list, compared in upper case.
 */
#include "platform/dos_name.h"

#include <array>

#include "platform/text_case.h"

namespace platform {

bool IsDeviceName(std::string_view stem) {
  const std::string upper = UpperCase(stem);
  static constexpr std::array<std::string_view, 5> kDevices = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  for (std::string_view d : kDevices)
    if (upper == d) return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
         upper[3] <= '9';
}

bool IsDosFileStem(std::string_view stem) {
  if (stem.empty() || stem.size() > kDosStemLength) return false;
  static constexpr std::string_view kForbidden = "\"*+,./:;<=>?[\\]|\x7f";
  for (const char c : stem) {
    // Where char is signed, 0x80 would be -128 without the cast and be refused as below 32.
    if (static_cast<unsigned char>(c) <= 32 || kForbidden.find(c) != std::string_view::npos) return false;
  }
  return !IsDeviceName(stem);
}

}  // namespace platform
