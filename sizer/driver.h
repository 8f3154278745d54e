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

// Runs the whole program on the command words; returns the exit status.
// `device` is the console to use (the terminal or batch device when none);
// `dir` the prefix of the drawing's files (empty: the current directory).
int RunSizer(const std::vector<std::string>& words,
             std::unique_ptr<platform::ConsoleDevice> device = nullptr, const std::string& dir = "");

}  // namespace sizer
