#pragma once
// The plot configuration: one record of everything PLOTGL knows about the
// plotter, the paper, the serial line and the style of each layer, kept as
// a .PCF text file named after its title.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace plotgl {

inline constexpr int kLayerCount = 32;

struct PlotConfig {
  std::string configTitle = "PLOT_1";  // the file's base name; not stored inside it
  std::string outputKind = "P";        // "P" serial plotter, "F" plot file
  std::int16_t baudRate = 9600;
  std::int16_t dataBits = 8;
  std::int16_t stopBits = 1;
  std::string parity = "N";
  float stepInches = 0.00098f;         // inches per plotter step
  float penVelocity = 20;              // cm per second
  std::int16_t portNumber = 1;         // 1 to 4
  float dashSpacing = 0.1f;            // inches
  float fillSpacing = 0.1f;            // inches
  float borderLowerLeft = 0.5f;
  float borderUpperRight = 1.0f;
  std::int16_t outlinePen = 1;
  float areaLeft = 0.5f;               // plot area edges, inches from the plotter origin
  float areaBottom = 0.5f;
  float areaRight = 10;
  float areaTop = 7.5f;
  std::string charDelay = "0";         // passed to the plotter as written
  std::string turnaroundDelay = "0";
  std::string handshake = "X";         // "H" hardwired, "X" Xon/Xoff
  std::string paperSize = "A";
  std::string layersToDraw = "-";
  std::string origin = "L";            // "C" centre, "L" bottom-left
  std::string handshakeLine = "DSR";   // "CTS" or "DSR"
  std::string fullyDrawOutlined = "y";
  std::string polyMode = "n";
  std::string centreLine = "n";
  // Indexed by layer 1 to 32; entry 0 unused.
  std::array<std::int16_t, kLayerCount + 1> layerPen{};
  std::array<std::string, kLayerCount + 1> layerLine{};  // "-" solid, "0" to "6"
  std::array<std::string, kLayerCount + 1> layerFill{};  // "-" none, "L", "R", "H", "V"

  PlotConfig();  // the program-start defaults: pens 1 odd, 2 even; "-" lines and fills
};

// A yes/no field is on only for exactly "y" or "Y".
bool IsOn(std::string_view yesNoField);

// The layers to plot: bit L-1 of selectLow for layers 1 to 16, bit L-17 of
// selectHigh for 17 to 32, as in the layer masks of box and path records.
struct LayerSelection {
  std::uint16_t selectLow = 0;
  std::uint16_t selectHigh = 0;

  bool Has(int layer) const;
  void Add(int layer);  // a layer outside 1 to 32 is ignored
};

// The selection of a layers-to-draw text ("-", "1-5 9", "20-", ...).
LayerSelection ParseLayerList(std::string_view text);

// The 112 lines of the .PCF file, CR LF.
std::string FormatPlotConfig(const PlotConfig& config);
// Reads the items of a .PCF text into `config` in file order; a field keeps
// its value until its item is read. Text ending too early throws
// RunTimeError 62 with the fields before it already changed.
void ParsePlotConfig(std::string_view text, PlotConfig& config);

// A value typed or read for a single-precision field: one beyond the single
// range is held to its largest value of that sign, so that the .PCF file
// never holds "Inf", which reads back as 0.
float SingleValue(double value);

}  // namespace plotgl
