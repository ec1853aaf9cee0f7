// One chart view: the view state of an on-screen map (a Viewport), its two overlay layer lists, the
// switches of the chart furniture (north arrow, scale bar, cell outlines, web-map background) and
// the rendering state it shares with the render thread (its frame renderer and flags).
//
// Threads: every view operation, Paint and the layer lists belong to the user-interface thread.
// The render thread reads the viewport under the engine mutex, the flags atomically, the frame
// layer list without a lock (it never changes while the view is active) and works through the
// frame renderer. A view change never waits for drawing: it changes the viewport under the engine
// mutex, raises `dirty` and `frameReady`, and wakes the render thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>

#include "chartdata/viewport.h"
#include "foundation/ui_wake.h"
#include "foundation/value_types.h"
#include "render/frame/layer_list.h"

namespace Vantir {

class Canvas;
class FrameRenderer;
class SymbolRenderer;
struct CellEntry;

class Chart {
 public:
  static constexpr double kWorldHalf = Viewport::kWorldHalf;

  Chart();
  // Deactivates the view, then empties both layer lists.
  ~Chart();
  Chart(const Chart&) = delete;
  Chart& operator=(const Chart&) = delete;

  // ---- life cycle ----
  // On: builds the frame renderer and joins the render list (under the render-thread pause). Off:
  // leaves the list (under the pause) and destroys the renderer. Nothing when already so.
  void SetActive(bool on);
  bool IsActive() const { return active_.load(); }

  // ---- view changes (each by the view-change protocol) ----
  // Nothing (no flag, no wake) when the size is the current one.
  void SetSize(int32_t width, int32_t height);
  // Map rectangle {min x, min y, max x, max y}, each clamped to the world square.
  void SetWorldExtent(const RectD& extent);
  void PanBy(double dx, double dy);
  void ZoomBy(double factor);
  void ZoomAt(double factor, double x, double y, bool isScreen);
  // The map point under the screen centre (clamped to the world) becomes the rotation centre.
  void SetRotation(int32_t rotation);
  void SetRotationAt(int32_t rotation, double x, double y, bool isScreen);
  // One pinch step: the point stays put while zooming and becomes the rotation centre.
  void ZoomRotateAt(double factor, int32_t deltaRotation, double x, double y, bool isScreen);
  void CenterOn(double x, double y, bool isScreen);
  void FitMapRect(const RectD& map, double fillFraction);
  // Scale 1:N at the centre of the visible world; N outside 100 .. 1e8 changes nothing.
  void SetScaleDenominator(double n);
  void SetScaleDenominatorAt(double n, double x, double y, bool isScreen);
  // Redraw request; with `resetPicture` the shown picture is cleared to the background first.
  void Invalidate(bool resetPicture);
  // What a frame layer shows may have changed (new reports applied to the ships): the render thread
  // asks the frame layers at once instead of at the view's next refresh time, and draws the view
  // only when one of them would be drawn otherwise. Any thread.
  void RequestLayerLook();
  // Waits for a render-thread section on the viewport to end, then returns the viewport.
  const Viewport& SyncViewport();

  // ---- flags and switches ----
  // True only for an active view whose frameReady was set; clears it then.
  bool TakeFrameReady();
  // The last frame is drawn for the view as it is now, and nothing asked for is still to come: no
  // change since, and every look asked for has been settled (one that found a change made the view
  // dirty first). Any thread.
  bool FrameComplete();
  void SetRefreshInterval(int32_t milliseconds) { refreshIntervalMs_.store(milliseconds); }
  int32_t RefreshInterval() const { return refreshIntervalMs_.load(); }
  // Names are shown only together with the outlines. Requests no redraw.
  void SetCellOutlineFlags(bool cells, bool names);
  bool ShowCellOutlines() const { return showCellOutlines_.load(); }
  bool ShowCellNames() const { return showCellNames_.load(); }
  bool IsWebMapShown() const { return webMapShown_.load(); }
  bool KeepsWebMapPicture() const { return webMapKeepPicture_.load(); }
  // Requests no redraw (callers invalidate).
  void SetWebMapFlags(bool shown, bool keepPicture);
  // With the web map shown on an active view: the base picture is redrawn at the next frame.
  void RefreshWebMap();
  // The north arrow and the scale bar, drawn at every paint (both on by default). Positions are
  // millimetres from the top-left corner (arrow pivot) and from the left and bottom edges (bar).
  void SetFurniture(bool northArrow, bool scaleBar);
  // The strips along the view's top and bottom edges (pixels) that the window covers with its own
  // bars: the arrow's distance is measured from below the top strip, the bar's from above the
  // bottom one, so that both stay in sight. None by default.
  void SetCoveredEdges(float top, float bottom);
  bool ShowNorthArrow() const { return showNorthArrow_; }
  bool ShowScaleBar() const { return showScaleBar_; }

  // ---- layers ----
  Vantir::LayerList& LayerList() { return frameLayers_; }
  Vantir::LayerList& InteractiveLayerList() { return interactiveLayers_; }

  // ---- painting (user-interface thread) ----
  // Draws the last finished frame corrected for the changes made since, then the interactive
  // layers, the north arrow and the scale bar. Nothing on a null canvas or an inactive view.
  void Paint(Canvas* target, bool beginEnd);

  // ---- chart drawing (render thread, called by the frame renderer) ----
  // The per-frame pass over the whole view: texts, point symbols, cell outlines.
  void RenderFrameOverlay(const Viewport& viewport, Canvas& canvas);
  // The tile pass for the tile (column, row) of the viewport's level; true when anything was drawn.
  bool RenderTile(const Viewport& viewport, Canvas& canvas, int32_t column, int32_t row, const Color* clearColour,
                  int32_t tileSize);
  // Outlines of the catalogue entries in view; `drawn` are those the frame drew.
  void DrawCellOutlines(const Viewport& viewport, const std::set<const CellEntry*>& drawn);
  // The scale bar at the bottom-left corner (paint's temporary painter, bound by this call).
  void DrawScaleBar(const Viewport& viewport, SymbolRenderer& painter, Canvas& canvas);

  // ---- state shared with the render thread ----
  // The view's viewport; the caller holds the engine mutex (or is the user-interface thread).
  const Viewport& ViewportRef() const { return viewport_; }
  FrameRenderer* Renderer() const { return renderer_.get(); }
  bool IsDirty() const { return dirty_.load(); }
  // The render thread's own marks (it sets dirty while a frame is in progress and clears it when
  // one completes).
  void SetDirty(bool on) { dirty_.store(on); }
  // A change from outside the render thread that needs a new frame (made under the engine mutex or
  // while the render thread is paused): counted, so that a frame in progress does not clear it.
  void MarkChanged() {
    changeCount_.fetch_add(1);
    dirty_.store(true);
  }
  uint64_t ChangeCount() const { return changeCount_.load(); }
  // The render thread's side of RequestLayerLook: the number of the latest look asked for, 0 when
  // every one is settled. Once the layers were asked, the view is made dirty when one of them
  // changed, and then the look is settled: FrameComplete never holds in between.
  uint64_t PendingLayerLook() const {
    const uint64_t asked = looksAsked_.load();
    return looksSettled_.load() < asked ? asked : 0;
  }
  void SettleLayerLook(uint64_t look) { looksSettled_.store(look); }
  // A frame is ready to be shown: the user-interface thread, which shows it, is woken.
  void SetFrameReady() {
    frameReady_.store(true);
    WakeUiThread();
  }
  uint32_t ViewId() const { return viewId_; }

 private:
  friend struct RenderList;

  // Runs `change` on the viewport by the view-change protocol.
  template <class Change>
  void ChangeView(Change&& change);
  // A point of an operation with `isScreen`, in map metres.
  PointD ToMap(double x, double y, bool isScreen) const;
  void ApplyScaleDenominator(double n);
  void DrawNorthArrow(Canvas& canvas, SymbolRenderer& painter, const Viewport& viewport);

  Viewport viewport_;
  Vantir::LayerList frameLayers_{this};
  Vantir::LayerList interactiveLayers_{this};
  std::atomic<int32_t> refreshIntervalMs_{0};
  // Read by the render thread's per-frame pass.
  std::atomic<bool> showCellOutlines_{true};
  std::atomic<bool> showCellNames_{false};
  bool showNorthArrow_ = true;
  float northArrowX_ = 12.0f, northArrowY_ = 9.0f;  // millimetres
  bool showScaleBar_ = true;
  float scaleBarLeft_ = 3.0f, scaleBarBottom_ = 6.0f;  // millimetres
  float coveredTop_ = 0, coveredBottom_ = 0;           // pixels
  uint32_t viewId_ = 0;
  Chart* prevView_ = nullptr;
  Chart* nextView_ = nullptr;
  std::atomic<bool> active_{false};
  std::unique_ptr<FrameRenderer> renderer_;
  std::atomic<bool> dirty_{true};
  std::atomic<uint64_t> changeCount_{0};
  std::atomic<bool> frameReady_{false};
  // Looks at the frame layers asked for and settled, each counted up to the latest one asked.
  std::atomic<uint64_t> looksAsked_{0};
  std::atomic<uint64_t> looksSettled_{0};
  std::atomic<bool> webMapShown_{false};
  std::atomic<bool> webMapKeepPicture_{false};
};

// The main chart view of the application, created on first use.
Chart& MainChart();

}  // namespace Vantir
