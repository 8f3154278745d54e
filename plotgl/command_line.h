#pragma once
// The three command-line forms: nothing, a cell name, or a cell name with
// the centre and width of a window.
#include <string>
#include <string_view>
#include <vector>

namespace plotgl {

enum class RunMode { kInteractive, kCellOnly, kCellWindow, kUnusable };

struct PlotCommand {
  RunMode runMode = RunMode::kUnusable;
  std::string cellName;  // as given (the tail is upper-cased already)
  float x = 0, y = 0, width = 0;
};

// The command tail's words (parted by runs of blanks): none is the
// interactive form, one a cell name, four the window form; any other count
// is unusable.
PlotCommand ParsePlotCommand(const std::vector<std::string>& words);

// The window form's extent: width wide, 0.7 x width high around (x, y).
struct Extent {
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};
Extent WindowExtent(const PlotCommand& command);

// A cell name of the window form is refused when it could never be a cell
// of this catalogue: 255 or more cells, "B" or "P", empty or longer than 8
// characters, or a DOS device name.
bool IsAcceptableWindowCellName(std::string_view name, int catalogueCount);

}  // namespace plotgl
