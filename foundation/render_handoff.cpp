// Hand-off of changes to the render thread through the registered pause runner.
#include "foundation/render_handoff.h"

#include <chrono>
#include <mutex>
#include <utility>

namespace Vantir {
namespace {

// Carries out posted changes on the path chosen at each post: directly, or through the registered
// pause runner. Both paths end in the same sequence of action, invalidation hook and follow-up.
// The registrations live in one shared state, and a separate shared stamp and flag track the
// deferred refresh.
struct HandoffState {
  std::mutex hookMutex;
  std::function<void()> invalidateHook;
  std::atomic<RenderPauseRunner> pauseRunner{nullptr};
};

HandoffState& Handoff() {
  static HandoffState state;
  return state;
}

// Depth of changes running on this thread; a change posted from inside one runs at once.
thread_local int tl_changeDepth = 0;

void RunChange(const std::function<void()>& action, const std::function<void()>& after) {
  // The destructor restores the depth even when a callable throws; otherwise later posts on this
  // thread would keep bypassing the runner.
  struct DepthGuard {
    DepthGuard() { ++tl_changeDepth; }
    ~DepthGuard() { --tl_changeDepth; }
  } guard;
  if (action) action();
  std::function<void()> hook;
  {
    // The hook is copied under the lock and called after its release, so a hook that registers
    // another one does not deadlock.
    std::lock_guard<std::mutex> lock(Handoff().hookMutex);
    hook = Handoff().invalidateHook;
  }
  if (hook) hook();
  if (after) after();
}

}  // namespace

int64_t SteadyClockNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SetRenderPauseRunner(RenderPauseRunner runner) { Handoff().pauseRunner.store(runner); }

void SetRenderInvalidateHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(Handoff().hookMutex);
  Handoff().invalidateHook = std::move(hook);
}

void PostToRenderThread(const std::function<void()>& action, const std::function<void()>& after) {
  PendingRefresh& pending = GetPendingRefresh();
  pending.timeNs.store(SteadyClockNs());
  pending.flag.store(0);

  RenderPauseRunner runner = Handoff().pauseRunner.load();
  if (tl_changeDepth > 0 || runner == nullptr) {
    RunChange(action, after);
    return;
  }
  // The lambda holds references to the arguments, so the runner must finish the change before it
  // returns.
  runner([&] { RunChange(action, after); });
}

void PendingRefresh::Request() {
  // The stamp is stored before the flag, so a thread that sees this raised flag does not pair it
  // with an older time.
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
