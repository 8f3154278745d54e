#pragma once
// The tool's screens and report lines that several steps share: messages
// with a pause, the counter panel, padded report lines.
#include <array>
#include <string>
#include <string_view>

#include "strmin/conversion.h"
#include "strmin/messages.h"
#include "strmin/strmin_run.h"

namespace strmin {

// Framed on rows 20 to 22, the pause, then the message panel cleared.
// `detail` goes to standard error with it (what the screen text cannot say).
void ShowPausedMessage(StrminRun& run, const console::Message& m, std::string_view detail = {});

// Blanks appended so that the next text starts at `column` (from 1); a
// text already past it gets one blank.
void PadToColumn(std::string& line, int column);

// Counter panel of the conversion: the row of the structure the pass is at
// with its counts (cleared first when `fresh`); and that row with the totals
// and maxima as they stand while the structure has counts `v`.
void ShowCounterRow(StrminRun& run, const std::array<int, 4>& counts, bool fresh);
void ShowCounters(StrminRun& run, const CounterView& v);

// A notice of the structure the pass is at: the counter panel as it was then,
// the message with its pause, its report line.
void ShowNotice(StrminRun& run, const Notice& n);

// A warning of the current structure on the report: the pending part of its
// line first, then the text from column 12.
void PrintStructureWarning(StrminRun& run, std::string_view text);

}  // namespace strmin
