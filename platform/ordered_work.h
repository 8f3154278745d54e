#pragma once
// Jobs run ahead on quiet threads, their results handed over in the order
// the jobs were given. The caller takes job 0, then 1, and so on (it may
// pass some by); while the one it waits for runs on another thread, it runs
// jobs no thread has begun, so that it works as a thread among the others.
// A job no thread has begun when the caller comes to it is left to the
// caller, to do its own way (on its screen, with its polls). Stopped on
// destruction: the jobs running finish, the threads are joined and what was
// not taken is dropped.
//
//   std::vector<Buffer> buffers(threads);  // one a thread, by its number
//   OrderedWork<Outcome> work(files.size(), threads, files.size(),
//                             [&](std::size_t i, std::size_t t) { return Probe(files[i], buffers[t]); });
//   for (std::size_t i = 0; i < files.size(); ++i) {
//     std::optional<Outcome> done = work.Take(i);
//     Use(done ? *done : Probe(files[i], buffers[0]));
//   }
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/threads.h"

namespace platform {

template <class Result>
class OrderedWork {
 public:
  // Job i on thread t: 0 is the caller's, 1 to threads - 1 the others, so
  // that a job can keep what it reuses in a place of its thread's own.
  using Job = std::function<Result(std::size_t i, std::size_t t)>;

  // Jobs 0 to count - 1, on threads - 1 quiet threads besides the caller
  // (none when threads < 2, or when no thread can be started), never more
  // than `ahead` (at least 1) past the next one to be taken.
  OrderedWork(std::size_t count, int threads, std::size_t ahead, Job job)
      : job_(std::move(job)), done_(count), ahead_(std::max<std::size_t>(ahead, 1)) {
    const std::size_t others = std::min<std::size_t>(threads > 1 ? static_cast<std::size_t>(threads - 1) : 0, count);
    try {
      for (std::size_t t = 1; t <= others; ++t) threads_.push_back(StartQuietThread([this, t] { Work(t); }));
    } catch (const std::system_error&) {
      // Fewer threads only take longer; with none, the caller does it all.
    }
  }
  ~OrderedWork() { Stop(); }
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // The result of job i, once it is done (what a job threw is thrown here);
  // the results of jobs before i not taken are dropped. Nothing, when no
  // thread has begun job i: it is the caller's, and runs nowhere else.
  std::optional<Result> Take(std::size_t i) {
    std::unique_lock<std::mutex> hold(lock_);
    for (std::size_t j = taken_; j < i && j < done_.size(); ++j) done_[j].reset();
    if (i >= done_.size()) return std::nullopt;
    if (i >= next_) {
      // None has begun it, nor any between: passed by, they are not begun.
      next_ = i + 1;
      taken_ = i + 1;
      hold.unlock();
      changed_.notify_all();
      return std::nullopt;
    }
    taken_ = i;
    changed_.notify_all();  // the window has moved on
    while (!done_[i]) {
      if (!stopping_ && next_ < done_.size() && next_ < taken_ + ahead_) {
        const std::size_t j = next_++;
        hold.unlock();
        Slot s = Run(j, 0);
        hold.lock();
        done_[j] = std::move(s);
        continue;
      }
      changed_.wait(hold);
    }
    Slot s = std::move(*done_[i]);
    done_[i].reset();
    taken_ = i + 1;
    hold.unlock();
    changed_.notify_all();
    if (s.error) std::rethrow_exception(s.error);
    return std::move(s.result);
  }

  // No job begins any more; the threads finish the ones they run and are
  // joined. A job not begun is then the caller's when it takes it.
  void Stop() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

 private:
  struct Slot {
    std::optional<Result> result;
    std::exception_ptr error;
  };

  Slot Run(std::size_t j, std::size_t thread) {
    Slot s;
    try {
      s.result.emplace(job_(j, thread));
    } catch (...) {
      s.error = std::current_exception();
    }
    return s;
  }

  void Work(std::size_t thread) {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      changed_.wait(hold, [&] { return stopping_ || next_ >= done_.size() || next_ < taken_ + ahead_; });
      if (stopping_ || next_ >= done_.size()) return;
      const std::size_t j = next_++;
      hold.unlock();
      Slot s = Run(j, thread);
      hold.lock();
      // A job the caller has passed by meanwhile is dropped at once.
      if (j >= taken_) done_[j] = std::move(s);
      hold.unlock();
      changed_.notify_all();
      hold.lock();
    }
  }

  Job job_;
  std::vector<std::optional<Slot>> done_;
  std::size_t ahead_;
  std::size_t next_ = 0;   // the next job a thread begins
  std::size_t taken_ = 0;  // the next job the caller takes
  bool stopping_ = false;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::thread> threads_;
};

}  // namespace platform
