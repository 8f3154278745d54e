/*
 * Copies the configuration, drawing constants and computed setup into the input structs of the
 * plot setup, the encoder and the cell walk. SetupInputFrom comes first, since the other two take
 * the setup computed from its result.
 */
#include "plotgl/drawing_settings.h"

namespace plotgl {

PlotSetupInput SetupInputFrom(const PlotConfig& config, const celldb::DrawingConstants& constants, float xmin,
                              float xmax, float ymin, float ymax) {
  PlotSetupInput in;
  in.stepInches = config.stepInches;
  in.areaLeft = config.areaLeft;
  in.areaBottom = config.areaBottom;
  in.areaRight = config.areaRight;
  in.areaTop = config.areaTop;
  // The driver writes the raised spacings back into the configuration once the setup is finished,
  // so a later call starts from those.
  in.dashSpacing = config.dashSpacing;
  in.fillSpacing = config.fillSpacing;
  in.unitsPerPhysical = constants.unitsPerPhysical;
  in.unitName = constants.unitName;
  in.xmin = xmin;
  in.xmax = xmax;
  in.ymin = ymin;
  in.ymax = ymax;
  return in;
}

HpglSettings HpglSettingsFrom(const PlotConfig& config, const PlotSetup& setup) {
  return SettingsFromSetup(setup, config.penVelocity);
}

TraversalSettings TraversalSettingsFrom(const PlotConfig& config, const LayerSelection& selection,
                                        const PlotSetup& setup) {
  TraversalSettings t;
  t.selectLow = static_cast<std::int16_t>(selection.selectLow);
  t.selectHigh = static_cast<std::int16_t>(selection.selectHigh);
  // Layers count from 1, so entry 0 keeps its defaults.
  for (int layer = 1; layer <= kLayerCount; ++layer) {
    const auto i = static_cast<std::size_t>(layer);
    t.layers[i].pen = config.layerPen[i];
    // Only the first character counts: "AB" gives 'A', and an empty entry gives '-'.
    t.layers[i].line = config.layerLine[i].empty() ? '-' : config.layerLine[i][0];
    t.layers[i].fill = config.layerFill[i].empty() ? '-' : config.layerFill[i][0];
  }
  t.outlinePen = config.outlinePen;
  t.fullyDrawOutlined = IsOn(config.fullyDrawOutlined);
  t.polyMode = IsOn(config.polyMode);
  t.centreLine = IsOn(config.centreLine);
  // The window comes from the setup, so that must be finished before this call.
  t.windowLeft = setup.windowLeft;
  t.windowRight = setup.windowRight;
  t.windowBottom = setup.windowBottom;
  t.windowTop = setup.windowTop;
  return t;
}

}  // namespace plotgl
