#pragma once
#include "console/console.h"

namespace sizer {

// The usage text below the banner, then a wait for one key.
void ShowHelpScreen(console::Console& c);

}  // namespace sizer
