// Render-thread stand-in for the hand-off tests.
#include "tests/support/render_stand_in.h"

#include "render/thread/render_thread.h"

namespace Vantir::TestSupport {

// Runs a loop on a second thread that passes the render checkpoint once a round. Render mode is
// entered before the thread starts and left only after it has been joined. A task is handed over
// in `task_` under `taskMutex_`, and `taskDone_` with `taskCv_` tells the waiting caller that it
// has run.
int RenderPauseState() { return RenderThread::PauseState(); }

RenderThreadStandIn::RenderThreadStandIn(Mode mode) : mode_(mode) {
  RenderThread::EnterRenderMode();
  thread_ = std::thread([this] { Loop(); });
}

RenderThreadStandIn::~RenderThreadStandIn() { Stop(); }

void RenderThreadStandIn::Stop() {
  if (!thread_.joinable()) return;
  RenderSignals& sig = RenderThread::Signals();
  sig.stopRequested.store(true);
  // The loop must get past its checkpoint to see the stop request, or the join below would not
  // return.
  RenderThread::ReleasePause();
  thread_.join();
  RenderThread::LeaveRenderMode();
  sig.stopRequested.store(false);
}

void RenderThreadStandIn::RunOnRenderThread(std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(taskMutex_);
    task_ = std::move(fn);
    taskDone_ = false;
  }
  RenderThread::Wake();
  std::unique_lock<std::mutex> lock(taskMutex_);
  taskCv_.wait(lock, [&] { return taskDone_; });
}

void RenderThreadStandIn::WaitRounds(uint64_t n) {
  uint64_t target = rounds_.load() + n;
  while (rounds_.load() < target) {
    // An idle thread sleeps again after each round, so one wake would not be enough for several
    // rounds.
    if (mode_ == Mode::kIdle) RenderThread::Wake();
    std::this_thread::yield();
  }
}

void RenderThreadStandIn::Loop() {
  RenderSignals& sig = RenderThread::Signals();
  for (;;) {
    RenderThread::Checkpoint();
    if (sig.stopRequested.load()) break;
    ++rounds_;
    RunTask();
    if (mode_ == Mode::kIdle) {
      std::unique_lock<std::mutex> lock(sig.pauseMutex);
      sig.resumeSignal.wait(lock, [&] {
        return sig.pauseState != 0 || sig.stopRequested.load() || sig.wakeRequested.load();
      });
    } else {
      std::this_thread::yield();
    }
  }
}

void RenderThreadStandIn::RunTask() {
  std::function<void()> task;
  {
    // The task is moved out under the lock but runs without it.
    std::lock_guard<std::mutex> lock(taskMutex_);
    task = std::move(task_);
    task_ = nullptr;
  }
  if (!task) return;
  task();
  std::lock_guard<std::mutex> lock(taskMutex_);
  taskDone_ = true;
  taskCv_.notify_all();
}

}  // namespace Vantir::TestSupport
