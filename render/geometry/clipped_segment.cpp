// Segments of a polyline cut to the clip rectangle.
#include "render/geometry/clipped_segment.h"

#include <algorithm>
#include <cmath>

#include "render/geometry/polygon_clipper.h"

namespace Vantir {

// Cuts a segment in two passes, first to the x range and then, with the coordinates swapped, to
// the y range, and turns the clipped ends into distances along the original segment, scaled by the
// length the caller passes in.
double SegmentLength(PointI a, PointI b) { return std::hypot(double(b.x) - a.x, double(b.y) - a.y); }

ClippedSegment ClipSegment(PointI a, PointI b, const RectI& clip, double length) {
  ClippedSegment c;
  int32_t x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
  if (ClipSegmentToRange(x0, y0, x1, y1, clip.left, clip.right) == SegmentClip::kGone) return c;
  if (ClipSegmentToRange(y0, x0, y1, x1, clip.top, clip.bottom) == SegmentClip::kGone) return c;
  c.visible = true;
  c.start = PointI{x0, y0};
  c.end = PointI{x1, y1};
  c.startMoved = !SamePoint(c.start, a);
  c.endMoved = !SamePoint(c.end, b);
  // Distances measured along the segment's longer axis, as fractions of its full length.
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const bool alongX = std::fabs(dx) >= std::fabs(dy);
  const double span = alongX ? dx : dy;
  // The longer axis has no extent only when both ends coincide, and then there is nothing to
  // divide by.
  if (span == 0) {
    c.s0 = 0;
    c.v = 0;
    return c;
  }
  const double f0 = ((alongX ? double(c.start.x) - a.x : double(c.start.y) - a.y)) / span;
  const double f1 = ((alongX ? double(c.end.x) - a.x : double(c.end.y) - a.y)) / span;
  // From (0,0) to (40,30), length 50, cut at left = 20: the start becomes (20,15), f0 = 0.5, s0 =
  // 25 and v = 25.
  c.s0 = std::fabs(f0) * length;
  c.v = std::fabs(f1 - f0) * length;
  return c;
}

}  // namespace Vantir
