// The ruler layer: draws the process-wide ruler path (render/overlays/ruler.h) that the operator builds with
// the ruler tool, over the main chart view. An interactive layer; user-interface thread. The path's
// own mutex is held while it is drawn.
#pragma once

#include "render/frame/tracking_layer.h"

namespace Vantir {

class RulerLayer : public TrackingLayer {
 public:
  ~RulerLayer() override = default;
  void Draw(Canvas& canvas, Chart& view, const Viewport& viewport) override;
};

}  // namespace Vantir
