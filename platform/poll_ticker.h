#pragma once
// The beat the terminal's key polls go by. Tools poll between units of work
// as small as one element; reading the terminal, or even the clock, at every
// poll would cost more than the work. A quiet thread raises one flag every
// few milliseconds once the last was taken, so a poll in between costs a
// load of memory, and the thread sleeps while nobody polls.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

class PollTicker {
 public:
  explicit PollTicker(double seconds);
  ~PollTicker();
  PollTicker(const PollTicker&) = delete;
  PollTicker& operator=(const PollTicker&) = delete;

  // True, once, when the interval has passed since the beat was last taken
  // (also at the first call).
  bool Take() {
    if (!due_.load(std::memory_order_relaxed)) return false;
    TakeDue();
    return true;
  }
  // Ends the thread; safe to call more than once.
  void Stop();

 private:
  void TakeDue();
  void Run();

  const double seconds_;
  std::atomic<bool> due_{true};
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace platform
