// Polygon clipper: a re-entrant Sutherland-Hodgman pipeline for rings, per-segment clipping for
// polylines. Output buffers are reserved once per call and kept across calls.
#include "render/geometry/polygon_clipper.h"

#include <cmath>

namespace Vantir {
namespace {

// Appends to the output, growing it past the reservation when a ring produces more points than
// were reserved for it (a point is lost only when memory cannot be had).
void AppendPoint(GeometryI& g, PointI p) { g.AddPoint(p.x, p.y); }
// Part sizes count points, not segments.
void AppendPart(GeometryI& g, int32_t size) { g.AddPartSize(size); }

// Correction for the segment clip: a product truncated toward zero, kept in the int32 range.
int32_t Truncated(float v) {
  if (!(v == v)) return 0;
  // This is the largest float below 2^31. Casting a float outside the int32 range is undefined, so
  // both limits are settled before the cast.
  if (v >= 2147483520.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int32_t AddSaturated(int32_t a, int32_t b) {
  int64_t s = int64_t(a) + b;
  return static_cast<int32_t>(s > INT32_MAX ? INT32_MAX : (s < INT32_MIN ? INT32_MIN : s));
}

}  // namespace

// Cuts the first coordinate to lo..hi, both inclusive, and shifts the second along the slope;
// callers clip y by passing each pair swapped. The ends change only when the result is kMoved.
SegmentClip ClipSegmentToRange(int32_t& a0, int32_t& b0, int32_t& a1, int32_t& b1, int32_t lo, int32_t hi) {
  if (a0 < lo && a1 < lo) return SegmentClip::kGone;
  if (a0 > hi && a1 > hi) return SegmentClip::kGone;
  if (a0 >= lo && a0 <= hi && a1 >= lo && a1 <= hi) return SegmentClip::kUntouched;
  // One end is outside and the other is not on the same side, so a0 != a1; tested all the same.
  const float k = a1 == a0 ? 0.0f : (float(b1) - float(b0)) / (float(a1) - float(a0));
  if (a0 < lo) {
    b0 = AddSaturated(b0, -Truncated((float(a0) - float(lo)) * k));
    a0 = lo;
    if (a1 > hi) {
      b1 = AddSaturated(b1, Truncated(k * (float(hi) - float(a1))));
      a1 = hi;
    }
  } else if (a0 > hi) {
    b0 = AddSaturated(b0, Truncated((float(hi) - float(a0)) * k));
    a0 = hi;
    if (a1 < lo) {
      b1 = AddSaturated(b1, -Truncated(k * (float(a1) - float(lo))));
      a1 = lo;
    }
  } else if (a1 > hi) {
    b1 = AddSaturated(b1, Truncated(k * (float(hi) - float(a1))));
    a1 = hi;
  } else {
    b1 = AddSaturated(b1, -Truncated(k * (float(a1) - float(lo))));
    a1 = lo;
  }
  return SegmentClip::kMoved;
}

// The stages cut at right, top, left and bottom in that order. Points on the right or bottom edge
// count as outside, yet crossings placed there are kept, because no later stage tests that edge
// again.
bool PolygonClipper::Inside(int stage, PointI p) const {
  switch (stage) {
    case 0:
      return p.x < window_.right;
    case 1:
      return p.y >= window_.top;
    case 2:
      return p.x >= window_.left;
    default:
      return p.y < window_.bottom;
  }
}

// The edge coordinate is set exactly and only the other one is interpolated and rounded. For right
// = 100, s = (90,10) and p = (110,30), t = 1 and the crossing is (100,20).
PointI PolygonClipper::Crossing(int stage, PointI s, PointI p) const {
  if (stage == 0 || stage == 2) {
    const int32_t e = stage == 0 ? window_.right : window_.left;
    if (p.x == s.x) return PointI{e, s.y};
    float t = (float(p.y) - float(s.y)) / (float(p.x) - float(s.x));
    return PointI{e, RoundToInt32(float(s.y) + (float(e) - float(s.x)) * t)};
  }
  const int32_t e = stage == 1 ? window_.top : window_.bottom;
  if (p.y == s.y) return PointI{s.x, e};
  float t = (float(p.x) - float(s.x)) / (float(p.y) - float(s.y));
  return PointI{RoundToInt32(float(s.x) + (float(e) - float(s.y)) * t), e};
}

// Clearing the flags is enough: the stored points of the previous ring are not read until Feed has
// replaced them.
void PolygonClipper::ResetStages() {
  for (int s = 0; s < 4; ++s) stageFirst_[s] = true;
}

void PolygonClipper::Emit(int stage, PointI p) {
  if (stage == 3) {
    AppendPoint(output, p);
  } else {
    Feed(stage + 1, p);
  }
}

// Takes one ring point into a stage and passes on what survives. A stage's first point is only
// remembered; it comes out when CloseStages feeds it again, so that it is not delivered twice.
void PolygonClipper::Feed(int stage, PointI p) {
  const bool inside = Inside(stage, p);
  if (stageFirst_[stage]) {
    stageFirstPoint_[stage] = p;
    stageFirst_[stage] = false;
  } else {
    const PointI s = stagePrevPoint_[stage];
    const bool sInside = stagePrevInside_[stage];
    if (inside) {
      // Entering the window yields the crossing before the point itself, which keeps the ring in
      // order.
      if (!sInside) Emit(stage, Crossing(stage, s, p));
      Emit(stage, p);
    } else if (sInside) {
      Emit(stage, Crossing(stage, s, p));
    }
  }
  stagePrevPoint_[stage] = p;
  stagePrevInside_[stage] = inside;
}

void PolygonClipper::CloseStages() {
  // Each stage closes only after the stages before it have delivered their last points.
  for (int s = 0; s < 4; ++s) {
    // Feeding the first point again clips the closing edge. A stage that received no points is
    // skipped.
    if (!stageFirst_[s]) Feed(s, stageFirstPoint_[s]);
  }
}

// Clips a single ring and records no part size for it, unlike ClipRings with two or more rings.
void PolygonClipper::Clip(const PointI* points, int32_t count) {
  output.Clear();
  if (points == nullptr || count <= 1) return;
  // The cap keeps count * 4 from overflowing.
  output.Reserve(count > INT32_MAX / 4 ? INT32_MAX : count * 4, 0);
  ResetStages();
  for (int32_t i = 0; i < count; ++i) Feed(0, points[i]);
  CloseStages();
}

void PolygonClipper::ClipRings(const PointI* points, int32_t count, const int32_t* ringSizes, int32_t ringCount) {
  if (ringCount < 2 || ringSizes == nullptr) {
    Clip(points, count);
    return;
  }
  output.Clear();
  if (points == nullptr || count <= 0) return;
  output.Reserve(count > INT32_MAX / 4 ? INT32_MAX : count * 4, ringCount);
  int32_t start = 0;
  for (int32_t r = 0; r < ringCount; ++r) {
    int32_t n = ringSizes[r];
    if (n > count - start) n = count - start;  // sizes that run past the points stop there
    ResetStages();
    int32_t before = output.PointCount();
    for (int32_t i = 0; i < n; ++i) Feed(0, points[start + i]);
    CloseStages();
    int32_t produced = output.PointCount() - before;
    // A ring wholly outside adds no part, so output parts need not match the input rings by index.
    if (produced > 0) AppendPart(output, produced);
    if (n > 0) start += n;
  }
}

// Appends the visible stretches of one polyline, where run counts the points of the part being
// built. A segment that is gone leaves the run open; the next visible segment then starts outside
// the window and closes it.
void PolygonClipper::ClipPolylineRun(const PointI* points, int32_t count) {
  int32_t run = 0;
  for (int32_t i = 0; i + 1 < count; ++i) {
    int32_t x0 = points[i].x, y0 = points[i].y, x1 = points[i + 1].x, y1 = points[i + 1].y;
    if (ClipSegmentToRange(x0, y0, x1, y1, window_.left, window_.right) == SegmentClip::kGone) continue;
    if (ClipSegmentToRange(y0, x0, y1, x1, window_.top, window_.bottom) == SegmentClip::kGone) continue;
    const PointI& start = points[i];
    bool startInWindow = start.x >= window_.left && start.x <= window_.right && start.y >= window_.top &&
                         start.y <= window_.bottom;
    // With x limits 0..20, the points (0,5), (10,5), (30,5), (10,15) give a part of three points
    // ending at (20,5), then a part of two starting at (20,10).
    if (run > 0 && startInWindow) {
      ++run;
      AppendPoint(output, PointI{x1, y1});
    } else {
      if (run > 0) AppendPart(output, run);
      AppendPoint(output, PointI{x0, y0});
      AppendPoint(output, PointI{x1, y1});
      run = 2;
    }
  }
  // No later segment is left to close the last run.
  if (run >= 1) AppendPart(output, run);
}

void PolygonClipper::ClipPolyline(const PointI* points, int32_t count) {
  output.Clear();
  if (points == nullptr || count < 2) return;
  // Unlike the ring clipper, this gives up with an empty output when the reservation fails.
  if (count > INT32_MAX / 4 || !output.Reserve(count * 4, count)) return;
  ClipPolylineRun(points, count);
}

void PolygonClipper::ClipPolylineParts(const PointI* points, int32_t count, const int32_t* partSizes,
                                       int32_t partCount) {
  if (partCount < 2 || partSizes == nullptr) {
    ClipPolyline(points, count);
    return;
  }
  output.Clear();
  if (points == nullptr || count < 2) return;
  if (count > INT32_MAX / 4 || !output.Reserve(count * 4, count)) return;
  int32_t start = 0;
  for (int32_t p = 0; p < partCount && start < count; ++p) {
    int32_t n = partSizes[p];
    if (n <= 0) continue;
    if (n > count - start) n = count - start;
    // A part of one point draws nothing, but start must still move past it. Each part begins its
    // own run, so neighbouring parts are not joined.
    if (n >= 2) ClipPolylineRun(points + start, n);
    start += n;
  }
}

// Callers share one output buffer, so a result must be used before the next clip replaces it.
PolygonClipper& GetPolygonClipper() {
  static PolygonClipper clipper;
  return clipper;
}

}  // namespace Vantir
