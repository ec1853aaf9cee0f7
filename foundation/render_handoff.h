// Hand-off of changes to the render thread: the pause handshake shared by the render thread and the
// threads that change what it draws, PostToRenderThread, and the engine's pending refresh.
//
// Lives in the foundation so that chart data and presentation can hand changes over without
// reaching the render subsystem or the application shell. The render subsystem owns the thread:
// it sets `renderMode` when the thread starts, calls RenderThreadCheckpoint() at the top of every
// round, reads `wakeRequested` to cut a long frame short, and registers the invalidation hook that
// empties its tile cache and marks the views dirty after every change.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace Vantir {

// Process-wide signals between the render thread and the rest of the engine.
//
// `pauseState` (0 running, 1 pause requested, 2 paused) is guarded by `pauseMutex`; the two
// condition variables are waited on with that mutex. The render thread waits on `resumeSignal`
// (when idle and when paused); a pause requester waits on `pausedSignal`. The flags are atomic
// and may be written without the mutex.
struct RenderSignals {
  std::atomic<int32_t> renderMode{0};       // 1 while the render thread runs
  std::atomic<bool> stopRequested{false};   // the render loop ends at its next check
  std::atomic<bool> wakeRequested{false};   // abandon the frame in progress and look again
  std::mutex pauseMutex;
  std::condition_variable resumeSignal;
  std::condition_variable pausedSignal;
  int32_t pauseState = 0;                   // guarded by pauseMutex
};

// The one set of render-thread signals, created on first use.
RenderSignals& GetRenderSignals();

// Render-thread side of the pause handshake, called at the top of every round of the render loop:
// when a pause was requested it reports the thread parked and waits until the requester has made
// its change, then clears the wake flag. The calling thread is remembered as the render thread, so
// that a PostToRenderThread made on it does not wait for itself.
void RenderThreadCheckpoint();

// Releases a parked render thread and any pause requester still waiting, and sets the pause state
// to 0. For the render subsystem's stop path.
void ReleaseRenderPause();

// True while the render thread runs and a wake (view change or pause request) is pending; drawing
// code polls it to end a long frame early.
bool IsRenderInterrupted();

// What a view change does after its change: sets the wake flag and, when the render thread is not
// paused, wakes it from its idle wait.
void WakeRenderThread();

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
