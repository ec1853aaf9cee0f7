// Task manager with real worker threads: per-type limits and queues, cancellation, finishing on
// the ticking thread, and ownership (every task deleted exactly once).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/finish_or_undo.h"
#include "foundation/task_manager.h"
#include "foundation/ui_wake.h"

using Vantir::AsyncTask;
using Vantir::TaskBase;
using Vantir::TaskManager;

namespace {

using Clock = std::chrono::steady_clock;

// A latch that tasks wait on until the test opens it.
class Gate {
 public:
  void Open() {
    {
      std::lock_guard<std::mutex> g(m_);
      open_ = true;
    }
    cv_.notify_all();
  }
  // Bounded so that a broken manager fails the test instead of hanging it.
  void Wait() {
    std::unique_lock<std::mutex> g(m_);
    cv_.wait_for(g, std::chrono::seconds(30), [this] { return open_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

// What the tasks of one test record, shared with the test body.
struct Journal {
  std::mutex m;
  std::vector<std::string> started;
  std::vector<std::string> finished;
  std::atomic<int> alive{0};
  std::atomic<int> deleted{0};

  void Add(std::vector<std::string>& list, const std::string& name) {
    std::lock_guard<std::mutex> g(m);
    list.push_back(name);
  }
  std::vector<std::string> Started() {
    std::lock_guard<std::mutex> g(m);
    return started;
  }
  std::vector<std::string> Finished() {
    std::lock_guard<std::mutex> g(m);
    return finished;
  }
};

// A task with a name, an optional gate its Run waits on, and a cancel flag honoured by Run.
class ProbeTask : public TaskBase {
 public:
  ProbeTask(Journal* j, std::string name, int32_t type, int32_t limit, Gate* gate = nullptr, int32_t key = 0)
      : journal_(j), name_(std::move(name)) {
    ++journal_->alive;
    SetTypeId(type);
    SetMaxConcurrent(limit);
    SetKey(key);
    SetCancelRequest([this] { cancelled_ = true; });
    SetCancelledTest([this] { return cancelled_.load(); });
    SetWork([this, gate] {
      journal_->Add(journal_->started, name_);
      if (gate) gate->Wait();
    });
    SetFinish([this] {
      finishThread_ = std::this_thread::get_id();
      journal_->Add(journal_->finished, name_);
    });
  }
  ~ProbeTask() override {
    --journal_->alive;
    ++journal_->deleted;
  }
  std::thread::id finishThread_;

 private:
  Journal* journal_;
  std::string name_;
  std::atomic<bool> cancelled_{false};
};

// Polls `done`, ticking the manager between polls, for up to 20 s.
template <typename Pred>
bool TickUntil(TaskManager& tm, Pred done) {
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline) {
    tm.Tick();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

template <typename Pred>
bool WaitFor(Pred done) {
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

}  // namespace

TEST(TaskManager, LimitQueuesTheThirdTaskUntilATickFreesASlot) {
  Journal j;
  Gate g1, g2, g3;
  {
    TaskManager tm(4);
    tm.Post(new ProbeTask(&j, "a", 5, 2, &g1));
    tm.Post(new ProbeTask(&j, "b", 5, 2, &g2));
    tm.Post(new ProbeTask(&j, "c", 5, 2, &g3));
    ASSERT_TRUE(WaitFor([&] { return j.Started().size() == 2; }));
    EXPECT_TRUE(tm.HasPending(5, true, 0));
    EXPECT_TRUE(tm.HasPending(5, false, 0));
    EXPECT_FALSE(tm.HasPending(6, false, 0));
    EXPECT_FALSE(tm.IsIdle());
    tm.Tick();  // nothing completed: nothing finishes, nothing starts
    EXPECT_TRUE(j.Finished().empty());
    EXPECT_TRUE(tm.HasPending(5, true, 0));

    g1.Open();
    ASSERT_TRUE(TickUntil(tm, [&] { return j.Finished().size() == 1; }));
    EXPECT_EQ(j.Finished()[0], "a");
    // The same tick that finished "a" took "c" off the queue.
    EXPECT_FALSE(tm.HasPending(5, true, 0));
    ASSERT_TRUE(WaitFor([&] { return j.Started().size() == 3; }));
    EXPECT_EQ(j.Started()[2], "c");

    g2.Open();
    g3.Open();
    ASSERT_TRUE(TickUntil(tm, [&] { return tm.IsIdle(); }));
    EXPECT_EQ(j.Finished().size(), 3u);
    EXPECT_FALSE(tm.HasPending(5, false, 0));
  }
  EXPECT_EQ(j.alive.load(), 0);
  EXPECT_EQ(j.deleted.load(), 3);
}

TEST(TaskManager, UnlimitedTasksAreNeverQueued) {
  Journal j;
  Gate gate;
  TaskManager tm(4);
  for (int i = 0; i < 12; ++i) tm.Post(new ProbeTask(&j, "t" + std::to_string(i), 9, 0, &gate));
  EXPECT_FALSE(tm.HasPending(9, true, 0));
  EXPECT_TRUE(tm.HasPending(9, false, 0));
  gate.Open();
  ASSERT_TRUE(TickUntil(tm, [&] { return tm.IsIdle(); }));
  EXPECT_EQ(j.Finished().size(), 12u);
  EXPECT_EQ(j.alive.load(), 0);
}

TEST(TaskManager, CancelByTypeWithKeyDropsOnlyMatchingQueuedTasksInOrder) {
  Journal j;
  Gate running_gate;
  TaskManager tm(4);
  tm.Post(new ProbeTask(&j, "run7", 3, 1, &running_gate, 7));
  ASSERT_TRUE(WaitFor([&] { return j.Started().size() == 1; }));
  const char* queued[][2] = {{"q7a", "7"}, {"q8", "8"}, {"q7b", "7"}, {"q9", "9"}};
  for (auto& q : queued) tm.Post(new ProbeTask(&j, q[0], 3, 1, nullptr, std::stoi(q[1])));

  EXPECT_TRUE(tm.HasPending(3, true, 7));
  EXPECT_FALSE(tm.HasPending(3, true, 5));
  tm.CancelByType(3, true, 7);
  EXPECT_EQ(j.deleted.load(), 2);  // q7a and q7b, at once and never run
  EXPECT_FALSE(tm.HasPending(3, true, 7));
  EXPECT_TRUE(tm.HasPending(3, false, 7));  // the running one is untouched
  EXPECT_TRUE(tm.HasPending(3, true, 8));

  running_gate.Open();
  ASSERT_TRUE(TickUntil(tm, [&] { return tm.IsIdle(); }));
  EXPECT_EQ(j.Finished(), (std::vector<std::string>{"run7", "q8", "q9"}));
  EXPECT_EQ(j.Started(), (std::vector<std::string>{"run7", "q8", "q9"}));
  EXPECT_EQ(j.alive.load(), 0);
}

TEST(TaskManager, CancelledRunningTaskIsDeletedWithoutFinishButDefaultTaskIgnoresCancel) {
  Journal j;
  Gate gate;
  std::atomic<int> plain_finished{0};
  struct PlainTask : AsyncTask {
    std::atomic<int>* finished;
    Gate* gate;
    int32_t TypeId() const override { return 4; }
    void Run() override { gate->Wait(); }
    void Finish() override { ++*finished; }
  };
  TaskManager tm(4);
  auto* plain = new PlainTask;
  plain->finished = &plain_finished;
  plain->gate = &gate;
  tm.Post(new ProbeTask(&j, "cancel-me", 4, 0, &gate));
  tm.Post(plain);
  ASSERT_TRUE(WaitFor([&] { return j.Started().size() == 1; }));
  tm.CancelByType(4, false, 0);
  // Cancelled running tasks still count as pending until collected.
  EXPECT_TRUE(tm.HasPending(4, false, 0));
  gate.Open();
  ASSERT_TRUE(TickUntil(tm, [&] { return tm.IsIdle(); }));
  EXPECT_TRUE(j.Finished().empty());
  EXPECT_EQ(j.deleted.load(), 1);
  EXPECT_EQ(plain_finished.load(), 1);
}

TEST(TaskManager, CancelWithAProbeTakesTheQueuedTaskFirstThenTheRunningOne) {
  Journal j;
  Gate gate;
  TaskManager tm(4);
  tm.Post(new ProbeTask(&j, "running", 2, 1, &gate));
  ASSERT_TRUE(WaitFor([&] { return j.Started().size() == 1; }));
  tm.Post(new ProbeTask(&j, "queued", 2, 1));

  TaskBase probe;
  probe.SetTypeId(2);
  EXPECT_TRUE(tm.Cancel(&probe));
  EXPECT_EQ(j.deleted.load(), 1);  // the queued task went
  EXPECT_FALSE(tm.HasPending(2, true, 0));
  EXPECT_TRUE(tm.Cancel(&probe));  // now the running one is asked
  EXPECT_FALSE(tm.Cancel(&probe));  // already cancelled: nothing left to match
  TaskBase other;
  other.SetTypeId(99);
  EXPECT_FALSE(tm.Cancel(&other));
  EXPECT_FALSE(tm.Cancel(nullptr));

  gate.Open();
  ASSERT_TRUE(TickUntil(tm, [&] { return tm.IsIdle(); }));
  EXPECT_TRUE(j.Finished().empty());
  EXPECT_EQ(j.alive.load(), 0);
  EXPECT_EQ(j.Started(), std::vector<std::string>{"running"});
}

TEST(TaskManager, PostingTwiceOrPostingNullChangesNothing) {
  Journal j;
  Gate gate;
  TaskManager tm(4);
  tm.Post(nullptr);
  EXPECT_TRUE(tm.IsIdle());
  auto* limited = new ProbeTask(&j, "limited", 8, 1, &gate);
  auto* free_task = new ProbeTask(&j, "free", 8, 0, &gate);
  tm.Post(limited);
  tm.Post(free_task);
  tm.Post(limited);  // already running: ignored, not queued behind itself
  tm.Post(free_task);
  EXPECT_FALSE(tm.HasPending(8, true, 0));
  gate.Open();
  ASSERT_TRUE(TickUntil(tm, [&] { return tm.IsIdle(); }));
  EXPECT_EQ(j.Started().size(), 2u);
  EXPECT_EQ(j.Finished().size(), 2u);
  EXPECT_EQ(j.deleted.load(), 2);
}

TEST(TaskManager, FinishRunsOnTheTickingThreadAndMayPostTasksThatStartAtOnce) {
  Journal j;
  TaskManager tm(4);
  std::atomic<bool> follow_up_ran{false};
  auto* first = new ProbeTask(&j, "first", 1, 1);
  std::thread::id finish_thread;
  first->SetFinish([&] {
    finish_thread = std::this_thread::get_id();
    auto* next = new TaskBase;
    next->SetTypeId(1);
    next->SetWork([&] { follow_up_ran = true; });
    tm.Post(next);
  });
  tm.Post(first);
  ASSERT_TRUE(TickUntil(tm, [&] { return finish_thread != std::thread::id(); }));
  EXPECT_EQ(finish_thread, std::this_thread::get_id());
  // No further tick is needed for the follow-up to run.
  ASSERT_TRUE(WaitFor([&] { return follow_up_ran.load(); }));
  ASSERT_TRUE(TickUntil(tm, [&] { return tm.IsIdle(); }));
}

// The user-interface thread sleeps until it is woken: a finished task wakes it, and by then its
// result is ready, so the first tick after each wake finishes it.
struct WakeCount {
  static inline std::mutex m;
  static inline std::condition_variable cv;
  static inline int wakes = 0;
  static void Wake() {
    {
      std::lock_guard<std::mutex> g(m);
      ++wakes;
    }
    cv.notify_all();
  }
  // Bounded so that a wake that never comes fails the test instead of hanging it.
  static bool WaitForMore(int seen) {
    std::unique_lock<std::mutex> g(m);
    return cv.wait_for(g, std::chrono::seconds(30), [seen] { return wakes > seen; });
  }
};

TEST(TaskManager, AFinishedTaskWakesTheTickingThreadWithItsResultReady) {
  Vantir::SetUiWaker(&WakeCount::Wake);
  Journal j;
  TaskManager tm(4);
  for (int round = 0; round < 20; ++round) {
    const std::string name = "task " + std::to_string(round);
    int seen;
    {
      std::lock_guard<std::mutex> g(WakeCount::m);
      seen = WakeCount::wakes;
    }
    tm.Post(new ProbeTask(&j, name, 0, 0));
    ASSERT_TRUE(WakeCount::WaitForMore(seen)) << name;
    tm.Tick();
    ASSERT_EQ(j.Finished().size(), size_t(round + 1)) << name << " was not finished by the tick after its wake";
  }
  Vantir::SetUiWaker(nullptr);
}

TEST(TaskManager, CancelAllThenTickingUntilIdleShutsDownCleanly) {
  Journal j;
  Gate gate;
  TaskManager tm(4);
  for (int i = 0; i < 3; ++i) tm.Post(new ProbeTask(&j, "r" + std::to_string(i), 6, 3, &gate));
  for (int i = 0; i < 5; ++i) tm.Post(new ProbeTask(&j, "q" + std::to_string(i), 6, 3));
  ASSERT_TRUE(WaitFor([&] { return j.Started().size() == 3; }));
  tm.CancelAll();
  EXPECT_EQ(j.deleted.load(), 5);
  EXPECT_FALSE(tm.HasPending(6, true, 0));
  gate.Open();
  ASSERT_TRUE(TickUntil(tm, [&] { return tm.IsIdle(); }));
  EXPECT_TRUE(j.Finished().empty());
  EXPECT_EQ(j.Started().size(), 3u);
  EXPECT_EQ(j.alive.load(), 0);
}

TEST(TaskManager, AThrowingRunDoesNotTakeTheWorkerDown) {
  TaskManager tm(4);
  std::atomic<int> finished{0};
  for (int i = 0; i < 8; ++i) {
    auto* t = new TaskBase;
    t->SetWork([] { throw std::runtime_error("boom"); });
    t->SetFinish([&] { ++finished; });
    tm.Post(t);
  }
  ASSERT_TRUE(TickUntil(tm, [&] { return tm.IsIdle(); }));
  EXPECT_EQ(finished.load(), 8);
}

// A Finish that reads a hostile reply may run out of memory; that task fails, the tick returns,
// the other tasks of the same tick still finish and everything is deleted.
TEST(TaskManager, AThrowingFinishFailsItsTaskAndTheTickGoesOn) {
  Journal j;
  TaskManager tm(4);
  for (const char* name : {"a", "b"}) tm.Post(new ProbeTask(&j, name, 4, 0));
  auto* bad = new TaskBase;
  bad->SetFinish([] { throw std::bad_alloc(); });
  tm.Post(bad);
  auto* odd = new TaskBase;
  odd->SetFinish([] { throw 7; });
  tm.Post(odd);
  ASSERT_TRUE(WaitFor([&] { return j.Started().size() == 2; }));
  bool idle = false;
  EXPECT_NO_THROW(idle = TickUntil(tm, [&] { return tm.IsIdle(); }));
  EXPECT_TRUE(idle);
  EXPECT_EQ(j.Finished().size(), 2u);
  EXPECT_EQ(j.alive.load(), 0);
}

// A finish that throws half way takes back what its caller marked when it posted the task (here a
// count of answers awaited), and the manager still names the failure; one that completes runs no
// undo.
TEST(TaskManager, AFinishThatThrowsTakesBackItsCallersMark) {
  TaskManager tm(4);
  int awaited = 0, undone = 0;
  for (const bool fails : {true, false}) {
    ++awaited;
    auto* t = new TaskBase;
    t->SetFinish([&awaited, &undone, fails] {
      Vantir::FinishOrUndo(
          [&] {
            if (fails) throw std::bad_alloc();
            --awaited;
          },
          [&] {
            --awaited;
            ++undone;
          });
    });
    tm.Post(t);
  }
  bool idle = false;
  EXPECT_NO_THROW(idle = TickUntil(tm, [&] { return tm.IsIdle(); }));
  EXPECT_TRUE(idle);
  EXPECT_EQ(awaited, 0);
  EXPECT_EQ(undone, 1);
}

TEST(TaskManager, DestroyingTheManagerDeletesTasksStillHeld) {
  Journal j;
  Gate gate;
  {
    TaskManager tm(4);
    tm.Post(new ProbeTask(&j, "r", 11, 1, &gate));
    ASSERT_TRUE(WaitFor([&] { return j.Started().size() == 1; }));
    tm.Post(new ProbeTask(&j, "q", 11, 1));
    gate.Open();  // the destructor waits for the running Run
  }
  EXPECT_EQ(j.alive.load(), 0);
  EXPECT_TRUE(j.Finished().empty());
}

TEST(TaskManager, ProcessWideManagerRunsPostedTasks) {
  TaskManager& tm = TaskManager::Instance();
  EXPECT_EQ(&tm, &TaskManager::Instance());
  std::atomic<bool> finished{false};
  auto* t = new TaskBase;
  t->SetTypeId(12345);
  t->SetFinish([&] { finished = true; });
  Vantir::PostTask(t);
  ASSERT_TRUE(TickUntil(tm, [&] { return finished.load() && tm.IsIdle(); }));
}

TEST(TaskBase, UnsetStepsBehaveAsTheDefaults) {
  TaskBase a, b, c;
  b.SetTypeId(3);
  c.SetTypeId(3);
  EXPECT_EQ(a.TypeId(), 0);
  EXPECT_EQ(a.MaxConcurrent(), 0);
  EXPECT_FALSE(a.IsCancelled());
  EXPECT_TRUE(b.IsSameAs(&c));
  EXPECT_FALSE(a.IsSameAs(&b));
  EXPECT_FALSE(a.IsSameAs(nullptr));
  a.RequestCancel();
  a.Run();
  a.Finish();
  EXPECT_FALSE(a.IsCancelled());
  b.SetSameAs([](const AsyncTask* other) { return other && other->Key() == 4; });
  c.SetKey(4);
  EXPECT_TRUE(b.IsSameAs(&c));
  c.SetKey(5);
  EXPECT_FALSE(b.IsSameAs(&c));
  int x = 0;
  b.SetContext(&x);
  EXPECT_EQ(b.Context(), &x);
}
