// A fixed set of worker threads that run submitted jobs in submission order (FIFO hand-out;
// several jobs run at once). Stands in for one new thread per background job.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Vantir {

// Thread-safe: Submit may be called from any thread, also from a job. The destructor lets each
// worker finish the job it is running, drops jobs not yet started, and joins the threads.
class WorkerPool {
 public:
  // With `ownProcessors`, each worker keeps to a processor of its own (Platform::OwnProcessor):
  // for workers that work in step with other threads, many times a frame.
  explicit WorkerPool(unsigned threads, bool ownProcessors = false);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // False (and the job is dropped) once the pool is shutting down.
  bool Submit(std::function<void()> job);
  // Submits `copies` copies of `job` at once, waking the workers with one call rather than one
  // each: a thread that wakes several workers one by one may find itself waiting for a processor
  // after each wake, behind the worker it just woke. The copies submitted: all, or none once the
  // pool is shutting down.
  unsigned SubmitCopies(const std::function<void()>& job, unsigned copies);
  unsigned ThreadCount() const { return static_cast<unsigned>(threads_.size()); }

 private:
  void WorkerLoop(bool ownProcessor);

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace Vantir
