// The render list: the chart views that the render thread serves, chained through the views' own
// links, and the cursor where the render thread's next scan for a due view starts.
//
// Views join and leave only through FrameRenderer::PauseAndAddView / PauseAndRemoveView, which run
// while the render thread is paused; otherwise the list and the cursor are read and written by the
// render thread alone. No lock.
#pragma once

#include <cstdint>
#include <functional>

namespace Vantir {

class Chart;

struct RenderList {
  int32_t nextViewId = 10000;
  int32_t viewCount = 0;
  Chart* firstView = nullptr;
  Chart* lastView = nullptr;
  Chart* roundRobinCursor = nullptr;  // null: the next scan starts at firstView

  // Appends the view and numbers it (10001, 10002, ...).
  void Append(Chart* view);
  // Unlinks the view (its number becomes 0); a cursor on it is reset.
  void Remove(Chart* view);
  static Chart* Next(const Chart* view);
  // Calls `fn` for every view, in list order.
  void ForEach(const std::function<void(Chart&)>& fn) const;
};

// The process-wide list, created on first use (which also installs the invalidation below).
RenderList& GetRenderList();

// Registers the step that the render hand-off runs after every posted change, while the render
// thread is parked: empty the tile cache and redraw every active view from the background colour.
// Done when the list is created and again whenever the render thread starts.
void InstallRenderInvalidation();

// Points the drawing state at the render thread's painter and chart text drawer (the process-wide
// ones) when it has none yet, and brings them up to date with the display settings. Run when the
// render thread starts and, while it is parked, after every posted change.
void InstallChartDrawingObjects();

}  // namespace Vantir
