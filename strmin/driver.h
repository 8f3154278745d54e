#pragma once
// The stream import program: start-up, the dialogue, the hierarchy, the
// listing, the conversion and the endings.
#include <memory>
#include <string>
#include <vector>

#include "console/frame_choices.h"
#include "platform/console_device.h"

namespace strmin {

console::FrameChoices StrminFrameChoices();

// Runs the whole program; returns the exit status. `words` are the command
// line's (the program takes none: any word gets the help screen, status 2);
// `device` is the console to use (the terminal or batch device when none).
int RunStrmin(const std::vector<std::string>& words, std::unique_ptr<platform::ConsoleDevice> device = nullptr);

}  // namespace strmin
