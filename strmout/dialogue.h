#pragma once
// The dialogue screens, in order: drawing name, drawing directory and stream
// file on the start-up screen, the drawing's constants and catalogue, then
// units, relocated layer, datatype, cells, lesser cells, report and pausing.
#include <string>
#include <vector>

#include "celldb/open_drawing.h"
#include "strmout/strmout_run.h"

namespace strmout {

// Start-up screen: the configured limits and the three names.
void AskNames(StrmoutRun& run);
// The parts of the drawing in `dir` the run needs, each as a step the trap
// tells apart.
celldb::OpenedDrawing OpenStrmoutDrawing(StrmoutRun& run, const std::string& dir,
                                         std::vector<celldb::DrawingPart> parts);
// Locks the drawing and reads CONSTS.DBD and CELLS.DBD from the drawing
// directory. False when one is missing or refused, or the drawing is in use,
// whose message has been shown (the trap ends the run on other file errors).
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
