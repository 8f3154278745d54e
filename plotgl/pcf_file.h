#pragma once
// Loading and storing a configuration under its title, in the current
// directory (title + ".PCF"), as steps of the error trap.
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/error_trap.h"
#include "plotgl/plot_config.h"

namespace plotgl {

// Completed when title + ".PCF" was read whole. A file error (missing file,
// bad name, file too short) abandons the load: the fields read before it keep
// their new values, the others their previous ones.
console::StepOutcome LoadPlotConfig(console::Console& c, PlotConfig& config, std::string_view title);

// Creates or replaces name + ".PCF" with the 112 lines, atomically: a failed
// store leaves the old file whole. Completed when it was written.
console::StepOutcome StorePlotConfig(console::Console& c, const PlotConfig& config, std::string_view name);

// The hint for a configuration `title` + ".PCF" that is missing from the
// current directory: the installed default configuration to copy. Empty when
// the file is there.
std::string PlotTemplateHint(std::string_view title);
void HintPlotTemplate(console::Console& c, std::string_view title);

}  // namespace plotgl
