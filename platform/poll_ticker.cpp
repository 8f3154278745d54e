#include "platform/poll_ticker.h"

#include <chrono>

#include "platform/threads.h"

namespace platform {

PollTicker::PollTicker(double seconds) : seconds_(seconds) {
  thread_ = StartQuietThread([this] { Run(); });
}

PollTicker::~PollTicker() { Stop(); }

void PollTicker::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void PollTicker::TakeDue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    due_.store(false, std::memory_order_relaxed);
  }
  wake_.notify_one();
}

void PollTicker::Run() {
  const auto interval = std::chrono::duration<double>(seconds_);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Asleep until a poll takes the beat, then the interval, then the beat.
    wake_.wait(lock, [this] { return stop_ || !due_.load(std::memory_order_relaxed); });
    if (stop_) return;
    if (wake_.wait_for(lock, interval, [this] { return stop_; })) return;
    due_.store(true, std::memory_order_relaxed);
  }
}

}  // namespace platform
