#pragma once
// The stream export program: start-up, dialogue, lesser cells, conversion,
// ending.
#include <memory>
#include <string>
#include <vector>

#include "console/frame_choices.h"
#include "platform/console_device.h"

namespace strmout {

console::FrameChoices StrmoutFrameChoices();

// Runs the whole program; returns the exit status. `device` is the console
// to use (the terminal or batch device when none).
int RunStrmout(const std::vector<std::string>& words, std::unique_ptr<platform::ConsoleDevice> device = nullptr);

}  // namespace strmout
