#pragma once
// Waiting for a key, polling between units of work, and the blink of the
// run marker.
#include <string_view>

#include "console/console.h"

namespace console {

// Shows the screen and waits for one key (in batch mode it returns at once).
int WaitAnyKey(Console& c);
// A poll that is due: the screen brought up to date and a waiting key taken.
void PollKeysNow(Console& c);
// Tools poll as often as after every element; most polls end at the
// device's answer, so it is asked here, without a call.
inline void PollKeys(Console& c) {
  if (c.device->PollDue()) PollKeysNow(c);
}
void BlinkMarker(Console& c);

}  // namespace console
