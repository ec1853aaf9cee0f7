// TideLayer: a frame layer that draws the tidal-current grid of the current hour as arrows (length
// ten metres per unit of current speed, along the current's direction), with the grid's time as a
// title at the top of the view, while its switch is on. The grid is taken as the immutable snapshot
// the server data poll publishes, so the render thread never reads a grid being replaced.
#pragma once

#include <atomic>
#include <memory>

#include "foundation/value_types.h"
#include "render/frame/tracking_layer.h"

namespace Vantir {
struct TidalCurrentGrid;
}  // namespace Vantir

namespace Vantir::OP {

inline constexpr Color kTideArrowColour{0, 0, 255, 128};
inline constexpr float kTideTitleMm = 5.0f;

// The tide layer's display switch; off at start. Any thread.
std::atomic<bool>& TideLayerShown();

class TideLayer : public TrackingLayer {
 public:
  void Draw(Canvas& canvas, Chart& view, const Viewport& viewport) override;
  // The switch turned, or another grid published, since the last frame.
  bool ChangedSinceLastFrame() override;
  void DrawCurrents(Canvas& canvas, const Viewport& viewport);

 private:
  // What the last frame drew (render thread).
  bool drawn_ = false;
  bool drawnShown_ = false;
  std::shared_ptr<const TidalCurrentGrid> drawnGrid_;
};

}  // namespace Vantir::OP
