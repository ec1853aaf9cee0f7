// Segments of a screen polyline cut to the painter's clip rectangle, with the distances that keep
// dash phases and line-style periods independent of the cut. Shared by the painter's simple and
// complex lines.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/value_types.h"

namespace Vantir {

inline constexpr double kPainterPi = 3.14159265358979323846;

// Rounded half away from zero, 0 for NaN, kept in the int32 range.
inline int32_t RoundToPixel(double v) {
  // Within the range, without a call into the maths library: the fraction v - trunc(v) is exact.
  if (std::fabs(v) < 2147483647.0) {
    const double whole = double(int64_t(v)), fraction = v - whole;
    return int32_t(whole) + (fraction >= 0.5 ? 1 : 0) - (fraction <= -0.5 ? 1 : 0);
  }
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::clamp<double>(std::round(v), INT32_MIN, INT32_MAX));
}

double SegmentLength(PointI a, PointI b);

inline bool SamePoint(PointI a, PointI b) { return a.x == b.x && a.y == b.y; }

// One segment cut to the clip rectangle.
struct ClippedSegment {
  bool visible = false;
  PointI start, end;  // clipped ends
  bool startMoved = false, endMoved = false;
  double s0 = 0;  // distance from the segment's start to the clipped start
  double v = 0;   // clipped length
};

// Cuts a -> b (of the given length) to `clip`. Distances are measured along the segment's longer
// axis as fractions of its full length.
ClippedSegment ClipSegment(PointI a, PointI b, const RectI& clip, double length);

// The point t along the segment from -> to of the given length. Dash ends and period boundaries
// are taken on the whole (unclipped) segment, so that clipping cannot move them.
inline PointI Along(PointI from, PointI to, double t, double length) {
  if (length <= 0) return from;
  return PointI{RoundToPixel(from.x + (double(to.x) - from.x) * t / length),
                RoundToPixel(from.y + (double(to.y) - from.y) * t / length)};
}

}  // namespace Vantir
