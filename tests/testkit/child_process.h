#pragma once
// Runs a piece of a test in a forked child, for what must not touch the test
// process itself: resource limits, another user, the environment of a run.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>

#include "platform/run_time_error.h"

namespace testkit {

// The run-time code an action throws, 0 when it throws none.
inline int CodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::RunTimeError& e) {
    return e.code;
  }
  return 0;
}

struct ChildLimits {
  long fileSizeLimit = 0;   // RLIMIT_FSIZE in bytes, 0 for none
  long openFilesLimit = 0;  // RLIMIT_NOFILE, 0 for none
  bool asNobody = false;    // drop root so permission bits count
};

// The child's exit status (what `body` returns), or -1 when it did not exit.
inline int RunInChild(const std::function<int()>& body, const ChildLimits& limits = {}) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    if (limits.fileSizeLimit > 0) {
      rlimit r{static_cast<rlim_t>(limits.fileSizeLimit), static_cast<rlim_t>(limits.fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &r);
    }
    if (limits.openFilesLimit > 0) {
      rlimit r{static_cast<rlim_t>(limits.openFilesLimit), static_cast<rlim_t>(limits.openFilesLimit)};
      ::setrlimit(RLIMIT_NOFILE, &r);
    }
    if (limits.asNobody && ::geteuid() == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(120);
    }
    int status = 121;
    try {
      status = body();
    } catch (...) {
      status = 122;
    }
    ::_exit(status);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testkit
