/*
 * Paints the panel's fixed rows in two columns from the run's configuration, setup and output
 * link. Each text is padded with blanks to its column's end, so a redraw leaves no tail of a
 * longer earlier value. When output does not go to a file, drawing also sets the link's field to
 * idle, so a call changes run state.
 */
#include "plotgl/status_panel.h"

#include <cmath>
#include <string>

#include "console/frame.h"
#include "platform/number_form.h"
#include "plotgl/messages.h"

namespace plotgl {

namespace {

constexpr int kLeftColumn = 11;
constexpr int kRightColumn = 48;
constexpr int kLeftEnd = 47;
constexpr int kRightEnd = 77;

std::string N(float value) { return platform::NumberTextSingle(value); }
std::string N(std::int64_t value) { return platform::NumberText(value); }

// The blanks follow on from where WriteAt stopped, so nothing may be written in between. Text is
// not cut: from column 11 to 47, 10 characters get 27 blanks, 37 or more get none.
void Line(console::Console& c, int row, int column, int lastColumn, int colour, const std::string& text) {
  console::WriteAt(c, row, column, colour, c.frame.panelBackground, text);
  const int next = column + static_cast<int>(text.size());
  if (next <= lastColumn) c.screen.WriteRepeated(' ', lastColumn - next + 1);
}

void Left(console::Console& c, int row, int colour, const std::string& text) {
  Line(c, row, kLeftColumn, kLeftEnd, colour, text);
}
void Right(console::Console& c, int row, int colour, const std::string& text) {
  Line(c, row, kRightColumn, kRightEnd, colour, text);
}

}  // namespace

void DrawStatusPanel(PlotglRun& run) {
  console::Console& c = *run.console;
  const PlotConfig& k = run.config;
  const PlotSetup& s = run.setup;
  const float u = run.constants.unitsPerPhysical;

  Left(c, 6, 15, std::string(kPanelConfigTitle) + k.configTitle);
  Right(c, 6, 14, std::string(kPanelCell) + run.cellName);

  Left(c, 8, 14, std::string(kPanelPaperArea));
  const int layer = run.currentLayer;
  std::string layerLine = std::string(kPanelLayer) + N(std::int64_t{layer}) + " (";
  // The layer arrays are indexed by the layer number itself, from 1; any other number shows 0 and
  // blanks.
  if (layer >= 1 && layer <= kLayerCount) {
    layerLine += N(std::int64_t{k.layerPen[layer]}) + " " + k.layerLine[layer] + " " + k.layerFill[layer] + " )";
  } else {
    layerLine += N(std::int64_t{0}) + "   )";
  }
  Right(c, 8, 10, layerLine);
  Left(c, 9, 11, std::string(kPanelLeft) + N(k.areaLeft) + std::string(kPanelBottom) + N(k.areaBottom));
  Left(c, 10, 11, std::string(kPanelRight) + N(k.areaRight) + std::string(kPanelTop) + N(k.areaTop));
  Right(c, 10, 12, std::string(kPanelScale) + N(s.scale) + "X");

  Left(c, 12, 14, std::string(kPanelDrawingArea));
  // Floored before dividing: an edge of 1050.7 with u = 100 shows 10.5.
  Left(c, 13, 11,
       std::string(kPanelLeft) + N(std::floor(s.windowLeft) / u) + std::string(kPanelBottom) +
           N(std::floor(s.windowBottom) / u));
  Left(c, 14, 11,
       std::string(kPanelRight) + N(std::floor(s.windowRight) / u) + std::string(kPanelTop) +
           N(std::floor(s.windowTop) / u));
  if (run.link.toFile) {
    Right(c, 12, 11, std::string(kPanelPlotFile) + run.plotFileName + ".PGL");
    Right(c, 14, 15, std::string(kPanelBytesInFile) + N(PlotFileBytes(run.link)));
  } else {
    Right(c, 12, 11, std::string(kPanelProtocol) + run.link.protocolName);
    Right(c, 14, 15, std::string(kPanelStatus));
    // Must follow the label, whose padding runs to column 77 and would erase this text.
    Line(c, 14, 56, kRightEnd, 15, std::string(kFieldIdle));
    run.link.field = LinkField::kIdle;
  }
}

}  // namespace plotgl
