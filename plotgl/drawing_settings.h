#pragma once
// The drawing parts' inputs taken from the run's configuration, drawing
// constants and plot setup, so the driver fills each in one call.
#include "celldb/constants.h"
#include "plotgl/cell_traversal.h"
#include "plotgl/hpgl_encoder.h"
#include "plotgl/plot_config.h"
#include "plotgl/plot_setup.h"

namespace plotgl {

// The extent (xmin, xmax, ymin, ymax) is in physical units.
PlotSetupInput SetupInputFrom(const PlotConfig& config, const celldb::DrawingConstants& constants, float xmin,
                              float xmax, float ymin, float ymax);
HpglSettings HpglSettingsFrom(const PlotConfig& config, const PlotSetup& setup);
TraversalSettings TraversalSettingsFrom(const PlotConfig& config, const LayerSelection& selection,
                                        const PlotSetup& setup);

}  // namespace plotgl
