#include "platform/ordered_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using platform::OrderedWork;
using namespace std::chrono_literals;

// Waits (a while at most) until `done` holds.
template <class F>
bool Eventually(F done) {
  for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(1ms);
  return done();
}

TEST(OrderedWork, ResultsComeInOrderAndEveryJobRunsOnceWhereverItRuns) {
  constexpr std::size_t kJobs = 300;
  std::array<std::atomic<int>, kJobs> runs{};
  std::array<std::atomic<int>, 8> byThread{};
  for (const int threads : {1, 2, 4}) {
    for (auto& r : runs) r = 0;
    std::vector<bool> mine(kJobs, false);
    {
      OrderedWork<std::size_t> work(kJobs, threads, 8, [&](std::size_t i, std::size_t t) {
        ++runs[i];
        ++byThread[t];
        if (i % 7 == 0) std::this_thread::sleep_for(50us);
        return i * i;
      });
      for (std::size_t i = 0; i < kJobs; ++i) {
        const std::optional<std::size_t> done = work.Take(i);
        if (done) {
          EXPECT_EQ(*done, i * i);
        } else {
          mine[i] = true;  // no thread began it: the caller's
        }
      }
    }
    for (std::size_t i = 0; i < kJobs; ++i) EXPECT_EQ(runs[i], mine[i] ? 0 : 1) << threads << " threads, job " << i;
    // One thread: every job is the caller's, and none runs elsewhere.
    if (threads == 1) {
      EXPECT_EQ(std::count(mine.begin(), mine.end(), true), static_cast<std::ptrdiff_t>(kJobs));
    }
  }
  for (std::size_t t = 4; t < byThread.size(); ++t) EXPECT_EQ(byThread[t], 0) << t;
}

TEST(OrderedWork, NeverRunsMoreThanItsWindowAheadOfWhatWasTaken) {
  std::atomic<std::size_t> highest{0};
  std::atomic<int> begun{0};
  OrderedWork<int> work(100, 4, 3, [&](std::size_t i, std::size_t) {
    std::size_t h = highest;
    while (i > h && !highest.compare_exchange_weak(h, i)) {
    }
    ++begun;
    return 0;
  });
  ASSERT_TRUE(Eventually([&] { return begun == 3; }));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(begun, 3);
  EXPECT_EQ(highest, 2U);
  // Taking job 0 moves the window on by one; passing jobs by drops them and
  // moves it on past them.
  EXPECT_TRUE(work.Take(0).has_value());
  ASSERT_TRUE(Eventually([&] { return begun == 4; }));
  EXPECT_TRUE(work.Take(10) == std::nullopt);  // none had begun it: the caller's
  ASSERT_TRUE(Eventually([&] { return highest == 13; }));
  EXPECT_EQ(begun, 7);
}

TEST(OrderedWork, WhatAJobThrowsIsThrownAtItsTake) {
  std::atomic<int> begun{0};
  OrderedWork<int> work(3, 4, 3, [&](std::size_t i, std::size_t) {
    ++begun;
    if (i == 1) throw std::runtime_error("job 1");
    return static_cast<int>(i);
  });
  ASSERT_TRUE(Eventually([&] { return begun == 3; }));
  EXPECT_EQ(work.Take(0), 0);
  EXPECT_THROW(work.Take(1), std::runtime_error);
  EXPECT_EQ(work.Take(2), 2);
}

TEST(OrderedWork, StopsOnDestructionWithJobsLeft) {
  std::atomic<int> begun{0};
  const auto start = std::chrono::steady_clock::now();
  {
    OrderedWork<int> work(100000, 4, 4, [&](std::size_t, std::size_t) {
      ++begun;
      std::this_thread::sleep_for(1ms);
      return 0;
    });
    work.Take(0);
  }
  // The jobs running finished, no other began.
  EXPECT_LE(begun, 8);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  // After Stop nothing begins; a job no thread began is the caller's.
  OrderedWork<int> stopped(10, 4, 10, [](std::size_t, std::size_t) { return 1; });
  stopped.Stop();
  for (std::size_t i = 0; i < 10; ++i) {
    const std::optional<int> done = stopped.Take(i);
    EXPECT_TRUE(!done || *done == 1);
  }
}

}  // namespace
