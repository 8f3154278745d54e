#include "platform/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/run_time_error.h"

extern "C" char** environ;

namespace platform {
namespace {

// The open destination of this run: a pipe or an appended file.
struct PrinterState {
  pid_t command = -1;  // the printer command, when the destination is a pipe
  int fd = -1;         // the pipe to it, or the appended file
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

// Waits for the printer command; true when it ended well.
bool Reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Drops a destination that failed, so the retry after the operator's key opens it afresh.
void Drop() {
  PrinterState& s = State();
  if (s.fd >= 0) ::close(s.fd);
  if (s.command > 0) Reap(s.command);
  s.fd = -1;
  s.command = -1;
}

// Starts the command with the read end of a pipe as its standard input. On a
// terminal its complaints would break the screen, so they go to /dev/null
// there; the failure still shows as "not ready".
void StartCommand(PrinterState& s) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) NotReady(errno, s.name);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  if (::isatty(STDERR_FILENO)) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string command = s.name.substr(1);
  char shell[] = "sh";
  char flag[] = "-c";
  std::vector<char> text(command.begin(), command.end());
  text.push_back('\0');
  char* argv[] = {shell, flag, text.data(), nullptr};
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    NotReady(rc, s.name);
  }
  s.command = pid;
  s.fd = fds[1];
}

void Open() {
  PrinterState& s = State();
  if (s.fd >= 0) return;
  s.name = Destination();
  // A printer command that has gone away must show as not ready, not end the run.
  std::signal(SIGPIPE, SIG_IGN);
  if (s.name[0] == '|') {
    StartCommand(s);
  } else {
    s.fd = ::open(s.name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (s.fd < 0) NotReady(errno, s.name);
  }
}

}  // namespace

void PrinterWrite(std::string_view bytes) {
  Open();
  PrinterState& s = State();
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
  if (s.fd < 0) return;
  const int rc = ::close(s.fd);
  const int err = errno;
  s.fd = -1;
  const pid_t command = s.command;
  s.command = -1;
  // A printer command that failed did not print the report.
  if (command > 0 && !Reap(command)) NotReady(0, s.name);
  if (rc != 0 && err != EINTR) NotReady(err, s.name);
}

}  // namespace platform
