// The own ship over the chart: its hull (or the two-circle symbol when the hull would be too small),
// the dot of its position reference, its past track, the beam and heading lines, the course vector
// with its chevron and minute marks, and, while it reports itself over AIS with its dimensions, the
// docking distances to the nearest shore edges. An interactive layer of the main chart view, drawn
// on the user-interface thread at every paint; it reads the own ship under OwnShip::mutex and the
// shorelines the ship layer has put into the shoreline cache.
#pragma once

#include "ais/docking_distances.h"
#include "render/geometry/polygon_clipper.h"
#include "render/frame/tracking_layer.h"

namespace Vantir {

class ShorelineCache;

class OwnShipLayer : public TrackingLayer {
 public:
  // Over the process-wide shoreline cache.
  OwnShipLayer();
  // Over another cache (not owned; tests).
  explicit OwnShipLayer(ShorelineCache* cache) : cache_(cache) {}
  ~OwnShipLayer() override = default;

  void Draw(Canvas& canvas, Chart& view, const Viewport& viewport) override;

  // The docking state of the last draw.
  const DockingState& Docking() const { return docking_; }

 private:
  ShorelineCache* cache_;
  PolygonClipper clipper_;
  DockingState docking_;
};

}  // namespace Vantir
