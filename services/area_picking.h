// Finding the monitored area under a point of the chart: the first area, in the order of the area
// store (groups by name, then each group's list), whose outline contains the point or passes
// within 1 mm of it on the screen. The chart's double click opens the rule form of that area.
//
// User-interface thread only (the area store belongs to it).
#pragma once

#include <memory>

namespace Vantir {

struct Feature;
struct Viewport;

// Within this distance of an area's outline, in millimetres on the screen, a point is on it.
inline constexpr float kAreaPickToleranceMm = 1;

// The area under the screen point (x, y) of the viewport; empty when none is there.
std::shared_ptr<Feature> FindAreaAt(const Viewport& viewport, float pixelSizeMm, float x, float y);

}  // namespace Vantir
