#include "plotgl/pcf_file.h"

#include <string>

#include "console/error_trap.h"
#include "platform/files.h"
#include "platform/install_paths.h"
#include "plotgl/messages.h"
#include "plotgl/plotgl_run.h"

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

console::StepOutcome LoadPlotConfig(console::Console& c, PlotConfig& config, std::string_view title) {
  return console::RunStep(c, kStepOther, [&] {
    ParsePlotConfig(platform::ReadSmallFile(PcfFileName(title), platform::kMaxSettingsFileBytes), config);
  });
}

console::StepOutcome StorePlotConfig(console::Console& c, const PlotConfig& config, std::string_view name) {
  return console::RunStep(c, kStepOther, [&] { platform::ReplaceFile(PcfFileName(name), FormatPlotConfig(config)); });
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
