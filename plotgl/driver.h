#pragma once
// The plotter program: database, command line or questions, configuration,
// plot setup, the plot itself and the ending.
#include <memory>
#include <string>
#include <vector>

#include "console/frame_choices.h"
#include "platform/console_device.h"
#include "plotgl/output_link.h"

namespace plotgl {

console::FrameChoices PlotglFrameChoices();

// Runs the whole program on the command tail's words (upper-cased) in the
// current directory, over the host's serial ports; returns the exit status.
// `device` is the console to use (the terminal or batch device when none).
int RunPlotgl(const std::vector<std::string>& words, std::unique_ptr<platform::ConsoleDevice> device = nullptr);

}  // namespace plotgl
