// The render list of chart views and the redraw that follows every change handed to the render
// thread.
#include "render/frame/render_list.h"

#include "foundation/render_handoff.h"
#include "render/frame/chart.h"
#include "render/s52/chart_drawing_state.h"
#include "render/painter/chart_text_drawer.h"
#include "render/thread/engine_lock.h"
#include "render/frame/frame_renderer.h"
#include "render/painter/symbol_renderer.h"
#include "render/tiles/tile_cache.h"

namespace Vantir {
namespace {

// Runs while the render thread is parked (or absent), after every PostToRenderThread change.
void InvalidateAllViews() {
  InstallChartDrawingObjects();
  TileCache::Instance().Clear();
  GetFrameRenderState().tilesRendered = 0;
  GetRenderList().ForEach([](Chart& view) {
    if (!view.IsActive()) return;
    // The user-interface thread goes on painting while the render thread is parked: it blits the
    // front picture under the engine mutex, so the picture is cleared under it too.
    std::lock_guard<std::mutex> lock(EngineMutex());
    view.MarkChanged();
    if (FrameRenderer* renderer = view.Renderer()) renderer->ResetFrontPlane();
  });
}

}  // namespace

void RenderList::Append(Chart* view) {
  view->prevView_ = lastView;
  view->nextView_ = nullptr;
  if (lastView) {
    lastView->nextView_ = view;
  } else {
    firstView = view;
  }
  lastView = view;
  view->viewId_ = static_cast<uint32_t>(++nextViewId);
  ++viewCount;
}

void RenderList::Remove(Chart* view) {
  if (roundRobinCursor == view) roundRobinCursor = nullptr;
  const bool linked = view->prevView_ || view->nextView_ || firstView == view;
  if (!linked) return;
  if (view->prevView_) {
    view->prevView_->nextView_ = view->nextView_;
  } else {
    firstView = view->nextView_;
  }
  if (view->nextView_) {
    view->nextView_->prevView_ = view->prevView_;
  } else {
    lastView = view->prevView_;
  }
  view->prevView_ = view->nextView_ = nullptr;
  view->viewId_ = 0;
  --viewCount;
}

Chart* RenderList::Next(const Chart* view) { return view->nextView_; }

void RenderList::ForEach(const std::function<void(Chart&)>& fn) const {
  for (Chart* view = firstView; view; view = view->nextView_) fn(*view);
}

RenderList& GetRenderList() {
  static RenderList list;
  static const bool hooked = (InstallRenderInvalidation(), true);
  (void)hooked;
  return list;
}

void InstallRenderInvalidation() { SetRenderInvalidateHook(InvalidateAllViews); }

void InstallChartDrawingObjects() {
  ChartDrawingState& state = DrawingState();
  if (!state.painter) state.painter = &GetSymbolRenderer();
  if (!state.textDrawer) state.textDrawer = &GetChartTextDrawer();
  state.painter->SyncSettings();
  state.textDrawer->ApplyUnitScale();
}

}  // namespace Vantir
