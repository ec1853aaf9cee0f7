// Shared pieces of the chart view, frame renderer and render thread tests: the embedded
// presentation library or the demo harbour as the process-wide one, a marker layer that paints a square at a map point
// and counts its draws, and pixel reading.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "chartdata/viewport.h"
#include "foundation/value_types.h"
#include "render/frame/chart.h"
#include "render/frame/frame_renderer.h"
#include "render/canvas/image.h"
#include "render/tiles/tile_plan.h"
#include "render/frame/tracking_layer.h"

namespace Vantir::TestSupport {

// Installs the embedded presentation library as the process-wide one when none is installed, and
// the render thread's painter and text drawer synchronised with the display settings.
void EnsurePresentationLibrary();
// Removes the library again when EnsurePresentationLibrary installed it.
void ReleasePresentationLibrary();

// The demo harbour as the process-wide chart data, for a test suite: the graphics set up on this
// thread (before any render thread lays out text), the chart engine, the small-block pool and the
// demo catalogue loaded. UnloadDemoHarbour empties the tile cache and the catalogue and shuts the
// pool down again.
void LoadDemoHarbour();
void UnloadDemoHarbour();

// Fills a square of 2 * half + 1 pixels centred on a map point, and counts its draws. `onDraw`
// (when set) runs at the start of every draw, on the drawing thread.
class MarkerLayer : public TrackingLayer {
 public:
  MarkerLayer(PointD at, Color colour, int half = 3, int32_t id = 0) : at_(at), colour_(colour), half_(half), id_(id) {}
  void Draw(Canvas& canvas, Chart& view, const Viewport& viewport) override;
  int32_t LayerId() const override { return id_; }
  int Draws() const { return draws_.load(); }
  std::function<void()> onDraw;

 private:
  PointD at_;
  Color colour_;
  int half_;
  int32_t id_;
  std::atomic<int> draws_{0};
};

// Pixel (red, green, blue, alpha) of an image; all zero outside it.
Color PixelOf(Image& image, int32_t x, int32_t y);
// Centre of the bounding box of the pixels of exactly `colour`; false when there is none.
bool FindColour(Image& image, Color colour, PointI* centre);

// The render thread's work objects, for driving RenderFrame on the test's own thread.
struct FrameWork {
  std::vector<uint64_t> missing;
  RenderPlane tilePlane;
  TilePlan plan;
  bool Render(Chart& chart) { return chart.Renderer()->RenderFrame(missing, tilePlane, plan); }
};

inline constexpr Color kMarkerRed{255, 0, 0, 255};
inline constexpr Color kMarkerBlue{0, 0, 255, 255};

}  // namespace Vantir::TestSupport
