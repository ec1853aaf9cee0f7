// Worker threads that take jobs from one shared FIFO.
#include "foundation/worker_pool.h"

#include <optional>

#include "platform/processors.h"

namespace Vantir {

// Feeds a fixed set of threads from one deque, which lock_ guards together with stopping_.
// Submitters append under the lock and notify wake_ after releasing it; each worker sleeps on
// wake_, takes the front job and runs it unlocked, so a job may itself submit.
WorkerPool::WorkerPool(unsigned threads, bool ownProcessors) {
  if (threads == 0) threads = 1;
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this, ownProcessors] { WorkerLoop(ownProcessors); });
}

WorkerPool::~WorkerPool() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
    dropped.swap(jobs_);
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
  // Dropped jobs are destroyed here, outside the lock: their captures may do real work.
}

bool WorkerPool::Submit(std::function<void()> job) {
  if (!job) return false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (stopping_) return false;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

unsigned WorkerPool::SubmitCopies(const std::function<void()>& job, unsigned copies) {
  if (!job || copies == 0) return 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (stopping_) return 0;
    // One lock for the whole batch keeps the copies adjacent in the queue.
    for (unsigned i = 0; i < copies; ++i) jobs_.push_back(job);
  }
  if (copies == 1) {
    wake_.notify_one();
  } else {
    wake_.notify_all();
  }
  return copies;
}

void WorkerPool::WorkerLoop(bool ownProcessor) {
  std::optional<Platform::OwnProcessor> own;
  if (ownProcessor) own.emplace();
  for (;;) {
    // Scoped to one pass, so a finished job's captures are destroyed before the worker sleeps
    // again.
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> guard(lock_);
      wake_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
      // Tested before the queue is touched, because the destructor has emptied it.
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace Vantir
