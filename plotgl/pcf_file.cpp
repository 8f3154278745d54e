#include "plotgl/pcf_file.h"

#include <string>

#include "console/error_trap.h"
#include "platform/files.h"

namespace plotgl {

bool LoadPlotConfig(console::Console& c, PlotConfig& config, std::string_view title) {
  bool notFound = false;
  console::RunStep(c, notFound, 0, [&] {
    ParsePlotConfig(platform::ReadWholeFile(std::string(title) + ".PCF"), config);
  });
  return !notFound;
}

bool StorePlotConfig(console::Console& c, const PlotConfig& config, std::string_view name) {
  bool failed = false;
  console::RunStep(c, failed, 0, [&] { platform::ReplaceFile(std::string(name) + ".PCF", FormatPlotConfig(config)); });
  return !failed;
}

}  // namespace plotgl
