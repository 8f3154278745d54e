#pragma once
// The one rule of a DOS file name, for every name a program turns into a
// file name (a cell's, a structure's): a stem of 1 to 8 characters, none of
// code 32 or below nor of the characters DOS forbids, and no reserved device
// name. A DOS file system does not tell letter case apart, so neither does
// the device list: "con" is the console as "CON" is.
#include <string_view>

namespace platform {

inline constexpr std::size_t kDosStemLength = 8;

// CON, PRN, AUX, NUL, CLOCK$, COM1 to COM9, LPT1 to LPT9, in any letter case.
bool IsDeviceName(std::string_view stem);

// Usable as a file-name stem: 1 to 8 characters, none of code 32 or below,
// none of " * + , . / : ; < = > ? [ \ ] | and DEL, and not a device name.
// Codes above 127 are allowed.
bool IsDosFileStem(std::string_view stem);

}  // namespace platform
