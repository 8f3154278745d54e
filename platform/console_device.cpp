#include "platform/console_device.h"

#include <unistd.h>

#include <csignal>

#include "platform/signals.h"

namespace platform {

std::unique_ptr<ConsoleDevice> OpenConsoleDevice() {
  // A file-size limit must reach the error trap as a full disk (EFBIG).
  std::signal(SIGXFSZ, SIG_IGN);
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO) && TerminalCanDrawScreen()) return MakeTerminalDevice();
  InstallBatchSignalHandlers();
  return MakeBatchDevice();
}

}  // namespace platform
