#pragma once
// Letter case of typed names.
#include "platform/text_case.h"

namespace console {

// a-z to A-Z only, and back; digits, punctuation and codes above 127 unchanged.
using platform::LowerCase;
using platform::UpperCase;

}  // namespace console
