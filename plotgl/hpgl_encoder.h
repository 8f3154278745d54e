#pragma once
// HP-GL generation: the start and end of a plot and the instruction sequence
// of each drawing request. Knows nothing of screens or ports: the units of
// each call go to a CommandSink together, when the call ends.
#include <array>
#include <cstddef>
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

  // A pass formed ahead, apart from the plot, does not know the pen the plot
  // holds when the pass begins: its first pen unit is formed in any case and
  // noted (the pen and where its unit begins among the bytes formed), so that
  // it can be left out when that pen is held already.
  bool penUnknown = false;
  std::int16_t firstPen = 0;
  std::int64_t firstPenAt = -1;
  // Bytes of units formed so far, handed over or not.
  std::int64_t FormedBytes() const { return formedBefore_ + static_cast<std::int64_t>(lineBytes_); }
  // Hands the units formed so far to the sink.
  void Flush();

 private:
  // A plot is millions of units: they are formed here, each ended by CR LF,
  // and handed over together at the end of each call, or, when the sink
  // takes them in bulk (a plot file), when this is full, before a raw unit,
  // at each pass and at the plot's end: nothing else writes to such a sink
  // while a plot is drawn.
  static constexpr std::size_t kLineRoom = 16 * 1024;
  // The most one drawing request forms, besides its line and fill types.
  static constexpr std::size_t kRequestRoom = 512;
  void Send(std::string_view text);
  void SendRawUnit(std::string_view text);
  // Room for `bytes` of units at lines_ + lineBytes_.
  char* Room(std::size_t bytes);
  // The units formed in Room end before `end`.
  void EndUnits(char* end, int units);
  // Hands the units over unless the sink takes them in bulk.
  void EndCall();
  // "LT;" or the dashed line type's unit, at `percent` of the pattern.
  std::string_view LineTypeUnit(const ElementStyle& style, float percent);
  std::string_view FillTypeUnit(const ElementStyle& style);

  char lines_[kLineRoom];
  std::size_t lineBytes_ = 0;
  std::int64_t formedBefore_ = 0;  // bytes handed over before lines_
  // The line and fill type units of a plot are few: each is formed once.
  struct KeptUnit {
    bool used = false;
    std::uint32_t a = 0, b = 0;
    std::string text;
  };
  struct KeptUnits {
    std::array<KeptUnit, 16> units;
    std::size_t next = 0;
  };
  KeptUnits lineTypes_, fillTypes_;
};

}  // namespace plotgl
