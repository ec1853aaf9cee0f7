// Pause handshake between the render thread and the threads that change what it draws.
#include "foundation/render_handoff.h"

#include <chrono>
#include <utility>

namespace Vantir {
namespace {

struct HandoffState {
  std::mutex requestMutex;  // one change at a time, whichever thread asks
  std::mutex hookMutex;
  std::function<void()> invalidateHook;
};

HandoffState& Handoff() {
  static HandoffState state;
  return state;
}

// Set on the render thread by its checkpoint; thread-local, so it dies with the thread.
thread_local bool tl_isRenderThread = false;
// Depth of changes running on this thread; a change posted from inside one runs at once.
thread_local int tl_changeDepth = 0;

void RunChange(const std::function<void()>& action, const std::function<void()>& after) {
  struct DepthGuard {
    DepthGuard() { ++tl_changeDepth; }
    ~DepthGuard() { --tl_changeDepth; }
  } guard;
  if (action) action();
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> lock(Handoff().hookMutex);
    hook = Handoff().invalidateHook;
  }
  if (hook) hook();
  if (after) after();
}

}  // namespace

RenderSignals& GetRenderSignals() {
  static RenderSignals signals;
  return signals;
}

int64_t SteadyClockNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void RenderThreadCheckpoint() {
  tl_isRenderThread = true;
  RenderSignals& sig = GetRenderSignals();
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

void ReleaseRenderPause() {
  RenderSignals& sig = GetRenderSignals();
  std::lock_guard<std::mutex> lock(sig.pauseMutex);
  sig.pauseState = 0;
  sig.resumeSignal.notify_all();
  sig.pausedSignal.notify_all();
}

bool IsRenderInterrupted() {
  RenderSignals& sig = GetRenderSignals();
  return sig.renderMode.load() == 1 && sig.wakeRequested.load();
}

void WakeRenderThread() {
  RenderSignals& sig = GetRenderSignals();
  if (sig.renderMode.load() != 1) return;
  sig.wakeRequested.store(true);
  std::lock_guard<std::mutex> lock(sig.pauseMutex);
  if (sig.pauseState == 0) sig.resumeSignal.notify_all();
}

void SetRenderInvalidateHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(Handoff().hookMutex);
  Handoff().invalidateHook = std::move(hook);
}

void PostToRenderThread(const std::function<void()>& action, const std::function<void()>& after) {
  PendingRefresh& pending = GetPendingRefresh();
  pending.timeNs.store(SteadyClockNs());
  pending.flag.store(0);

  // Already inside a change (the render thread is parked or absent) or on the render thread itself
  // (it is not drawing while it runs this): waiting for a pause here would never end.
  if (tl_changeDepth > 0 || tl_isRenderThread) {
    RunChange(action, after);
    return;
  }

  std::lock_guard<std::mutex> request(Handoff().requestMutex);
  RenderSignals& sig = GetRenderSignals();
  if (sig.renderMode.load() != 1) {
    RunChange(action, after);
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
    // A stop of the render thread (ReleaseRenderPause) also ends the wait.
    sig.pausedSignal.wait(lock, [&] { return sig.pauseState != 1; });
  }

  // Resume even when the change throws, so that the render thread is never left parked.
  struct Resume {
    RenderSignals& sig;
    ~Resume() {
      std::lock_guard<std::mutex> lock(sig.pauseMutex);
      if (sig.pauseState == 2) sig.resumeSignal.notify_all();
      sig.pauseState = 0;
    }
  } resume{sig};
  RunChange(action, after);
}

void PendingRefresh::Request() {
  timeNs.store(SteadyClockNs());
  flag.store(1);
}

bool PendingRefresh::IsDue(int64_t nowNs, int64_t quietNs) const {
  return flag.load() != 0 && nowNs - timeNs.load() > quietNs;
}

PendingRefresh& GetPendingRefresh() {
  static PendingRefresh pending;
  return pending;
}

}  // namespace Vantir
