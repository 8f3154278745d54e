#pragma once
// The "Plotting Information" panel: configuration, paper and drawing area,
// cell, layer, scale and the state of the output.
#include "plotgl/plotgl_run.h"

namespace plotgl {

void DrawStatusPanel(PlotglRun& run);

}  // namespace plotgl
