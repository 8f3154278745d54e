#pragma once
// Code page 437, the character set of screen memory.
#include <cstdint>
#include <string>

namespace platform {

char32_t Cp437ToUnicode(std::uint8_t code);
// UTF-8 of one code page 437 character.
std::string Cp437ToUtf8(std::uint8_t code);

}  // namespace platform
