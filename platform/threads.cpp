#include "platform/threads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {
constexpr int kMostThreads = 8;
}  // namespace

int WorkerThreads() {
  if (const char* setting = std::getenv("DRAV_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(setting, &end, 10);
    if (end != setting && *end == '\0' && n >= 1) return static_cast<int>(std::min<long>(n, 64));
  }
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  int count = 1;
  if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0) count = CPU_COUNT(&cpus);
  return std::clamp(count, 1, kMostThreads);
}

std::thread StartQuietThread(std::function<void()> work) {
  // A new thread takes the signal mask of the one starting it. Faults stay
  // open: one raised while blocked ends the program without its handler
  // (the guard of a mapped file that shrinks, the sanitizers').
  sigset_t all, saved;
  sigfillset(&all);
  for (const int fault : {SIGBUS, SIGSEGV, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&all, fault);
  ::pthread_sigmask(SIG_BLOCK, &all, &saved);
  try {
    std::thread t(std::move(work));
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return t;
  } catch (...) {
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    throw;
  }
}

}  // namespace platform
