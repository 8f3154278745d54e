#pragma once
// The three pages of the configuration dialogue and the layer table; the
// dialogue ends by storing the configuration under a title.
#include <string>
#include <string_view>

#include "console/console.h"
#include "plotgl/plot_config.h"

namespace plotgl {

struct DialogueResult {
  bool stored = false;  // the store asked for was written
  std::string notStoredDetail;  // else the host's words why, for standard error
};

// Draws the frame with the given panel title (" Plot Setup ", " Configure ",
// " Plotting Information ") and the " Messages " separator.
void DrawPlotterFrame(console::Console& c, std::string_view title);

// `layerColours` is the colour letters of the drawing constants, one per
// layer, for the Ref: row of the layer table.
DialogueResult ConfigureDialogue(console::Console& c, PlotConfig& config, std::string_view layerColours);

// Colour of a layer colour letter ("r" 12, "b" 9, ...; 0 for any other).
int LayerLetterColour(char letter);

}  // namespace plotgl
