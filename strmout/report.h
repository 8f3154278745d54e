#pragma once
// The printed report: header, lesser cells, per rank and per cell lines in
// 14-column print zones, the ending. Nothing is printed unless the operator
// chose the report.
#include <string>
#include <string_view>
#include <vector>

#include "strmout/strmout_run.h"

namespace strmout {

inline constexpr int kPrintZone = 14;

// Items each starting at the next 14-column print zone.
std::string ZoneLine(const std::vector<std::string>& items);

void PrintReportHeader(StrmoutRun& run);
void PrintRankHeader(StrmoutRun& run, int rank);
void StartCellReport(StrmoutRun& run, std::string_view name);
// A check message from column 12, on a line of its own.
void PrintCheckLine(StrmoutRun& run, std::string_view text);
// The counts from column 15: on the name's line unless a message came first.
void PrintCellCounts(StrmoutRun& run);
void PrintEnding(StrmoutRun& run, std::string_view ending);

}  // namespace strmout
