#pragma once
// List panels: centred lines, paging, and the progress bar.
#include <string_view>

#include "console/console.h"

namespace console {

// Centred on column 41 when `column` is 0, else starting at `column`.
void PrintCentredLine(Console& c, int row, int colour, std::string_view text, int column = 0);
void NextMessageRow(Console& c);
void ShowProgressBar(Console& c, double recordsRead, double fileLength);

}  // namespace console
