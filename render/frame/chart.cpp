// The chart view: life cycle, the view-change protocol and its operations, and the paint.
#include "render/frame/chart.h"

#include <mutex>

#include "presentation/presentation_library.h"
#include "render/canvas/canvas.h"
#include "render/geometry/chart_projection.h"
#include "render/canvas/display_units.h"
#include "render/thread/engine_lock.h"
#include "render/frame/frame_renderer.h"
#include "render/thread/render_thread.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {
namespace {

// Keeps the viewport and the frame renderer of one view in step between the user-interface thread
// and the render thread. View operations pass their edit to ChangeView, which applies it under the
// engine mutex and then signals both threads. Paint does not wait for the new frame: it moves or
// scales the last finished picture to the present viewport and draws the interactive layers and
// furniture on top. SetActive decides whether a renderer exists at all, so code that uses it
// checks for null under the mutex.
constexpr double kMinScaleDenominator = 100;
constexpr double kMaxScaleDenominator = 1e8;
constexpr int kScaleSteps = 16;

double ClampToWorld(double v) { return std::clamp(v, -Chart::kWorldHalf, Chart::kWorldHalf); }

}  // namespace

// With a zero size, the first SetSize to real dimensions counts as a change.
Chart::Chart() {
  viewport_.screenWidth = 0;
  viewport_.screenHeight = 0;
}

// Deactivation comes first because the render thread reads the frame layers without a lock while
// the view is in its list.
Chart::~Chart() {
  SetActive(false);
  interactiveLayers_.Clear();
  frameLayers_.Clear();
}

Chart& MainChart() {
  static Chart chart;
  return chart;
}

// ---- life cycle ----

void Chart::SetActive(bool on) {
  if (on == active_.load()) return;
  if (on) {
    // Built before the view joins the render list, so the render thread does not meet a listed
    // view without a renderer.
    renderer_ = std::make_unique<FrameRenderer>(this);
    MarkChanged();
    // Drops a flag left from an earlier activation, which would announce a frame the new renderer
    // has not drawn.
    frameReady_.store(false);
    FrameRenderer::PauseAndAddView(this);
    active_.store(true);
  } else {
    active_.store(false);
    FrameRenderer::PauseAndRemoveView(this);
    // The render thread no longer sees this view; Paint runs on this thread.
    std::lock_guard<std::mutex> lock(EngineMutex());
    // Destroyed under the mutex because FrameComplete may be using the renderer from another
    // thread.
    renderer_.reset();
  }
}

// ---- the view-change protocol ----

template <class Change>
void Chart::ChangeView(Change&& change) {
  // The change is applied to an inactive view too, so its viewport is right once it is activated;
  // just the flags and the wake of the user interface are left out. `change` runs with the engine
  // mutex held, and that mutex is not recursive: calling ChangeView, SyncViewport or SetSize from
  // inside it would deadlock.
  const bool wasActive = active_.load();
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    change();
    if (wasActive) {
      // Raised before any new frame exists, so that the old picture is repainted at once in its
      // corrected place.
      frameReady_.store(true);
      MarkChanged();
    }
  }
  // Woken after the mutex is released, so the render thread does not wake just to wait for it.
  RenderThread::Wake();
  if (wasActive) WakeUiThread();
}

PointD Chart::ToMap(double x, double y, bool isScreen) const {
  if (!isScreen) return PointD{x, y};
  PointD p;
  viewport_.ScreenToMap(x, y, &p.x, &p.y);
  return p;
}

void Chart::SetSize(int32_t width, int32_t height) {
  { std::lock_guard<std::mutex> lock(EngineMutex()); }
  if (width == viewport_.screenWidth && height == viewport_.screenHeight) return;
  ChangeView([&] {
    viewport_.screenWidth = width;
    viewport_.screenHeight = height;
  });
}

void Chart::SetWorldExtent(const RectD& extent) {
  ChangeView([&] {
    viewport_.worldExtent = RectD{ClampToWorld(extent.left), ClampToWorld(extent.top), ClampToWorld(extent.right),
                                  ClampToWorld(extent.bottom)};
    viewport_.ClampWorldInView();
  });
}

void Chart::PanBy(double dx, double dy) {
  ChangeView([&] {
    viewport_.offsetX += dx;
    viewport_.offsetY += dy;
    viewport_.ClampWorldInView();
  });
}

void Chart::ZoomBy(double factor) {
  ChangeView([&] { viewport_.ZoomBy(factor); });
}

void Chart::ZoomAt(double factor, double x, double y, bool isScreen) {
  ChangeView([&] {
    // Resolved before the zoom, since a screen point stands for a different map point once the
    // scale has changed.
    const PointD p = ToMap(x, y, isScreen);
    viewport_.ZoomAt(factor, p.x, p.y);
  });
}

void Chart::SetRotation(int32_t rotation) {
  ChangeView([&] {
    viewport_.SetRotationCenter(viewport_.GetCenter(false));
    viewport_.SetRotation(rotation);
  });
}

void Chart::SetRotationAt(int32_t rotation, double x, double y, bool isScreen) {
  ChangeView([&] {
    viewport_.SetRotationCenter(ToMap(x, y, isScreen));
    viewport_.SetRotation(rotation);
  });
}

void Chart::ZoomRotateAt(double factor, int32_t deltaRotation, double x, double y, bool isScreen) {
  ChangeView([&] {
    // One map point serves both steps: it is fixed before the zoom and then reused as the rotation
    // centre.
    const PointD p = ToMap(x, y, isScreen);
    viewport_.ZoomAt(factor, p.x, p.y);
    viewport_.SetRotationCenter(p);
    viewport_.SetRotation(viewport_.rotation + deltaRotation);
  });
}

void Chart::CenterOn(double x, double y, bool isScreen) {
  ChangeView([&] {
    const PointD p = ToMap(x, y, isScreen);
    viewport_.CenterOn(p.x, p.y);
  });
}

void Chart::FitMapRect(const RectD& map, double fillFraction) {
  ChangeView([&] { viewport_.FitRect(map, fillFraction); });
}

void Chart::ApplyScaleDenominator(double n) {
  // Written as a negated range test so that NaN is refused as well.
  if (!(n >= kMinScaleDenominator && n <= kMaxScaleDenominator)) return;
  const Mercator& mercator = ChartProjection();
  const float pixelSize = GetPixelSizeMm();
  // Measures, corrects and measures again, because one zoom need not land exactly on the wanted
  // scale. At 1:50000 with 25000 wanted the ratio is 2, so the view is zoomed in twofold. After
  // the last step the scale reached is kept without any report.
  for (int step = 0; step < kScaleSteps; ++step) {
    const double ratio = viewport_.CurrentScaleDenominator(mercator, pixelSize) / n;
    if (ratio > 0.9999999999 && ratio < 1.0000000001) return;
    viewport_.ZoomBy(ratio);
  }
}

void Chart::SetScaleDenominator(double n) {
  // An `n` out of range leaves the viewport alone, yet an active view is still marked changed and
  // drawn again.
  ChangeView([&] { ApplyScaleDenominator(n); });
}

void Chart::SetScaleDenominatorAt(double n, double x, double y, bool isScreen) {
  ChangeView([&] {
    const PointD p = ToMap(x, y, isScreen);
    viewport_.SetScaleDenominatorAt(n, p.x, p.y, ChartProjection(), GetPixelSizeMm());
  });
}

void Chart::Invalidate(bool resetPicture) {
  if (!active_.load()) return;
  // Without `resetPicture` the change is empty, and the flags ChangeView raises are the whole
  // effect.
  ChangeView([&] {
    if (resetPicture && renderer_) renderer_->ResetFrontPlane();
  });
}

void Chart::RequestLayerLook() {
  if (!active_.load()) return;
  // A counter instead of a flag, so that a request made while an earlier one is being answered is
  // not lost: with 5 asked and 4 settled, look 5 is still pending.
  looksAsked_.fetch_add(1);
  RenderThread::Wake();
}

const Viewport& Chart::SyncViewport() {
  { std::lock_guard<std::mutex> lock(EngineMutex()); }
  return viewport_;
}

// ---- flags and switches ----

bool Chart::TakeFrameReady() {
  if (!active_.load()) return false;
  // Read and cleared in one atomic step, so a frame that becomes ready in between is not missed.
  return frameReady_.exchange(false);
}

bool Chart::FrameComplete() {
  if (!active_.load()) return false;
  // The looks before the dirty flag: a look settled after a change was found has made the view
  // dirty before it was counted settled.
  const uint64_t asked = looksAsked_.load();
  if (looksSettled_.load() < asked) return false;
  std::lock_guard<std::mutex> lock(EngineMutex());
  // A clean flag alone is not enough: the rendered viewport must also match the present one.
  return renderer_ && renderer_->FrontPlane() && !dirty_.load() && renderer_->RenderViewport().SameView(viewport_);
}

void Chart::SetCellOutlineFlags(bool cells, bool names) {
  showCellOutlines_.store(cells);
  // Names asked for without outlines are stored as off, so turning the outlines on later does not
  // bring them back.
  showCellNames_.store(cells && names);
}

void Chart::SetWebMapFlags(bool shown, bool keepPicture) {
  webMapShown_.store(shown);
  webMapKeepPicture_.store(keepPicture);
}

void Chart::RefreshWebMap() {
  if (!active_.load() || !webMapShown_.load()) return;
  ChangeView([&] {
    if (renderer_) renderer_->InvalidateBase();
  });
}

void Chart::SetFurniture(bool northArrow, bool scaleBar) {
  showNorthArrow_ = northArrow;
  showScaleBar_ = scaleBar;
}

void Chart::SetCoveredEdges(float top, float bottom) {
  coveredTop_ = std::max(0.0f, top);
  coveredBottom_ = std::max(0.0f, bottom);
}

// ---- paint ----

void Chart::Paint(Canvas* target, bool beginEnd) {
  if (!target || !active_.load()) return;
  if (beginEnd) target->BeginDraw();
  Viewport snapshot;
  {
    std::lock_guard<std::mutex> lock(EngineMutex());
    // Shows wherever the moved picture does not reach, and over the whole view while there is no
    // picture yet.
    target->Clear(ChartBackgroundColour());
    if (renderer_) {
      const Viewport& rendered = renderer_->RenderViewport();
      // A pure pan needs just a shift of the pixels; any difference in rotation or scale needs the
      // transforming blit.
      if (viewport_.rotation != rendered.rotation || viewport_.scale != rendered.scale) {
        renderer_->BlitScaled(rendered, viewport_, target);
      } else {
        renderer_->BlitPanned(rendered, viewport_, target);
      }
    }
    // The layers draw from this copy after the mutex is released, so slow layers do not hold up
    // the render thread.
    snapshot = viewport_;
  }
  for (int32_t i = 0; i < interactiveLayers_.Count(); ++i) {
    if (auto layer = interactiveLayers_.At(i)) layer->Draw(*target, *this, snapshot);
  }
  if (showNorthArrow_ || showScaleBar_) {
    SymbolRenderer painter;
    if (painter.SyncSettings()) {
      if (showNorthArrow_) DrawNorthArrow(*target, painter, snapshot);
      DrawScaleBar(snapshot, painter, *target);
    }
  }
  if (beginEnd) target->EndDraw();
}

void Chart::DrawNorthArrow(Canvas& canvas, SymbolRenderer& painter, const Viewport& viewport) {
  const PresentationLibrary* library = painter.Library();
  if (!library) return;
  const int16_t symbol = library->SymbolIndex("NORTHAR1");
  if (symbol < 0) return;
  const float pixelSize = GetPixelSizeMm();
  painter.BindCanvas(&canvas);
  // Millimetres become pixels before the covered strip, already in pixels, is added: 9 mm at 0.25
  // mm per pixel below a strip of 40 gives 76. Rotation is in hundredths of a degree, so 4500
  // turns the arrow to -45.
  painter.DrawSymbolAtHeading(RoundToInt32(northArrowX_ / pixelSize), RoundToInt32(coveredTop_ + northArrowY_ / pixelSize),
                              static_cast<uint16_t>(symbol), -viewport.rotation / 100.0);
  painter.UnbindCanvas();
}

}  // namespace Vantir
