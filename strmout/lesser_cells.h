#pragma once
// The lesser cells of the named cells, added to the list depth first so that
// every cell comes after the cells it places.
#include "strmout/strmout_run.h"

namespace strmout {

void AddLesserCells(StrmoutRun& run);

}  // namespace strmout
