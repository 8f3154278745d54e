#pragma once
// The plotter program: database, command line or questions, configuration,
// plot setup, the plot itself and the ending.
#include <memory>
#include <string>

#include "console/frame_choices.h"
#include "platform/console_device.h"
#include "plotgl/output_link.h"

namespace plotgl {

console::FrameChoices PlotterFrameChoices();

// Runs the whole program on the command tail (upper-cased) in the current
// directory; returns the exit status. `device` is the console to use (the
// terminal or batch device when none), `ports` the serial operations.
int RunPlotgl(const std::string& commandTail, std::unique_ptr<platform::ConsoleDevice> device = nullptr,
              PortOps ports = HostPortOps());

}  // namespace plotgl
