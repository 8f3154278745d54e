#include "platform/signals.h"

#include <sys/select.h>
#include <unistd.h>

#include <cerrno>

#include <csignal>
#include <cstring>
#include <initializer_list>

#include "platform/files.h"
#include "platform/program_name.h"

namespace platform {
namespace {

volatile std::sig_atomic_t interruptRequested = 0;
volatile std::sig_atomic_t terminalInterrupts = 0;
void (*terminalRestore)() = nullptr;

void OnBatchInterrupt(int) { interruptRequested = 1; }

const char* SignalName(int sig) {
  switch (sig) {
    case SIGTERM: return "terminated (SIGTERM)";
    case SIGHUP: return "hung up (SIGHUP)";
    case SIGINT: return "interrupted (SIGINT)";
    case SIGQUIT: return "quit (SIGQUIT)";
    case SIGSEGV: return "program error (SIGSEGV)";
    case SIGBUS: return "program error (SIGBUS)";
    case SIGFPE: return "program error (SIGFPE)";
    case SIGILL: return "program error (SIGILL)";
    case SIGABRT: return "program error (SIGABRT)";
    default: return "ended by a signal";
  }
}

// Only async-signal-safe calls: the restore writes fixed sequences, then one
// line of report, then the process ends.
void OnTerminalSignal(int sig) {
  if (terminalRestore != nullptr) terminalRestore();
  RemovePendingTemporaries();
  const char* program = ProgramName();
  const char* name = SignalName(sig);
  (void)!::write(STDERR_FILENO, program, std::strlen(program));
  (void)!::write(STDERR_FILENO, ": ", 2);
  (void)!::write(STDERR_FILENO, name, std::strlen(name));
  (void)!::write(STDERR_FILENO, "\n", 1);
  if (sig == SIGTERM || sig == SIGHUP || sig == SIGINT || sig == SIGQUIT) ::_exit(1);
  // A fault keeps its own ending (core file, status) once the terminal is back.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// The first Ctrl-C asks the run to stop as Esc does; a second one means it.
// The handler runs with SIGINT blocked, so the count cannot be raced.
void OnTerminalInterrupt(int sig) {
  if (terminalInterrupts == 0) {
    terminalInterrupts = 1;
    interruptRequested = 1;
    return;
  }
  OnTerminalSignal(sig);
}

void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(sig, &action, nullptr);
}

}  // namespace

void InstallBatchSignalHandlers() {
  // No SA_RESTART: a read of standard input that waits is interrupted, so the
  // request is seen at once.
  Install(SIGINT, OnBatchInterrupt, 0);
  Install(SIGTERM, OnBatchInterrupt, 0);
  // A hang-up (the session that started a background run went away) ends the
  // run as the other two do, so no finished file is lost; a run started under
  // nohup keeps ignoring it.
  struct sigaction current {};
  if (::sigaction(SIGHUP, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
    Install(SIGHUP, OnBatchInterrupt, 0);
  }
}

bool TakeInterruptRequest() {
  if (interruptRequested == 0) return false;
  interruptRequested = 0;
  return true;
}

bool InterruptPending() { return interruptRequested != 0; }

bool WaitForInputUnlessInterrupted(int fd) {
  // The signals stay blocked from the test of the flag until pselect waits,
  // so one that arrives in between still cuts the wait short.
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGHUP);
  ::sigprocmask(SIG_BLOCK, &blocked, &previous);
  bool ready = false;
  for (;;) {
    if (interruptRequested != 0) break;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    const int n = ::pselect(fd + 1, &readable, nullptr, nullptr, nullptr, &previous);
    if (n < 0 && errno == EINTR) continue;
    ready = true;  // readable, or an error that the read itself reports
    break;
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  return ready;
}

bool WaitForInputOrNewInterrupt(int fd) {
  // As above; a resize (SIGWINCH) also ends the wait, so that the caller
  // redraws at once.
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGWINCH}) sigaddset(&blocked, sig);
  ::sigprocmask(SIG_BLOCK, &blocked, &previous);
  const bool pendingAtStart = interruptRequested != 0;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd, &readable);
  (void)::pselect(fd + 1, &readable, nullptr, nullptr, nullptr, &previous);
  const bool interrupted = !pendingAtStart && interruptRequested != 0;
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  return interrupted;
}

void InstallTerminalSignalHandlers(void (*restore)()) {
  terminalRestore = restore;
  Install(SIGINT, OnTerminalInterrupt, 0);
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) Install(sig, OnTerminalSignal, 0);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) Install(sig, OnTerminalSignal, SA_RESETHAND);
}

}  // namespace platform
