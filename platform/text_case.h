#pragma once
// Letter case as DOS changes it: the ASCII letters only, so digits,
// punctuation and codes above 127 keep their bytes.
#include <string>
#include <string_view>

namespace platform {

// a-z to A-Z.
std::string UpperCase(std::string_view text);
// A-Z to a-z.
std::string LowerCase(std::string_view text);

}  // namespace platform
