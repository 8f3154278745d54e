#include "platform/threads.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/mapped_file.h"
#include "tests/testkit/temp_dir.h"

namespace platform {
namespace {

TEST(Threads, TheSettingOrTheProcessorsTellHowMany) {
  const char* before = std::getenv("DRAV_THREADS");
  const std::string kept = before ? before : "";
  struct Case {
    const char* setting;
    int want;  // 0: the processors, 1 to 8
  } cases[] = {{"1", 1}, {"3", 3}, {"200", 64}, {"0", 0}, {"-2", 0}, {"two", 0}, {"4x", 0}, {"", 0}};
  for (const Case& c : cases) {
    setenv("DRAV_THREADS", c.setting, 1);
    const int n = WorkerThreads();
    if (c.want != 0) {
      EXPECT_EQ(n, c.want) << c.setting;
    } else {
      EXPECT_GE(n, 1) << c.setting;
      EXPECT_LE(n, 8) << c.setting;
    }
  }
  if (before) {
    setenv("DRAV_THREADS", kept.c_str(), 1);
  } else {
    unsetenv("DRAV_THREADS");
  }
}

// A quiet thread leaves the run's signals to the thread that started it,
// but not the faults: a mapped file cut short while such a thread reads it
// still reads as zeros there.
TEST(Threads, AQuietThreadTakesNoSignalButItsFaults) {
  testkit::TempDir dir;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  testkit::WriteBytes(dir / "CUT.CSF", std::string(page * 4, 'x'));
  MappedFile f(dir / "CUT.CSF");
  ASSERT_EQ(::truncate((dir / "CUT.CSF").c_str(), 10), 0);
  std::atomic<bool> blocked{false};
  std::atomic<int> last{-1};
  StartQuietThread([&] {
    sigset_t mask;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    blocked = sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1 && sigismember(&mask, SIGHUP) == 1 &&
              sigismember(&mask, SIGBUS) == 0 && sigismember(&mask, SIGSEGV) == 0;
    last = f.Bytes()[page * 3];
  }).join();
  EXPECT_TRUE(blocked);
  EXPECT_EQ(last, 0);
  EXPECT_TRUE(f.Changed());
}

}  // namespace
}  // namespace platform
