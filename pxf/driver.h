#pragma once
// One run of the transfer tool, from the command line to the exit status.
#include <memory>
#include <string>
#include <vector>

#include "console/frame_choices.h"
#include "platform/console_device.h"

namespace pxf {

console::FrameChoices PxfFrameChoices();

// `words`: the command tail split into words. `device`: the console device,
// or nothing for the terminal or batch device chosen from the standard streams.
int RunPxf(const std::vector<std::string>& words, std::unique_ptr<platform::ConsoleDevice> device = nullptr);

}  // namespace pxf
