#pragma once
// The expander program: checks of the command line and the drawing's files,
// the cell loop, the finish.
#include <memory>
#include <string>
#include <vector>

#include "console/frame_choices.h"
#include "platform/console_device.h"

namespace sizer {

console::FrameChoices SizerFrameChoices();

// Runs the whole program on the command words, on the drawing of the
// current directory; returns the exit status. `device` is the console to use
// (the terminal or batch device when none).
int RunSizer(const std::vector<std::string>& words, std::unique_ptr<platform::ConsoleDevice> device = nullptr);

}  // namespace sizer
