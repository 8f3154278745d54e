#include "plotgl/pcf_file.h"

#include <string>

#include "console/error_trap.h"
#include "platform/files.h"
#include "platform/install_paths.h"
#include "plotgl/messages.h"

namespace plotgl {

namespace {

// A configuration lives in the current directory under its title; a title
// that names a folder ("..\PLOT", "/tmp/X") would read or replace a file
// elsewhere, so it is a bad file name (code 64) like any other.
std::string PcfFileName(std::string_view title) {
  if (title.find_first_of("\\/:") != std::string_view::npos) {
    platform::ThrowRunTimeError(64, TitleNamesFolderText(title));
  }
  return std::string(title) + ".PCF";
}

}  // namespace

bool LoadPlotConfig(console::Console& c, PlotConfig& config, std::string_view title) {
  bool notFound = false;
  console::RunStep(c, notFound, 0, [&] {
    ParsePlotConfig(platform::ReadSmallFile(PcfFileName(title), platform::kMaxSettingsFileBytes), config);
  });
  return !notFound;
}

bool StorePlotConfig(console::Console& c, const PlotConfig& config, std::string_view name) {
  bool failed = false;
  console::RunStep(c, failed, 0, [&] { platform::ReplaceFile(PcfFileName(name), FormatPlotConfig(config)); });
  return !failed;
}

std::string PlotTemplateHint(std::string_view title) {
  const std::string file = std::string(title) + ".PCF";
  if (title.empty() || platform::FileExists(file)) return {};
  return DefaultConfigurationHint(platform::TemplatePath("PLOT_1.PCF"), title == "PLOT_1" ? "" : file);
}

void HintPlotTemplate(console::Console& c, std::string_view title) {
  std::string hint = PlotTemplateHint(title);
  if (!hint.empty()) console::AddRunHint(c, std::move(hint));
}

}  // namespace plotgl
