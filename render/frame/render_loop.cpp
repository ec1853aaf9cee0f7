// The render thread itself: start, stop, and the loop that serves the chart views of the render
// list in turn.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/render_handoff.h"
#include "render/frame/chart.h"
#include "render/thread/engine_lock.h"
#include "render/frame/frame_renderer.h"
#include "render/frame/render_list.h"
#include "render/thread/render_thread.h"
#include "render/tiles/tile_plan.h"

namespace Vantir {
namespace {

constexpr int32_t kIdleWaitMs = 500;
// Waits after a frame that could not get its memory: doubled per failure up to the limit, so that
// an exhausted machine is not kept busy retrying.
constexpr int32_t kFirstBackoffMs = 20;
constexpr int32_t kMaxBackoffMs = 2000;

std::atomic<int32_t> g_backoffMs{0};

std::thread& ThreadObject() {
  static std::thread thread;
  return thread;
}

// Held by Start while it stores the new thread's handle, and taken once by the thread before it
// does anything: a Stop on the render thread (from a frame layer) then finds the thread's own
// handle and refuses, instead of reading the handle while it is being written.
std::mutex& StartMutex() {
  static std::mutex mutex;
  return mutex;
}

// Whether any frame layer of the view would be drawn otherwise than into its last frame.
bool FrameLayersChanged(Chart& view) {
  Vantir::LayerList& layers = view.LayerList();
  for (int32_t i = 0; i < layers.Count(); ++i) {
    if (auto layer = layers.At(i); layer && layer->ChangedSinceLastFrame()) return true;
  }
  return false;
}

// A due view is dirty; or one of its frame layers has changed when a look at them was asked for,
// or when the view has a refresh interval that has passed since the start of its previous render
// (or since it was last looked at). A view whose layers have not changed is looked at again an
// interval later. A view that is not due lowers `untilDueMs` to the time left until it is looked at
// again.
bool IsDue(Chart& view, int64_t now, int64_t* untilDueMs) {
  if (view.IsDirty()) return true;
  if (const uint64_t look = view.PendingLayerLook()) {
    const bool changed = FrameLayersChanged(view);
    // Dirty before settled, so that the view never reads as complete while the frame that draws
    // the change is still to come.
    if (changed) view.SetDirty(true);
    view.SettleLayerLook(look);
    if (changed) return true;
    view.Renderer()->lastSelectTime = now;
  }
  const int32_t interval = view.RefreshInterval();
  if (interval <= 0 || view.LayerList().IsEmpty()) return false;
  const int64_t elapsedMs = (now - view.Renderer()->lastSelectTime) / 1000000;
  if (elapsedMs >= interval) {
    if (FrameLayersChanged(view)) return true;
    view.Renderer()->lastSelectTime = now;
    *untilDueMs = std::min<int64_t>(*untilDueMs, interval);
    return false;
  }
  *untilDueMs = std::min(*untilDueMs, interval - elapsedMs);
  return false;
}

// Scans the list from the cursor for a due view; the cursor is left on it, or null when none is due
// (then `untilDueMs` holds how long the thread may sleep before a refresh falls due).
Chart* ScanForDueView(RenderList& list, int64_t* untilDueMs) {
  if (!list.roundRobinCursor) list.roundRobinCursor = list.firstView;
  Chart* start = list.roundRobinCursor;
  if (!start) return nullptr;
  for (;;) {
    Chart* view = list.roundRobinCursor;
    if (view->IsActive() && view->Renderer()) {
      bool sized;
      {
        // Lets a view change in progress complete before the view is judged.
        std::lock_guard<std::mutex> lock(EngineMutex());
        const Viewport& vp = view->ViewportRef();
        sized = vp.screenWidth > 0 && vp.screenHeight > 0;
      }
      if (sized) {
        const int64_t now = SteadyClockNs();
        if (IsDue(*view, now, untilDueMs)) {
          view->Renderer()->lastSelectTime = now;
          return view;
        }
      }
    }
    Chart* next = RenderList::Next(view);
    list.roundRobinCursor = next ? next : list.firstView;
    if (list.roundRobinCursor == start) {
      list.roundRobinCursor = nullptr;
      return nullptr;
    }
  }
}

}  // namespace

void RenderThread::Start() {
  if (ThreadObject().joinable()) return;
  InstallRenderInvalidation();
  InstallChartDrawingObjects();
  EnterRenderMode();
  try {
    std::lock_guard<std::mutex> lock(StartMutex());
    ThreadObject() = std::thread(&RenderThread::Run);
  } catch (...) {
    LeaveRenderMode();
    throw;
  }
}

bool RenderThread::Stop() {
  std::thread& thread = ThreadObject();
  // The render thread cannot wait for its own end.
  if (thread.joinable() && thread.get_id() == std::this_thread::get_id()) return false;
  RenderSignals& sig = Signals();
  sig.stopRequested.store(true);
  if (sig.renderMode.load() == 1) sig.wakeRequested.store(true);
  {
    std::lock_guard<std::mutex> lock(sig.pauseMutex);
    // A thread parked for a change goes on (and ends at once); a pause still being asked for is
    // left to complete, so that its change never runs while the thread draws.
    if (sig.pauseState == 2) sig.pauseState = 0;
    sig.resumeSignal.notify_all();
  }
  if (thread.joinable()) thread.join();
  LeaveRenderMode();
  GetRenderList().roundRobinCursor = nullptr;
  return true;
}

bool RenderThread::IsRunning() { return ThreadObject().joinable(); }

int32_t RenderThread::BackoffMs() { return g_backoffMs.load(); }

void RenderThread::Run() {
  { std::lock_guard<std::mutex> started(StartMutex()); }
  RenderSignals& sig = Signals();
  RenderList& list = GetRenderList();
  TilePlan plan;
  std::vector<uint64_t> missing;
  RenderPlane tilePlane;
  for (;;) {
    Checkpoint();
    if (sig.stopRequested.load()) break;
    if (sig.renderMode.load() == 1) sig.wakeRequested.store(false);
    int64_t untilDueMs = kIdleWaitMs;
    Chart* view = ScanForDueView(list, &untilDueMs);
    if (sig.renderMode.load() == 1 && sig.wakeRequested.load()) continue;
    if (!view) {
      WaitIdle(static_cast<int32_t>(std::max<int64_t>(1, untilDueMs)));
      if (sig.stopRequested.load()) break;
      continue;
    }
    FrameRenderer* renderer = view->Renderer();
    if (renderer->RenderFrame(missing, tilePlane, plan)) list.roundRobinCursor = RenderList::Next(view);
    if (renderer->LastFrameLackedMemory()) {
      const int32_t wait = g_backoffMs.load() == 0 ? kFirstBackoffMs : std::min(kMaxBackoffMs, g_backoffMs.load() * 2);
      g_backoffMs.store(wait);
      WaitIdle(wait);
    } else {
      g_backoffMs.store(0);
    }
    if (sig.stopRequested.load()) break;
  }
  std::vector<uint64_t>().swap(plan.keys);
  std::vector<uint64_t>().swap(missing);
  tilePlane.Release();
}

}  // namespace Vantir
