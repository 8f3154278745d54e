#include "platform/console_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/signals.h"

namespace platform {
namespace {

// A standard stream that was closed when the program started would be
// reused by the next file opened, and a prompt or the screen log would then
// read or overwrite that file: such a stream is tied to /dev/null instead.
void KeepStandardStreamsOpen() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
      }
    }
  }
}

}  // namespace

std::unique_ptr<ConsoleDevice> OpenConsoleDevice() {
  KeepStandardStreamsOpen();
  // A file-size limit must reach the error trap as a full disk (EFBIG).
  std::signal(SIGXFSZ, SIG_IGN);
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO) && TerminalCanDrawScreen()) return MakeTerminalDevice();
  InstallBatchSignalHandlers();
  return MakeBatchDevice();
}

}  // namespace platform
