// SpinThenLock: the mutex is held by one thread at a time, whether it was taken while asking or
// after the asking gave up and the thread slept for it.
#include "foundation/spin_then_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace Vantir {
namespace {

using std::chrono::microseconds;

TEST(SpinThenLockTest, HoldersNeverOverlap) {
  // Short holds by threads asking briefly, and by some that hardly ask at all (they sleep for the
  // mutex at once): a count kept only under the mutex misses no step, and no holder finds another.
  for (const microseconds spin : {microseconds(0), microseconds(1), microseconds(200)}) {
    std::mutex mutex;
    int64_t count = 0;
    std::atomic<int32_t> inside{0};
    std::atomic<bool> overlapped{false};
    constexpr int kThreads = 4, kSteps = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        for (int k = 0; k < kSteps; ++k) {
          SpinThenLock(mutex, spin);
          if (inside.fetch_add(1) != 0) overlapped = true;
          ++count;
          inside.fetch_sub(1);
          mutex.unlock();
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_FALSE(overlapped) << "spin " << spin.count() << " us";
    EXPECT_EQ(count, int64_t{kThreads} * kSteps) << "spin " << spin.count() << " us";
  }
}

TEST(SpinThenLockTest, AHoldLongerThanTheAskingIsWaitedFor) {
  // The holder lets go only once the asking thread's time to ask is over: that thread then waits
  // as lock() does, and takes the mutex after it is let go, not before.
  std::mutex mutex;
  mutex.lock();
  std::atomic<bool> letGo{false};
  std::atomic<bool> tookItHeld{false};
  std::atomic<int64_t> askedAt{0};
  constexpr microseconds kSpin(500);
  std::thread asker([&] {
    askedAt = std::chrono::steady_clock::now().time_since_epoch().count();
    SpinThenLock(mutex, kSpin);
    if (!letGo) tookItHeld = true;
    mutex.unlock();
  });
  // Until the asker has begun asking and its time to ask has passed.
  while (askedAt.load() == 0) std::this_thread::yield();
  const auto over = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(askedAt.load())) + 4 * kSpin;
  while (std::chrono::steady_clock::now() < over) std::this_thread::yield();
  letGo = true;
  mutex.unlock();
  asker.join();
  EXPECT_FALSE(tookItHeld);
}

}  // namespace
}  // namespace Vantir
