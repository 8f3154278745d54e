#pragma once
// The loop over the cells of a run: each is read, offset and rewritten, or
// reported and skipped.
#include "sizer/sizer_run.h"

namespace sizer {

// The labels of the counter panel.
void ShowCounterLabels(console::Console& c);

// Cells 1 to cellsToDo, polling for Esc between cells. False when an abort
// stopped the loop before every cell was taken; an abort asked for after
// that (the screen log lost at the end) has nothing left to stop.
bool RunCellLoop(SizerRun& run);

}  // namespace sizer
