#include "platform/console_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <sys/ioctl.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "platform/batch_device.h"
#include "platform/clock.h"
#include "platform/program_name.h"
#include "platform/signals.h"
#include "platform/terminal_device.h"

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
  // A reader of the log that goes away (`| head -1`) must not kill the run
  // in the middle of a replacement: the failed write ends it as an abort.
  std::signal(SIGPIPE, SIG_IGN);
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO) && TerminalCanDrawScreen()) return MakeTerminalDevice();
  InstallBatchSignalHandlers();
  return MakeBatchDevice();
}

double ConsoleDevice::Clock() const { return MonotonicSeconds(); }

void ConsoleDevice::Report(std::string_view line) {
  std::fflush(stdout);  // the log keeps its order with what stdio printed
  std::string text = ProgramName();
  text += ": ";
  text += line;
  text += '\n';
  std::fflush(stderr);
  std::size_t offset = 0;
  while (offset < text.size()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data() + offset, text.size() - offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere left to say it
    offset += static_cast<std::size_t>(n);
  }
}

bool TerminalTooSmall() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return false;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
  if (size.ws_row >= kScreenRows && size.ws_col >= kScreenColumns) return false;
  return TerminalCanDrawScreen();
}

}  // namespace platform
