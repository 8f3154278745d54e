#pragma once
// Key codes as the PC keyboard delivers them: a character code 1 to 255, or
// an extended key (function or cursor key) as kExtendedKey + its scan code,
// which counts as one key.
namespace platform {

inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyBackspace = 8;
inline constexpr int kExtendedKey = 0x100;

inline bool IsExtendedKey(int key) { return key >= kExtendedKey; }

}  // namespace platform
