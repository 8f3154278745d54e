#pragma once
// The directory prefix of a typed path.
#include <string>
#include <string_view>

namespace console {

// Makes a typed disk and path a prefix of file names: "." becomes empty when
// `dotIsCurrent` (the transfer tool); a text that does not end in ":" or "\"
// (a final "/" counts as "\") gets "\" appended; empty stays empty.
std::string NormalisePath(std::string_view text, bool dotIsCurrent = false);

}  // namespace console
