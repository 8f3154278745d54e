#pragma once
// Letter case of typed names and the directory prefix of a typed path.
#include <string>
#include <string_view>

#include "platform/text_case.h"

namespace console {

// a-z to A-Z only, and back; digits, punctuation and codes above 127 unchanged.
using platform::LowerCase;
using platform::UpperCase;

// Makes a typed disk and path a prefix of file names: "." becomes empty when
// `dotIsCurrent` (the transfer tool); a text that does not end in ":" or "\"
// (a final "/" counts as "\") gets "\" appended; empty stays empty.
std::string NormalisePath(std::string_view text, bool dotIsCurrent = false);

}  // namespace console
