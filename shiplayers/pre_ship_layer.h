// The predicted-ship layer: the place of a predicted-position display of the own ship in the main
// chart view's layer stack. The display is switched off (ShipSettings::preShipOn) and nothing in the
// program switches it on, so the layer draws nothing. User-interface thread.
#pragma once

#include "render/frame/tracking_layer.h"

namespace Vantir {

class PreShipLayer : public TrackingLayer {
 public:
  ~PreShipLayer() override = default;
  void Draw(Canvas& canvas, Chart& view, const Viewport& viewport) override;
};

}  // namespace Vantir
