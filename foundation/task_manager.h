// TaskManager: the process-wide scheduler of background tasks. Starts tasks on a fixed pool of
// worker threads, queues them per type when the type is at its concurrency limit, cancels them,
// and from the engine tick runs the finishing step of completed tasks and starts queued ones.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "foundation/async_task.h"

namespace Vantir {

class WorkerPool;

// Owns every posted task until it deletes it. Post, HasPending, Cancel*, IsIdle: any thread.
// Tick: the user-interface thread only (Finish and task deletion happen there). The lock is
// never held while Run or Finish runs, nor while work is handed to a worker, so a Finish may
// post or cancel tasks.
class TaskManager {
 public:
  static TaskManager& Instance();

  // A manager with its own workers (at least 4); the program uses Instance().
  TaskManager();
  explicit TaskManager(unsigned workerThreads);
  // Joins the workers (a running Run is waited for) and deletes every task still held.
  ~TaskManager();
  TaskManager(const TaskManager&) = delete;
  TaskManager& operator=(const TaskManager&) = delete;

  // Takes the task and starts or queues it. A null task or one already posted is ignored.
  void Post(AsyncTask* task);
  // Whether a task of the type (and, with a non-zero key, that key) is queued or, unless
  // `queuedOnly`, running (cancelled running tasks count until collected).
  bool HasPending(int32_t typeId, bool queuedOnly, int32_t key) const;
  // Deletes every queued task and asks every running one to cancel.
  void CancelAll();
  // Deletes the queued tasks of the type (with a non-zero key, only those with that key) and,
  // unless `queuedOnly`, asks the matching running tasks to cancel.
  void CancelByType(int32_t typeId, bool queuedOnly, int32_t key);
  // Removes the first queued task that is `task` or that task->IsSameAs; otherwise asks the
  // first such running task to cancel. `task` may be a probe that was never posted.
  bool Cancel(AsyncTask* task);
  // Collects completed tasks: Finish (unless cancelled), delete, then start queued tasks of
  // the types that freed a slot. Never waits for a task. A Finish that throws fails its own task
  // only (named on stderr); the tick goes on and never throws.
  void Tick();
  bool IsIdle() const;

 private:
  // Starts a task already listed as running: its future is stored before its job can run.
  void Launch(AsyncTask* task);
  // Lowers the running count of a limited type; the entry goes at 0.
  void ReleaseSlot(AsyncTask* task);

  mutable std::mutex lock_;
  std::list<AsyncTask*> running_;
  std::unordered_map<int32_t, uint32_t> runningCounts_;
  std::unordered_map<int32_t, std::deque<AsyncTask*>> queues_;
  std::unique_ptr<WorkerPool> pool_;
};

// TaskManager::Instance().Post(task).
void PostTask(AsyncTask* task);

}  // namespace Vantir
