#pragma once
// The console device of a run with no operator: questions read lines of
// standard input, screens are logged to standard output.
#include <memory>

#include "platform/console_device.h"

namespace platform {

std::unique_ptr<ConsoleDevice> MakeBatchDevice();

}  // namespace platform
