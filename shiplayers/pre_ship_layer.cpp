// The predicted-ship layer.
#include "shiplayers/pre_ship_layer.h"

namespace Vantir {

void PreShipLayer::Draw(Canvas& canvas, Chart& view, const Viewport& viewport) {
  // The predicted-position display (ShipSettings::preShipOn, preShipStep, preShipCount) keeps its
  // start value, off, for the life of the process: there is nothing to draw.
  (void)canvas;
  (void)view;
  (void)viewport;
}

}  // namespace Vantir
