// Render-thread signals and the pause handshake between the render thread and the threads that
// change what it draws.
#include <chrono>

#include "foundation/render_handoff.h"
#include "render/thread/render_thread.h"

namespace Vantir {
namespace {

// One pause at a time, whichever thread asks.
std::mutex& RequestMutex() {
  static std::mutex m;
  return m;
}

// Set on the render thread by its checkpoint; thread-local, so it dies with the thread.
thread_local bool tl_isRenderThread = false;
// Depth of paused changes running on this thread; a pause asked for inside one runs at once.
thread_local int tl_pausedDepth = 0;

void RunNested(const std::function<void()>& change) {
  struct Depth {
    Depth() { ++tl_pausedDepth; }
    ~Depth() { --tl_pausedDepth; }
  } depth;
  if (change) change();
}

}  // namespace

RenderSignals& RenderThread::Signals() {
  static RenderSignals signals;
  return signals;
}

bool RenderThread::IsInterrupted() {
  RenderSignals& sig = Signals();
  return sig.renderMode.load() == 1 && sig.wakeRequested.load();
}

bool RenderThread::IsPausing() {
  RenderSignals& sig = Signals();
  // Both a pause request and a stop set the wake flag, which stays set until the thread goes on.
  if (!IsInterrupted()) return false;
  if (sig.stopRequested.load()) return true;
  std::lock_guard<std::mutex> lock(sig.pauseMutex);
  return sig.pauseState != 0;
}

void RenderThread::RunPaused(const std::function<void()>& change) {
  RenderSignals& sig = Signals();
  if (tl_pausedDepth > 0 || tl_isRenderThread || sig.renderMode.load() != 1) {
    RunNested(change);
    return;
  }
  std::lock_guard<std::mutex> request(RequestMutex());
  if (sig.renderMode.load() != 1) {
    RunNested(change);
    return;
  }
  {
    std::unique_lock<std::mutex> lock(sig.pauseMutex);
    if (sig.pauseState == 0) {
      sig.pauseState = 1;
      sig.resumeSignal.notify_all();
      sig.wakeRequested.store(true);
    }
    // Re-tested after every wake-up: the change never starts while the render thread still draws.
    // A stop of the render thread (ReleasePause) also ends the wait.
    sig.pausedSignal.wait(lock, [&] { return sig.pauseState != 1; });
  }
  struct Resume {
    RenderSignals& sig;
    ~Resume() {
      std::lock_guard<std::mutex> lock(sig.pauseMutex);
      if (sig.pauseState == 2) sig.resumeSignal.notify_all();
      sig.pauseState = 0;
    }
  } resume{sig};
  RunNested(change);
}

void RenderThread::Wake() {
  RenderSignals& sig = Signals();
  if (sig.renderMode.load() != 1) return;
  sig.wakeRequested.store(true);
  std::lock_guard<std::mutex> lock(sig.pauseMutex);
  if (sig.pauseState == 0) sig.resumeSignal.notify_all();
}

void RenderThread::EnterRenderMode() {
  RenderSignals& sig = Signals();
  sig.stopRequested.store(false);
  SetRenderPauseRunner(&RenderThread::RunPaused);
  sig.renderMode.store(1);
}

void RenderThread::LeaveRenderMode() {
  ReleasePause();
  Signals().renderMode.store(0);
}

void RenderThread::ReleasePause() {
  RenderSignals& sig = Signals();
  std::lock_guard<std::mutex> lock(sig.pauseMutex);
  sig.pauseState = 0;
  sig.resumeSignal.notify_all();
  sig.pausedSignal.notify_all();
}

void RenderThread::Checkpoint() {
  tl_isRenderThread = true;
  RenderSignals& sig = Signals();
  {
    std::unique_lock<std::mutex> lock(sig.pauseMutex);
    if (sig.pauseState == 1) {
      sig.pauseState = 2;
      sig.pausedSignal.notify_all();
      sig.resumeSignal.wait(lock, [&] { return sig.pauseState != 2; });
    }
  }
  sig.wakeRequested.store(false);
}

void RenderThread::WaitIdle(int32_t timeoutMs) {
  RenderSignals& sig = Signals();
  std::unique_lock<std::mutex> lock(sig.pauseMutex);
  sig.resumeSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return sig.pauseState != 0 || sig.stopRequested.load() || sig.wakeRequested.load();
  });
}

int32_t RenderThread::PauseState() {
  RenderSignals& sig = Signals();
  std::lock_guard<std::mutex> lock(sig.pauseMutex);
  return sig.pauseState;
}

}  // namespace Vantir
