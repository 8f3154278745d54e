#pragma once
// The dialogue screens, in order, with their defaults.
#include "strmin/strmin_run.h"

namespace strmin {

// Start-up screen lines: "Limits Set:" and the fixed limits.
void ShowLimits(StrminRun& run);

// Asks every question of the dialogue and fills the job parameters and the
// selections. No way back to an earlier question.
void RunDialogue(StrminRun& run);

}  // namespace strmin
