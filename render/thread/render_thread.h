// The render thread's signals: the wake flag that makes it drop the frame in progress, the interrupt
// test the drawing passes poll between features, and the three-state pause handshake through which
// another thread parks it, changes what it draws, and lets it go on.
//
// The thread itself (start, stop, the loop that serves the chart views) is the rest of this class;
// this part is what every other thread meets. The foundation's PostToRenderThread reaches the pause
// through the runner that EnterRenderMode registers, so chart data and presentation hand their
// changes over without knowing this subsystem.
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
// condition variables are waited on with that mutex, always in loops on `pauseState`. The render
// thread waits on `resumeSignal` (when idle and when paused); a pause requester waits on
// `pausedSignal`. The flags are atomic and written without the mutex. Every wake, interrupt and
// pause step applies only while `renderMode` is 1.
struct RenderSignals {
  std::atomic<int32_t> renderMode{0};      // 1 while the render thread runs
  std::atomic<bool> stopRequested{false};  // the render loop ends at its next check
  std::atomic<bool> wakeRequested{false};  // abandon the frame in progress and look again
  std::mutex pauseMutex;
  std::condition_variable resumeSignal;
  std::condition_variable pausedSignal;
  int32_t pauseState = 0;  // guarded by pauseMutex
};

class RenderThread {
 public:
  // The one set of signals, created on first use.
  static RenderSignals& Signals();

  // `wakeRequested` while the render thread runs, else false. Drawing passes poll it (directly or
  // as a callable handed to the chart-data coverage walks) and stop early when it is true.
  static bool IsInterrupted();
  // True while a pause or a stop of the render thread is asked for or under way: what work that a
  // view change does not stop still stops for.
  static bool IsPausing();

  // The requester's side of the pause: when the render thread runs, asks it to pause (waking it from
  // an idle wait and cutting its frame short), waits until it has parked, runs `change` on this
  // thread and lets it go on, also when `change` throws. Requests from several threads are served
  // one at a time. Runs `change` at once when no render thread runs, on the render thread itself,
  // and inside a change that already runs under a pause (the thread cannot be drawing then).
  static void RunPaused(const std::function<void()>& change);

  // What a view change does after its change: sets the wake flag and, only when the thread is not
  // paused, wakes it from its idle wait. Nothing while no render thread runs.
  static void Wake();

  // ---- the thread ----

  // Starts the render thread (render mode on); nothing when it already runs. Failure to create the
  // thread raises std::system_error.
  static void Start();
  // Stops the render thread from any state (idle, drawing, paused) and joins it; render mode off.
  // Called on the render thread itself it is refused (false) instead of waiting for itself.
  static bool Stop();
  // True from Start until Stop has joined the thread.
  static bool IsRunning();
  // The wait before the render thread tries again a view whose frame could not get its memory;
  // 0 after a frame that got it.
  static int32_t BackoffMs();
  // The loop that serves the chart views; runs on the render thread only.
  static void Run();

  // ---- the render thread's own side ----

  // Turns the render mode on (stop flag cleared) and makes PostToRenderThread pause through
  // RunPaused. Called when the thread starts.
  static void EnterRenderMode();
  // Releases a parked thread and any waiting requester (pause state back to 0) and turns the render
  // mode off. Called after the thread has been stopped and joined.
  static void LeaveRenderMode();
  // Sets the pause state to 0 and wakes both sides: a parked thread goes on and a requester still
  // waiting for the pause runs its change. For the stop path, before the join.
  static void ReleasePause();
  // The top of every cycle: when a pause was requested, reports the thread parked and waits until
  // the requester has made its change; then clears the wake flag. Marks the calling thread as the
  // render thread, so that a pause asked for on it does not wait for itself.
  static void Checkpoint();
  // The idle wait: up to `timeoutMs` on `resumeSignal`, ended early by a wake, a pause request or a
  // stop.
  static void WaitIdle(int32_t timeoutMs);
  // The pause state, read under its mutex (for tests and diagnostics).
  static int32_t PauseState();
};

}  // namespace Vantir
