// Where a ship's course vector ends on the screen: the rhumb line from the ship's point along its
// course for the distance it runs in the vector period, projected back onto the screen.
#pragma once

namespace Vantir {

struct Ellipsoid;
struct Mercator;
struct Viewport;

// The screen point (ex, ey) reached from the screen point (sx, sy) along the rhumb line of bearing
// `course` degrees for `distance` metres on `ellipsoid`. False, leaving the outputs alone, when that
// line cannot be computed (it would pass or end on a pole) or the result is not finite: the caller
// then draws no vector.
bool CourseVectorEnd(const Viewport& viewport, const Mercator& projection, const Ellipsoid& ellipsoid, double sx,
                     double sy, double course, double distance, double* ex, double* ey);

}  // namespace Vantir
