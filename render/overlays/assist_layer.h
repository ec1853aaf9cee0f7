// The drawing assist layer: while the operator draws a point, a line or an area, shows the
// rubber-band geometry (the collected points plus the pointer) and, next to the pointer, the
// bearing and length of the last leg. An interactive layer; user-interface thread only.
#pragma once

#include <string>
#include <vector>

#include "foundation/value_types.h"
#include "render/frame/tracking_layer.h"

namespace Vantir {

class AssistLyr : public TrackingLayer {
 public:
  ~AssistLyr() override = default;
  void Draw(Canvas& canvas, Chart& view, const Viewport& viewport) override;

  // The label of a leg: bearing in degrees and length, in metres below 1000 m, else nautical miles.
  static std::string LegLabel(double bearing, double metres);

 private:
  std::vector<PointD> previewPoints_;  // map metres
  std::vector<PointI> screenPoints_;   // screen pixels
};

}  // namespace Vantir
