#pragma once
// Waiting for a key, polling between units of work, and the blink of the
// run marker.
#include <string_view>

#include "console/console.h"

namespace console {

// Shows the screen and waits for one key (in batch mode it returns at once).
int WaitAnyKey(Console& c);
void PollKeys(Console& c);
void BlinkMarker(Console& c);

}  // namespace console
