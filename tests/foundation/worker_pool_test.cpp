// WorkerPool: copies of a job submitted at once all run, each on a worker of its own at the same
// time, and single jobs still run after them; workers given processors of their own keep to
// different ones.
#include "foundation/worker_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <set>
#include <vector>

#include "tests/support/pinned_processors.h"

namespace Vantir {
namespace {

using TestSupport::PinnedProcessors;

// Jobs that each wait until `expected` of them have arrived: they finish only when that many run
// at once. The wait is bounded so that a fault fails the test instead of hanging it.
struct Meeting {
  std::mutex mutex;
  std::condition_variable arrived;
  int count = 0, finished = 0, expected = 0;
  bool allMet = true;

  void Attend() {
    std::unique_lock<std::mutex> lock(mutex);
    ++count;
    arrived.notify_all();
    if (!arrived.wait_for(lock, std::chrono::seconds(60), [&] { return count >= expected; })) allMet = false;
    ++finished;
    arrived.notify_all();
  }
  bool WaitFinished(int n) {
    std::unique_lock<std::mutex> lock(mutex);
    return arrived.wait_for(lock, std::chrono::seconds(60), [&] { return finished >= n; });
  }
};

TEST(WorkerPoolTest, CopiesSubmittedAtOnceRunTogether) {
  struct Case {
    unsigned threads, copies;
  };
  for (const Case c : {Case{3, 3}, Case{4, 2}, Case{1, 1}}) {
    SCOPED_TRACE(c.copies);
    // The meetings outlive the pool, whose workers may still be in one when a check fails.
    std::list<Meeting> meetings;
    WorkerPool pool(c.threads);
    // Round after round, so that the workers are mostly asleep when the copies come: each must be
    // woken for its copy.
    for (int round = 0; round < 20; ++round) {
      Meeting& meeting = meetings.emplace_back();
      meeting.expected = int(c.copies);
      EXPECT_EQ(pool.SubmitCopies([&] { meeting.Attend(); }, c.copies), c.copies);
      ASSERT_TRUE(meeting.WaitFinished(int(c.copies))) << "round " << round;
      ASSERT_TRUE(meeting.allMet) << "round " << round << ": the copies did not all run at once";
    }
    // The pool goes on taking jobs, one at a time or none.
    Meeting& one = meetings.emplace_back();
    one.expected = 1;
    EXPECT_EQ(pool.SubmitCopies([&] { one.Attend(); }, 0), 0u);
    EXPECT_TRUE(pool.Submit([&] { one.Attend(); }));
    EXPECT_TRUE(one.WaitFinished(1));
  }
}

TEST(WorkerPoolTest, WorkersOfTheirOwnProcessorsEachKeepToADifferentOne) {
  PinnedProcessors pinned(2);
  if (!pinned.Pinned()) GTEST_SKIP() << "a machine of one processor";
  std::list<Meeting> meetings;
  std::mutex mutex;
  std::set<std::vector<int32_t>> masks;
  {
    WorkerPool pool(2, true);
    // Two copies that meet run on the two workers at once.
    Meeting& meeting = meetings.emplace_back();
    meeting.expected = 2;
    pool.SubmitCopies(
        [&] {
          const std::vector<int32_t> list = PinnedProcessors::MaskProcessors();
          {
            std::lock_guard<std::mutex> lock(mutex);
            masks.insert(list);
          }
          meeting.Attend();
        },
        2);
    ASSERT_TRUE(meeting.WaitFinished(2));
    ASSERT_TRUE(meeting.allMet);
  }
  ASSERT_EQ(masks.size(), 2u) << "both workers ran in the same mask";
  for (const std::vector<int32_t>& mask : masks) EXPECT_EQ(mask.size(), 1u) << "a worker runs on more than one processor";
}

TEST(WorkerPoolTest, AnEmptyJobIsNotSubmitted) {
  WorkerPool pool(2);
  EXPECT_EQ(pool.SubmitCopies(std::function<void()>(), 2), 0u);
  EXPECT_FALSE(pool.Submit(std::function<void()>()));
}

}  // namespace
}  // namespace Vantir
