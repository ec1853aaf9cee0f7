// What the operator-path tests look for in the screen's picture: the background of a stretch of
// chart, whether something is drawn at a point, and the share of ships drawn where the target
// store has them; and how they compare the screen points of what the program stored with the
// points the operator clicked.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/value_types.h"
#include "tests/acceptance/program_session.h"

namespace Vantir::Acceptance {

// The rectangle's pixels, outward to whole pixels.
RectI ToRectI(const RectF& r);
// The most common colour of the picture (to 8 levels a channel): the chart's background there.
Color DominantColour(const ScreenImage& image);
// Whether a pixel within `radius` of (x, y) stands out from `background` by more than 40 in a
// channel.
bool DrawnNear(const ScreenImage& image, PointF at, Color background, int radius = 3);
// Whether a pixel within `radius` of the point differs between the two pictures by more than 24
// in a channel.
bool ChangedNear(const ScreenImage& now, const ScreenImage& before, PointF at, int radius);
// The share of the ships (screen points by MMSI) the picture shows something at, against its
// dominant colour; 0 without ships.
double DrawnShare(const ScreenImage& image, const std::map<uint32_t, PointF>& ships);

// Whether the points are the expected ones, in order, each within `tolerance` pixels.
bool SameVertices(const std::vector<PointF>& points, const std::vector<PointF>& expected, float tolerance);
bool Inside(const RectF& r, PointF p);
// "(x, y) (x, y) ..." for failure messages.
std::string Describe(const std::vector<PointF>& points);

}  // namespace Vantir::Acceptance
