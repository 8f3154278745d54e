// .PCF: a plot configuration as plotgl loads it, the layer list it names,
// and the file written back from it, which reads back the same.
#include <cmath>
#include <string>

#include "fuzz/fuzz_target.h"
#include "platform/run_time_error.h"
#include "plotgl/plot_config.h"

namespace {

bool AllTextsPresent(const plotgl::PlotConfig& c) {
  for (const std::string* text : {&c.outputKind, &c.parity, &c.charDelay, &c.turnaroundDelay, &c.handshake,
                                  &c.paperSize, &c.layersToDraw, &c.origin, &c.handshakeLine,
                                  &c.fullyDrawOutlined, &c.polyMode, &c.centreLine})
    if (text->empty()) return false;
  for (int layer = 1; layer <= plotgl::kLayerCount; ++layer)
    if (c.layerLine[layer].empty() || c.layerFill[layer].empty()) return false;
  // A value beyond the single range reads as infinite; plotgl refuses it
  // before it plots, and it has no written form that reads back.
  for (const float v : {c.stepInches, c.penVelocity, c.dashSpacing, c.fillSpacing, c.borderLowerLeft,
                        c.borderUpperRight, c.areaLeft, c.areaBottom, c.areaRight, c.areaTop})
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plotgl::PlotConfig config;
  try {
    plotgl::ParsePlotConfig(fuzz::Bytes(data, size), config);
  } catch (const platform::RunTimeError&) {
    // Cut short: the fields read so far keep their new values.
  }
  const plotgl::LayerSelection selection = plotgl::ParseLayerList(config.layersToDraw);
  for (int layer = 1; layer <= plotgl::kLayerCount; ++layer) (void)selection.Has(layer);
  // Written back (as the dialogue stores it) it reads back the same, unless
  // a text field is empty (the file has no way to write that) or a value
  // is infinite.
  if (!AllTextsPresent(config)) return 0;
  const std::string written = plotgl::FormatPlotConfig(config);
  plotgl::PlotConfig again;
  plotgl::ParsePlotConfig(written, again);
  FUZZ_CHECK(plotgl::FormatPlotConfig(again) == written);
  return 0;
}
