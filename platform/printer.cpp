#include "platform/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/run_time_error.h"

namespace platform {
namespace {

// The open destination of this run: a pipe or an appended file.
struct PrinterState {
  std::FILE* pipe = nullptr;
  int fd = -1;
  std::string name;
};

PrinterState& State() {
  static PrinterState state;
  return state;
}

std::string Destination() {
  const char* setting = std::getenv("DRAV_PRINTER");
  return setting != nullptr && *setting != '\0' ? setting : "|lp";
}

[[noreturn]] void NotReady(int err, const std::string& name) {
  ThrowRunTimeError(err == ENOSPC ? kOutOfPaper : kDeviceFault,
                    name + (err != 0 ? std::string(": ") + std::strerror(err) : std::string(": not ready")));
}

// Drops a destination that failed, so the retry after the operator's key opens it afresh.
void Drop() {
  PrinterState& s = State();
  if (s.pipe != nullptr) ::pclose(s.pipe);
  if (s.fd >= 0) ::close(s.fd);
  s.pipe = nullptr;
  s.fd = -1;
}

void Open() {
  PrinterState& s = State();
  if (s.pipe != nullptr || s.fd >= 0) return;
  s.name = Destination();
  // A printer command that has gone away must show as not ready, not end the run.
  std::signal(SIGPIPE, SIG_IGN);
  if (s.name[0] == '|') {
    std::fflush(nullptr);
    s.pipe = ::popen(s.name.c_str() + 1, "w");
    if (s.pipe == nullptr) NotReady(errno, s.name);
  } else {
    s.fd = ::open(s.name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (s.fd < 0) NotReady(errno, s.name);
  }
}

}  // namespace

void PrinterWrite(std::string_view bytes) {
  Open();
  PrinterState& s = State();
  if (s.pipe != nullptr) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), s.pipe) != bytes.size() || std::fflush(s.pipe) != 0) {
      const int err = errno;
      const std::string name = s.name;
      Drop();
      NotReady(err, name);
    }
    return;
  }
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    const ssize_t n = ::write(s.fd, bytes.data() + offset, bytes.size() - offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      const std::string name = s.name;
      Drop();
      NotReady(err, name);
    }
    offset += static_cast<std::size_t>(n);
  }
}

void PrinterClose() {
  PrinterState& s = State();
  if (s.pipe != nullptr) {
    const int status = ::pclose(s.pipe);
    s.pipe = nullptr;
    // A printer command that failed did not print the report.
    if (status != 0) NotReady(0, s.name);
  }
  if (s.fd >= 0) {
    const int rc = ::close(s.fd);
    s.fd = -1;
    if (rc != 0 && errno != EINTR) NotReady(errno, s.name);
  }
}

}  // namespace platform
