// The task manager: per-type limits and queues, cancellation, and the finishing tick.
#include "foundation/task_manager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <unordered_set>
#include <vector>

#include "foundation/ui_wake.h"
#include "foundation/worker_pool.h"
#include "platform/processors.h"

namespace Vantir {
namespace {

unsigned DefaultWorkerCount() { return unsigned(std::max(4, Platform::UsableProcessors())); }

void DeleteAll(const std::vector<AsyncTask*>& tasks) {
  for (AsyncTask* t : tasks) delete t;
}

// Finish reads server replies on the user-interface thread; one that throws (a reply too large to
// hold ends in bad_alloc, say) fails that task alone: it is named on stderr and deleted as usual,
// and the tick goes on with the others.
void FinishGuarded(AsyncTask* task) {
  try {
    task->Finish();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvane: a background task (type %d) failed while finishing: %s\n",
                 static_cast<int>(task->TypeId()), e.what());
  } catch (...) {
    std::fprintf(stderr, "corvane: a background task (type %d) failed while finishing\n",
                 static_cast<int>(task->TypeId()));
  }
}

}  // namespace

TaskManager& TaskManager::Instance() {
  static TaskManager manager;
  return manager;
}

void PostTask(AsyncTask* task) { TaskManager::Instance().Post(task); }

TaskManager::TaskManager() : TaskManager(DefaultWorkerCount()) {}

TaskManager::TaskManager(unsigned workerThreads)
    : pool_(std::make_unique<WorkerPool>(std::max(4u, workerThreads))) {}

TaskManager::~TaskManager() {
  pool_.reset();  // waits for the Run steps in progress; jobs not started are dropped
  std::vector<AsyncTask*> left(running_.begin(), running_.end());
  for (auto& [type, queue] : queues_) left.insert(left.end(), queue.begin(), queue.end());
  running_.clear();
  queues_.clear();
  DeleteAll(left);
}

void TaskManager::Launch(AsyncTask* task) {
  // The worker calls Run and nothing else; an exception escaping a faulty Run is swallowed so
  // that it can never take the worker thread (and with it the process) down.
  auto work = std::make_shared<std::packaged_task<void()>>([task] {
    try {
      task->Run();
    } catch (...) {
    }
  });
  {
    // Stored before the job can run: the wake that follows the job then always finds the task
    // listed with its future, and the tick it brings collects the result.
    std::lock_guard<std::mutex> guard(lock_);
    task->future_ = work->get_future();
  }
  // The finishing step runs on the user-interface thread, which is woken once the task's result is
  // ready to be collected.
  pool_->Submit([work] {
    (*work)();
    WakeUiThread();
  });
}

void TaskManager::ReleaseSlot(AsyncTask* task) {
  if (task->MaxConcurrent() == 0) return;
  auto it = runningCounts_.find(task->TypeId());
  if (it == runningCounts_.end()) return;
  if (it->second <= 1)
    runningCounts_.erase(it);
  else
    --it->second;
}

void TaskManager::Post(AsyncTask* task) {
  if (!task) return;
  {
    // Marked under the lock so that the same task posted twice, even from two threads, is
    // taken once: between "appended" and "future stored" the future alone cannot tell.
    std::lock_guard<std::mutex> guard(lock_);
    if (task->posted_ || task->future_.valid()) return;
    task->posted_ = true;
  }
  const uint32_t limit = static_cast<uint32_t>(task->MaxConcurrent());
  if (limit == 0) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      running_.push_back(task);
    }
    Launch(task);
    return;
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    const int32_t type = task->TypeId();
    auto it = runningCounts_.find(type);
    const uint32_t count = it == runningCounts_.end() ? 0 : it->second;
    if (count >= limit) {
      queues_[type].push_back(task);
      return;
    }
    running_.push_back(task);
    runningCounts_[type] = count + 1;
  }
  Launch(task);
}

bool TaskManager::HasPending(int32_t typeId, bool queuedOnly, int32_t key) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto q = queues_.find(typeId);
  if (q != queues_.end()) {
    if (key == 0) return true;
    for (const AsyncTask* t : q->second)
      if (t->key_ == key) return true;
  }
  if (queuedOnly) return false;
  for (const AsyncTask* t : running_)
    if (t->TypeId() == typeId && (key == 0 || t->key_ == key)) return true;
  return false;
}

void TaskManager::CancelAll() {
  std::vector<AsyncTask*> doomed;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& [type, queue] : queues_) doomed.insert(doomed.end(), queue.begin(), queue.end());
    queues_.clear();
    for (AsyncTask* t : running_)
      if (!t->IsCancelled()) t->RequestCancel();
  }
  // Deleted outside the lock: a task's destructor may reach the manager.
  DeleteAll(doomed);
}

void TaskManager::CancelByType(int32_t typeId, bool queuedOnly, int32_t key) {
  std::vector<AsyncTask*> doomed;
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto q = queues_.find(typeId);
    if (q != queues_.end()) {
      auto& queue = q->second;
      if (key == 0) {
        doomed.assign(queue.begin(), queue.end());
        queue.clear();
      } else {
        auto keep = std::stable_partition(queue.begin(), queue.end(), [key](AsyncTask* t) { return t->key_ != key; });
        doomed.assign(keep, queue.end());
        queue.erase(keep, queue.end());
      }
      if (queue.empty()) queues_.erase(q);
    }
    if (!queuedOnly) {
      for (AsyncTask* t : running_)
        if (t->TypeId() == typeId && (key == 0 || t->key_ == key) && !t->IsCancelled()) t->RequestCancel();
    }
  }
  DeleteAll(doomed);
}

bool TaskManager::Cancel(AsyncTask* task) {
  if (!task) return false;
  AsyncTask* doomed = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto q = queues_.find(task->TypeId());
    if (q != queues_.end()) {
      auto& queue = q->second;
      for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (*it == task || task->IsSameAs(*it)) {
          doomed = *it;
          queue.erase(it);
          if (queue.empty()) queues_.erase(q);
          break;
        }
      }
    }
    if (!doomed) {
      for (AsyncTask* t : running_) {
        if (!t->IsCancelled() && (t == task || task->IsSameAs(t))) {
          t->RequestCancel();
          return true;
        }
      }
      return false;
    }
  }
  delete doomed;
  return true;
}

void TaskManager::Tick() {
  std::vector<AsyncTask*> completed;
  std::vector<AsyncTask*> dropped;
  std::unordered_set<int32_t> freed;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = running_.begin(); it != running_.end();) {
      AsyncTask* t = *it;
      if (!t->future_.valid() || t->future_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        ++it;  // still being launched, or still running
        continue;
      }
      try {
        t->future_.get();
      } catch (...) {
        // Only a job dropped by a pool that shuts down gets here: nothing ran.
      }
      if (t->IsCancelled()) {
        it = running_.erase(it);
        ReleaseSlot(t);
        freed.insert(t->TypeId());
        dropped.push_back(t);
      } else {
        completed.push_back(t);
        ++it;
      }
    }
  }
  DeleteAll(dropped);

  for (AsyncTask* t : completed) {
    bool cancelled;
    {
      // A Finish that ran before this one may have cancelled it.
      std::lock_guard<std::mutex> guard(lock_);
      cancelled = t->IsCancelled();
    }
    if (!cancelled) FinishGuarded(t);
  }
  if (!completed.empty()) {
    std::lock_guard<std::mutex> guard(lock_);
    for (AsyncTask* t : completed) {
      running_.remove(t);
      ReleaseSlot(t);
      freed.insert(t->TypeId());
    }
  }
  DeleteAll(completed);

  std::vector<AsyncTask*> toStart;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (int32_t type : freed) {
      auto q = queues_.find(type);
      if (q == queues_.end()) continue;
      auto& queue = q->second;
      auto c = runningCounts_.find(type);
      uint32_t count = c == runningCounts_.end() ? 0 : c->second;
      while (!queue.empty()) {
        AsyncTask* head = queue.front();
        if (static_cast<uint32_t>(head->MaxConcurrent()) <= count) break;
        queue.pop_front();
        running_.push_back(head);
        ++count;
        toStart.push_back(head);
      }
      if (count > 0)
        runningCounts_[type] = count;
      else
        runningCounts_.erase(type);
      if (queue.empty()) queues_.erase(q);
    }
  }
  for (AsyncTask* t : toStart) Launch(t);
}

bool TaskManager::IsIdle() const {
  std::lock_guard<std::mutex> guard(lock_);
  return running_.empty() && queues_.empty();
}

}  // namespace Vantir
