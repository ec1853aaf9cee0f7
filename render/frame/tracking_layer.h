// The overlay layer interface: everything drawn over the chart that is not chart data (ships,
// marks, tracks, selections, the ruler, the cursor) is a layer that a chart view asks to draw
// itself with a canvas and the viewport of what is being drawn.
//
// A chart view keeps two lists of layers (LayerList): frame layers, drawn by the render thread
// into every frame, and interactive layers, drawn by the user-interface thread at every paint.
// A layer reads shared application state only through that state's own atomics and locks.
#pragma once

#include <cstdint>

namespace Vantir {

class Canvas;
class Chart;
struct Viewport;

class TrackingLayer {
 public:
  // Ids that layers report; every other layer reports 0.
  static constexpr int32_t kTrackLayerId = 10003;
  static constexpr int32_t kPlaybackLayerId = 10005;

  virtual ~TrackingLayer() = default;
  // A frame layer's notice, on the render thread, that a frame of `viewport` begins: the frame's
  // Draw with the same viewport follows once the layers below are drawn, unless the frame is
  // abandoned (then the next BeginFrame or Draw comes instead). A layer may start work for its
  // draw here.
  virtual void BeginFrame(const Viewport& viewport) { (void)viewport; }
  // Draws the layer. `viewport` is the view state of what is drawn: the frame's for a frame layer,
  // the paint's snapshot for an interactive one (not necessarily the view's current state).
  virtual void Draw(Canvas& canvas, Chart& view, const Viewport& viewport) {
    (void)canvas;
    (void)view;
    (void)viewport;
  }
  virtual int32_t LayerId() const { return 0; }
  // A frame layer's answer, on the render thread, when the view's refresh interval has passed with
  // no change to the view: whether a frame drawn now would show the layer otherwise than the last
  // frame it was drawn into. The view is refreshed only when one of its frame layers says so. A
  // layer that cannot tell says yes, and is then redrawn at every interval.
  virtual bool ChangedSinceLastFrame() { return true; }
  // How many ships the layer's last Draw put on the frame (the frame log's count); 0 for a layer
  // that draws none.
  virtual int64_t ShipsInLastFrame() const { return 0; }
  // The frame log's word for how the layer's last Draw made its part of the frame (the ship layer:
  // whether it drew every ship or started from the picture it kept), or null for a layer with none.
  virtual const char* HowDrawn() const { return nullptr; }
};

}  // namespace Vantir
