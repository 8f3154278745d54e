#include "platform/poll_ticker.h"

#include <pthread.h>
#include <sched.h>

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

void PollTicker::Run() {
  // Its wake-ups must not push the work off the processor: a batch thread
  // waits its turn instead of preempting (it is never starved).
  sched_param batch{};
  ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &batch);
  const auto interval = std::chrono::duration<double>(seconds_);
  std::unique_lock<std::mutex> lock(mutex_);
  while (!wake_.wait_for(lock, interval, [this] { return stop_; })) due_.store(true, std::memory_order_relaxed);
}

}  // namespace platform
