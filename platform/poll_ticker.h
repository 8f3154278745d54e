#pragma once
// The beat the terminal's key polls go by. Tools poll between units of work
// as small as one element; reading the terminal, or even the clock, at every
// poll would cost more than the work. A quiet thread raises one flag every
// few milliseconds, so a poll costs a load of memory, and taking the beat
// never waits for that thread.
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

  // True, once, when a beat has come since it was last taken (also at the
  // first call).
  bool Take() { return due_.load(std::memory_order_relaxed) && due_.exchange(false, std::memory_order_relaxed); }
  // Ends the thread; safe to call more than once.
  void Stop();

 private:
  void Run();

  const double seconds_;
  std::atomic<bool> due_{true};
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace platform
