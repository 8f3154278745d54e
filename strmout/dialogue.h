#pragma once
// The dialogue screens, in order: drawing name, drawing directory and stream
// file on the start-up screen, the drawing's constants and catalogue, then
// units, relocated layer, datatype, cells, lesser cells, report and pausing.
#include "strmout/strmout_run.h"

namespace strmout {

// Start-up screen: the configured limits and the three names.
void AskNames(StrmoutRun& run);
// Reads CONSTS.DBD and CELLS.DBD from the drawing directory (the trap ends
// the run when one is missing). False after a refused catalogue, whose
// message has been shown.
bool LoadDrawing(StrmoutRun& run);
void AskUnits(StrmoutRun& run);
void AskLayerAndDatatype(StrmoutRun& run);
void AskCells(StrmoutRun& run);
void AskReport(StrmoutRun& run);

// The dialogue's rules on single answers.
// LIBNAME: upper case, its last 8 characters, ".DB" unless it ends so.
std::string LibraryNameFrom(std::string_view answer);
// A cell name typed: upper case, its last 8 characters.
std::string CellNameFrom(std::string_view answer);
// The UNITS values: 0.001 and 1E-9 by their fixed strings for standard
// units, else per CALMA unit in physical units and in metres.
struct UnitsValues {
  double userUnits = 0;
  double metres = 0;
};
UnitsValues UnitsFor(const JobParameters& job);

}  // namespace strmout
