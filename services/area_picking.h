// Finding the monitored area under a point of the chart: the first area, in the order of the area
// store (groups by name, then each group's list), whose outline contains the point or passes
// within 1 mm of it on the screen. The chart's double click opens the rule form of that area.
//
// User-interface thread only (the area store belongs to it).
#pragma once

#include <cstdint>
#include <memory>

namespace Vantir {

struct Feature;
struct Viewport;

// Within this distance of an area's outline, in millimetres on the screen, a point is on it.
inline constexpr float kAreaPickToleranceMm = 1;

// The area under the screen point (x, y) of the viewport; empty when none is there.
std::shared_ptr<Feature> FindAreaAt(const Viewport& viewport, float pixelSizeMm, float x, float y);

// The chart click's pick: the first entry of the areas' display list (the list the monitored-area
// panel shows, group heads included) under the screen point, as its index in that list, with the
// entry in `area` when asked for; -1 (and `area` emptied) when none is there.
int32_t PickFeatureAt(const Viewport& viewport, float pixelSizeMm, float x, float y,
                      std::shared_ptr<Feature>* area = nullptr);

}  // namespace Vantir
