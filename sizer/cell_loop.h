#pragma once
// The loop over the cells of a run: each is read, offset and rewritten, or
// reported and skipped.
#include "sizer/sizer_run.h"

namespace sizer {

// The labels of the counter panel.
void ShowCounterLabels(console::Console& c);

// Cells 1 to cellsToDo, polling for Esc between cells.
void RunCellLoop(SizerRun& run);

}  // namespace sizer
