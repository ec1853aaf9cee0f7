// Hand-off of changes to the render thread: PostToRenderThread, the invalidation step that follows
// every change, and the engine's pending refresh.
//
// Lives in the foundation so that chart data and presentation can hand changes over without
// reaching the render subsystem or the application shell. The render subsystem owns the thread and
// its pause handshake (render/thread/render_thread.h): when the thread starts it registers the pause
// runner through which every posted change is made while the thread is parked, and it registers the
// invalidation hook that empties its tile cache and marks the views dirty after every change.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace Vantir {

// Runs a change while the render thread is parked (the render subsystem's pause handshake).
using RenderPauseRunner = void (*)(const std::function<void()>& change);

// Registers the pause runner; null unregisters it. Until one is registered posted changes run at
// once (no render thread can be drawing then).
void SetRenderPauseRunner(RenderPauseRunner runner);

// Registers the step that runs after every posted change while the render thread is parked:
// empty the raster tile cache, mark the active views dirty and reset their front pictures.
// An empty callable unregisters it. Until one is registered the step does nothing.
void SetRenderInvalidateHook(std::function<void()> hook);

// Pauses the render thread (when it runs), runs `action`, the invalidation hook and `after` on the
// calling thread, then lets the render thread go on. Either callable may be empty. Before that it
// stamps the pending refresh with the current time and clears its flag.
//
// When no render thread runs the steps run at once. Called from the render thread itself, or from
// inside an action that is already running under a pause, the steps also run at once (the render
// thread cannot be drawing then), instead of waiting for a pause that would never come.
// Requests from several threads are served one at a time.
void PostToRenderThread(const std::function<void()>& action, const std::function<void()>& after);

// The engine's deferred refresh: chart-data hooks request one; the engine tick carries it out with
// an empty PostToRenderThread once changes have been quiet for a while; every PostToRenderThread
// clears it.
struct PendingRefresh {
  std::atomic<int64_t> timeNs{0};  // steady clock, nanoseconds
  std::atomic<uint8_t> flag{0};

  // Stamps the current time and raises the flag.
  void Request();
  // True when the flag is raised and more than `quietNs` have passed since the stamp.
  bool IsDue(int64_t nowNs, int64_t quietNs) const;
};

PendingRefresh& GetPendingRefresh();

// Steady clock reading in nanoseconds, the time base of PendingRefresh.
int64_t SteadyClockNs();

}  // namespace Vantir
