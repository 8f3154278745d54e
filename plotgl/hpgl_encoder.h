#pragma once
// HP-GL generation: the start and end of a plot and the instruction sequence
// of each drawing request. Knows nothing of screens or ports: every
// instruction goes to a CommandSink as one unit.
#include <cstdint>
#include <string>
#include <string_view>

#include "plotgl/command_sink.h"
#include "plotgl/plot_setup.h"

namespace plotgl {

// A value as written in an instruction: no blanks, whole numbers without a
// point ("-125", "0"), others to 7 significant digits (".8474272", "-.5").
// Values that would need an exponent are written out in full (HP-GL reads no
// exponent): 1.5E+10 as 15000000000, 1E-09 as .000000001.
std::string NumberText(float value);
std::string NumberText(int value);

struct ElementStyle {
  std::int16_t pen = 1;
  char lineType = '-';  // '-' solid, '0' to '6'
  bool dashed = false;
  bool filled = false;
  float fillAngle = 0;
  bool operator==(const ElementStyle&) const = default;
};

enum class DrawMode { kSegment, kRectangle, kPolygonStart, kPolygonVertex, kPolygonEnd };

struct DrawRequest {
  DrawMode mode = DrawMode::kSegment;
  std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // user units, before the quarter turn
};

// What the encoder needs of the plot setup and the configuration.
struct HpglSettings {
  bool rotate = false;
  std::int16_t areaSteps[4] = {0, 0, 0, 0};
  float scaleBox[4] = {0, 0, 0, 0};
  float penVelocity = 20;
  float dashPercent = 0, fillSpacingUnits = 0, fillDashPercent = 0;
};
HpglSettings SettingsFromSetup(const PlotSetup& setup, float penVelocity);

struct HpglEncoder {
  HpglEncoder(CommandSink& out, const HpglSettings& plotSettings) : sink(&out), settings(plotSettings) {}

  // IN, IP, IW, VS and SC, each raw.
  void EmitPlotStart();
  // One request in one style (pen change first when needed).
  void DrawElement(const DrawRequest& request, const ElementStyle& style);
  // Aborted: ESC ".K" raw first. Then "LT;" and "SP0;". A polygon left open
  // by an abort is closed (";PM2;") first, so the plotter leaves polygon mode.
  void EmitPlotEnd(bool aborted);
  // At the start of each layer pass: lastSegmentEnd back to (0, 0).
  void BeginPass();
  // A plain instruction under the handshake (for "PU;" at a path's start).
  void SendCommand(std::string_view text);

  CommandSink* sink;
  HpglSettings settings;
  std::int16_t lastPenSent = 0;
  int lastSegmentX = 0, lastSegmentY = 0;  // lastSegmentEnd, after the turn
  bool polygonOpen = false;
  std::int64_t instructionsSent = 0;  // units handed to the sink, raw ones included

 private:
  void Send(std::string_view text);
  void SendRawUnit(std::string_view text);
};

}  // namespace plotgl
