// Simple lines of the S-52 painter: clipped solid runs, and dashes whose phase runs on across
// vertices and clipped stretches.
#include <algorithm>
#include <cmath>

#include "foundation/shape.h"
#include "render/canvas/canvas.h"
#include "render/geometry/clipped_segment.h"
#include "render/geometry/dash_walk.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {

// ---- simple lines ----

void SymbolRenderer::StrokePoints(const PointI* points, int32_t n, const PointI* first, const PointI* last) {
  if (!bound_ || points == nullptr || n < 2) return;
  // `first` and `last` stand in for the end points, so that a run cut by the clip can be stroked
  // without copying the points between its ends.
  const PointI p0 = first ? *first : points[0];
  const PointI pn = last ? *last : points[n - 1];
  if (n == 2) {
    canvas_->DrawLine(float(p0.x), float(p0.y), float(pn.x), float(pn.y));
    return;
  }
  canvas_->MoveTo(float(p0.x), float(p0.y));
  for (int32_t i = 1; i + 1 < n; ++i) canvas_->LineTo(float(points[i].x), float(points[i].y));
  canvas_->LineTo(float(pn.x), float(pn.y));
  // A run that comes back to its own start is closed, which gives a join there instead of two line
  // caps.
  if (SamePoint(p0, pn)) canvas_->ClosePath();
  canvas_->EndPath(Canvas::DrawMode::kStroke);
}

// Gathers neighbouring visible segments into runs and strokes each run as one path, so that joins
// inside a run survive. A run opens at the first visible segment and is stroked when the clip
// moves a segment's end or when the points run out.
void SymbolRenderer::DrawClippedPolyline(const PointI* points, int32_t n) {
  if (!bound_ || points == nullptr || n < 2) return;
  int32_t runStart = -1;
  PointI runFirst{0, 0};
  for (int32_t i = 0; i + 1 < n; ++i) {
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
    // An end that was not moved is a vertex of the line, so the run goes on through it. A moved
    // end means the line leaves the clip here. The count covers the points runStart to i + 1: with
    // runStart 2 and i 4 it is 4, for the points 2 to 5.
    if (c.endMoved) {
      StrokePoints(points + runStart, i + 2 - runStart, &runFirst, &c.end);
      runStart = -1;
    } else if (lastSegment) {
      StrokePoints(points + runStart, i + 2 - runStart, &runFirst, nullptr);
    }
  }
}

void ForEachDash(const PointI* points, int32_t n, int32_t on, int32_t off, const RectI& clip, const DashSink& dash) {
  WalkDashes(points, n, on, off, clip, dash);
}

void SymbolRenderer::DrawDashedPolyline(const PointI* points, int32_t n, int32_t on, int32_t off) {
  if (!bound_ || points == nullptr || n < 2 || on <= 0) return;
  // Without a gap the dashes would touch, so the line is drawn as solid runs.
  if (off <= 0) {
    DrawClippedPolyline(points, n);
    return;
  }
  // Every dash is a figure of one path, stroked once.
  bool any = false;
  // The sink gets the vertices a dash passes through, with `first` and `last` in place of the
  // outer two. A count of 2 has no inner vertex and gives a plain straight dash.
  ForEachDash(points, n, on, off, clipRect_, [&](const PointI* run, int32_t count, PointI first, PointI last) {
    canvas_->MoveTo(float(first.x), float(first.y));
    for (int32_t k = 1; k + 1 < count; ++k) canvas_->LineTo(float(run[k].x), float(run[k].y));
    canvas_->LineTo(float(last.x), float(last.y));
    // A two-point dash whose ends fall on the same pixel stays an open figure; only a dash that
    // bends can be closed.
    if (count > 2 && SamePoint(first, last)) canvas_->ClosePath();
    any = true;
  });
  // With no visible dash no figure was begun, so there is no path to end.
  if (any) canvas_->EndPath(Canvas::DrawMode::kStroke);
}

// Width and colour are canvas state and have to be set before the first run is stroked. Cap and
// join are not touched here.
void SymbolRenderer::DrawPolyline(const PointI* points, int32_t n, LinePattern pattern, float width, Color colour) {
  if (!bound_) return;
  canvas_->SetStrokeWidth(width);
  canvas_->SetStrokeColor(colour);
  switch (pattern) {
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
  // Puts back the cap and join that BindCanvas chose, because DrawPolyline relies on them without
  // setting them.
  canvas_->SetLineCap(Canvas::kCapFlat);
  canvas_->SetLineJoin(Canvas::kJoinRound);
}

void SymbolRenderer::DrawMultiPolyline(const PointI* points, const int32_t* partSizes, int32_t partCount,
                                       LinePattern pattern, float width, Color colour) {
  if (!bound_ || points == nullptr || partSizes == nullptr || partCount < 1) return;
  const PointI* part = points;
  for (int32_t p = 0; p < partCount; ++p) {
    // An empty part owns no points, so the pointer stays: sizes 3, 0, 2 give parts starting at the
    // points 0 and 3. Each part is a line of its own, and no dash phase is passed from one to the
    // next.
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
  // With fewer than two parts the whole point list is one line and the part sizes are not needed.
  if (g.PartCount() < 2) {
    r.DrawPolyline(g.Points(), g.PointCount(), pattern, width, colour);
  } else {
    r.DrawMultiPolyline(g.Points(), g.PartSizes(), g.PartCount(), pattern, width, colour);
  }
}

}  // namespace Vantir
