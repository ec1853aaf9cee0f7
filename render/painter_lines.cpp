// Simple lines of the S-52 painter: clipped solid runs, and dashes whose phase runs on across
// vertices and clipped stretches.
#include <algorithm>
#include <cmath>

#include "foundation/shape.h"
#include "render/canvas.h"
#include "render/clipped_segment.h"
#include "render/symbol_renderer.h"

namespace Vantir {

// ---- simple lines ----

void SymbolRenderer::StrokePoints(const PointI* points, int32_t n, const PointI* first, const PointI* last) {
  // A null, unbound or one-point call is a silent no-op, so callers may pass parts of any size.
  // The end points are replaced by copies because the caller's array is read only; the inner
  // vertices are used as they stand.
  if (!bound_ || points == nullptr || n < 2) return;
  const PointI p0 = first ? *first : points[0];
  const PointI pn = last ? *last : points[n - 1];
  if (n == 2) {
    canvas_->DrawLine(float(p0.x), float(p0.y), float(pn.x), float(pn.y));
    return;
  }
  canvas_->MoveTo(float(p0.x), float(p0.y));
  for (int32_t i = 1; i + 1 < n; ++i) canvas_->LineTo(float(points[i].x), float(points[i].y));
  canvas_->LineTo(float(pn.x), float(pn.y));
  // Compares the replaced ends, so a ring cut by the clip rectangle stays open while an uncut one
  // is closed with a join instead of two caps.
  if (SamePoint(p0, pn)) canvas_->ClosePath();
  canvas_->EndPath(Canvas::DrawMode::kStroke);
}

void SymbolRenderer::DrawClippedPolyline(const PointI* points, int32_t n) {
  if (!bound_ || points == nullptr || n < 2) return;
  // Index of the vertex where the current visible run began, or -1 between runs. Consecutive
  // visible segments are gathered and stroked together, so the inner vertices get joins.
  int32_t runStart = -1;
  PointI runFirst{0, 0};
  for (int32_t i = 0; i + 1 < n; ++i) {
    // The length is passed as 0 because only the end points and flags of the result are used here.
    ClippedSegment c = ClipSegment(points[i], points[i + 1], clipRect_, 0);
    if (!c.visible) {
      runStart = -1;
      continue;
    }
    const bool lastSegment = i + 2 == n;
    if (runStart < 0) {
      runStart = i;
      runFirst = c.start;
    }
    if (c.endMoved) {
      // The run covers vertices runStart to i + 1, hence i + 2 - runStart points: a run begun at
      // vertex 2 and cut in segment 4 passes 4 points, the last replaced by the cut point.
      StrokePoints(points + runStart, i + 2 - runStart, &runFirst, &c.end);
      runStart = -1;
    } else if (lastSegment) {
      StrokePoints(points + runStart, i + 2 - runStart, &runFirst, nullptr);
    }
  }
}

namespace {

// The dash being built while a polyline is walked.
struct DashState {
  // Stays set from one segment to the next while a dash bends round a vertex, so that the whole
  // dash reaches the sink as one piece.
  bool open = false;
  int32_t startIndex = 0;  // vertex where the open dash began
  PointI start{0, 0};      // its exact start point
};

void EndDash(DashState& st, const PointI* points, int32_t i, PointI end, const DashSink& dash) {
  dash(points + st.startIndex, i + 2 - st.startIndex, st.start, end);
  st.open = false;
}

// The dashes along the visible stretch `c` of segment i (of length L) whose start lies
// `travelled` pixels along the polyline.
void DashSegment(DashState& st, const PointI* points, int32_t i, bool lastSegment, const ClippedSegment& c, double L,
                 double travelled, int32_t on, int32_t off, const DashSink& dash) {
  const double period = double(on) + off;
  if (c.startMoved) st.open = false;
  // The phase counts from the polyline's first point, not from the clip edge. With 6 on and 3 off,
  // a segment starting 20 pixels along has phase 2: it is inside a dash with 4 pixels remaining.
  const double phase = std::fmod(travelled + c.s0, period);
  bool inDash = phase < on;
  double remaining = inDash ? on - phase : period - phase;
  // Visible length still to be covered; the walk's position within the segment is therefore c.s0 +
  // c.v - left.
  double left = c.v;
  for (;;) {
    if (inDash && !st.open) {
      st.open = true;
      st.startIndex = i;
      st.start = Along(points[i], points[i + 1], c.s0 + c.v - left, L);
    }
    // The tolerance treats a dash or gap that ends on the stretch's end as finished there, so
    // rounding doesn't leave a sliver behind.
    if (std::fabs(left - remaining) <= 1e-6) {
      if (inDash) EndDash(st, points, i, c.end, dash);
      st.open = false;
      break;
    }
    if (remaining > left) {
      // A dash longer than the stretch is left open for the next segment to finish, unless the
      // polyline or its visible part ends here. With 6 on and 3 off, a 20 pixel segment leaves the
      // dash begun at 18 open, and the next one ends it 4 pixels in, giving 3 points with the
      // vertex in the middle.
      if (inDash && (lastSegment || c.endMoved)) EndDash(st, points, i, c.end, dash);
      break;
    }
    if (!inDash) {
      left -= remaining;
      remaining = on;
      inDash = true;
    } else {
      EndDash(st, points, i, Along(points[i], points[i + 1], c.s0 + c.v - left + remaining, L), dash);
      left -= remaining;
      remaining = off;
      inDash = false;
    }
  }
  if (c.endMoved) st.open = false;
}

}  // namespace

void ForEachDash(const PointI* points, int32_t n, int32_t on, int32_t off, const RectI& clip, const DashSink& dash) {
  if (points == nullptr || n < 2 || on <= 0 || off <= 0) return;
  const double period = double(on) + off;
  DashState st;
  double travelled = 0;
  for (int32_t i = 0; i + 1 < n; ++i) {
    const bool lastSegment = i + 2 == n;
    const double L = SegmentLength(points[i], points[i + 1]);
    ClippedSegment c = ClipSegment(points[i], points[i + 1], clip, L);
    if (!c.visible) {
      st.open = false;
      // Hidden lengths count too; otherwise the dashes would shift whenever the clip rectangle
      // moved.
      travelled += L;
      continue;
    }
    if (L == 0) {
      // A repeated point has no direction to walk along. If it is the last one, the dash left open
      // by the segment before must still be handed over, as no later segment will do it.
      if (st.open && lastSegment && std::fmod(travelled, period) < on) EndDash(st, points, i, points[i + 1], dash);
      continue;
    }
    if (c.v <= 1e-6) {
      st.open = false;
      travelled += L;
      continue;
    }
    DashSegment(st, points, i, lastSegment, c, L, travelled, on, off, dash);
    travelled += L;
  }
}

void SymbolRenderer::DrawDashedPolyline(const PointI* points, int32_t n, int32_t on, int32_t off) {
  if (!bound_ || points == nullptr || n < 2 || on <= 0) return;
  // Without a gap the line is solid; the check also keeps such a pattern from ForEachDash, which
  // would draw nothing.
  if (off <= 0) {
    DrawClippedPolyline(points, n);
    return;
  }
  // Every dash is a figure of one path, stroked once.
  bool any = false;
  ForEachDash(points, n, on, off, clipRect_, [&](const PointI* run, int32_t count, PointI first, PointI last) {
    canvas_->MoveTo(float(first.x), float(first.y));
    for (int32_t k = 1; k + 1 < count; ++k) canvas_->LineTo(float(run[k].x), float(run[k].y));
    canvas_->LineTo(float(last.x), float(last.y));
    if (count > 2 && SamePoint(first, last)) canvas_->ClosePath();
    any = true;
  });
  // Skipped when no dash was visible, as there is then no path to stroke.
  if (any) canvas_->EndPath(Canvas::DrawMode::kStroke);
}

void SymbolRenderer::DrawPolyline(const PointI* points, int32_t n, LinePattern pattern, float width, Color colour) {
  if (!bound_) return;
  canvas_->SetStrokeWidth(width);
  canvas_->SetStrokeColor(colour);
  switch (pattern) {
    // Cap and join are not set here: dashes take whatever the canvas holds. Round or square caps
    // would lengthen each dash by half the width at both ends, so a width of 2 would narrow a gap
    // of 3 to 1.
    case LinePattern::kDashed:
      DrawDashedPolyline(points, n, dashLength_, dashGap_);
      break;
    case LinePattern::kDotted:
      DrawDashedPolyline(points, n, dotLength_, dotGap_);
      break;
    default:
      DrawClippedPolyline(points, n);
      break;
  }
}

void SymbolRenderer::DrawPolylineEx(const PointI* points, int32_t n, float width, Color colour, int32_t cap,
                                    int32_t join) {
  if (!bound_) return;
  canvas_->SetStrokeWidth(width);
  canvas_->SetStrokeColor(colour);
  canvas_->SetLineCap(cap);
  canvas_->SetLineJoin(join);
  DrawClippedPolyline(points, n);
  // Restored because DrawPolyline relies on the canvas's current cap and join.
  canvas_->SetLineCap(Canvas::kCapFlat);
  canvas_->SetLineJoin(Canvas::kJoinRound);
}

void SymbolRenderer::DrawMultiPolyline(const PointI* points, const int32_t* partSizes, int32_t partCount,
                                       LinePattern pattern, float width, Color colour) {
  if (!bound_ || points == nullptr || partSizes == nullptr || partCount < 1) return;
  const PointI* part = points;
  for (int32_t p = 0; p < partCount; ++p) {
    // An empty part owns no points, so the cursor stays put: sizes 3, 0, 4 start the last part at
    // point 3. A one-point part draws nothing but still moves the cursor.
    if (partSizes[p] <= 0) continue;
    DrawPolyline(part, partSizes[p], pattern, width, colour);
    part += partSizes[p];
  }
}

void SymbolRenderer::DrawMultiPolylineEx(const PointI* points, const int32_t* partSizes, int32_t partCount,
                                         float width, Color colour, int32_t cap, int32_t join) {
  if (!bound_ || points == nullptr || partSizes == nullptr || partCount < 1) return;
  const PointI* part = points;
  for (int32_t p = 0; p < partCount; ++p) {
    if (partSizes[p] <= 0) continue;
    DrawPolylineEx(part, partSizes[p], width, colour, cap, join);
    part += partSizes[p];
  }
}

// ---- the process-wide painter's line drawings ----

void DrawScratchGeometryLine(LinePattern pattern, float width, Color colour) {
  SymbolRenderer& r = GetSymbolRenderer();
  const GeometryI& g = ScratchGeometry();
  // With fewer than two parts the total point count is enough, and the part sizes are not
  // consulted.
  if (g.PartCount() < 2) {
    r.DrawPolyline(g.Points(), g.PointCount(), pattern, width, colour);
  } else {
    r.DrawMultiPolyline(g.Points(), g.PartSizes(), g.PartCount(), pattern, width, colour);
  }
}

}  // namespace Vantir
