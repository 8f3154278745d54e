#pragma once
#include <string>
#include <string_view>

namespace console {

// a-z to A-Z only; digits, punctuation and codes above 127 unchanged.
std::string UpperCase(std::string_view text);
// A-Z to a-z only.
std::string LowerCase(std::string_view text);

// Makes a typed disk and path a prefix of file names: "." becomes empty when
// `dotIsCurrent` (the transfer tool); a text that does not end in ":" or "\"
// (a final "/" counts as "\") gets "\" appended; empty stays empty.
std::string NormalisePath(std::string_view text, bool dotIsCurrent = false);

}  // namespace console
