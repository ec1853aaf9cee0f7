// Screen geometry and label points of the chart passes.
#include "render/s52/screen_geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "chartdata/cell_file.h"
#include "chartdata/cell_geometry.h"
#include "chartdata/cell_rings.h"
#include "foundation/planar_geometry.h"
#include "foundation/shape.h"
#include "presentation/csp_drawer.h"
#include "presentation/display_settings.h"
#include "render/s52/coverage_mask.h"
#include "render/canvas/display_units.h"
#include "render/geometry/polygon_clipper.h"
#include "render/geometry/view_transform.h"

namespace Vantir {

namespace {

void Merge(RectI& into, const RectI& r) {
  into.left = std::min(into.left, r.left);
  into.top = std::min(into.top, r.top);
  into.right = std::max(into.right, r.right);
  into.bottom = std::max(into.bottom, r.bottom);
}

// Projected points of one edge, reused from edge to edge.
std::vector<PointI>& ProjectedEdge() {
  // One buffer serves all edges, so a pointer into it is good until the next ProjectEdge call,
  // which may overwrite or reallocate it.
  static std::vector<PointI> points;
  return points;
}

// Reads and projects one edge; the count of projected points, or -1 when the edge does not read.
int32_t ProjectEdge(CellFileHandle& file, uint32_t offset, int32_t size, RectI* bounds) {
  // The two empty outcomes differ: -1 is a read failure, on which BuildScreenRings gives up the
  // whole area, while 0 is an edge that read but left no points and is simply skipped.
  PointArray& edge = EdgePoints();
  if (!edge.Read(file, offset, size)) return -1;
  std::vector<PointI>& out = ProjectedEdge();
  if (out.size() < size_t(edge.Count())) out.resize(size_t(edge.Count()));
  return ProjectPointsBounded(edge.Points(), edge.Count(), out.data(), bounds);
}

double PolylineLength(const PointI* p, int32_t n) {
  double length = 0;
  // The first operand is converted to double before subtracting, so far-off coordinates cannot
  // overflow int32_t. Fewer than two points give 0.
  for (int32_t i = 1; i < n; ++i) length += std::hypot(double(p[i].x) - p[i - 1].x, double(p[i].y) - p[i - 1].y);
  return length;
}

bool Inside(const RectI& r, const RectI& window) {
  return r.left >= window.left && r.top >= window.top && r.right <= window.right && r.bottom <= window.bottom;
}

RectI Intersect(const RectI& a, const RectI& b) {
  // Rectangles that do not meet give an inverted result and not an empty one: x ranges 0 to 10 and
  // 20 to 30 come out as left 20, right 10.
  return RectI{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}

bool BigEnough(const RectI& b, double pixels) {
  // The longer side decides, so a narrow area counts: 40 by 2 pixels passes a limit of 30. A side
  // equal to the limit does not.
  return std::max(double(b.right) - b.left, double(b.bottom) - b.top) > pixels;
}

}  // namespace

// Converts the setting from millimetres to pixels: 5 mm on a display with 0.25 mm pixels gives 20.
double MinLabelPixels() { return DisplaySettings::Instance().labelMinSizeMm / GetPixelSizeMm(); }

void ProjectScratchGeometry() {
  GeometryI& g = ScratchGeometry();
  PointI* points = g.MutablePoints();
  if (g.PartCount() < 2) {
    const int32_t kept = PassViewTransform().ProjectPoints(points, g.PointCount(), points);
    g.SetCounts(kept, g.PartCount());
    return;
  }
  int32_t* sizes = g.MutablePartSizes();
  int32_t read = 0, written = 0;
  for (int32_t part = 0; part < g.PartCount(); ++part) {
    const int32_t n = sizes[part];
    // Projects in place and closes the gaps left by dropped points. Parts of 5 and 4 points that
    // keep 3 and 4 are read from 0 and 5 but written to 0 and 3, 7 points in total. The old size
    // is taken into n first because the kept count replaces it in the array.
    const int32_t kept = PassViewTransform().ProjectPoints(points + read, n, points + written);
    read += n;
    written += kept;
    sizes[part] = kept;
  }
  g.SetCounts(written, g.PartCount());
}

void ProjectShapeToScratch(const ShapeView& shape) {
  GeometryI& g = ScratchGeometry();
  g.Clear();
  // The scratch geometry has been cleared by now, so an empty shape, a failed reservation or bad
  // part sizes leave it empty and not holding the previous shape.
  if (shape.pointCount <= 0 || !shape.points) return;
  if (shape.partCount < 2) {
    if (!g.Reserve(shape.pointCount, 0)) return;
    const int32_t kept = PassViewTransform().ProjectPoints(shape.points, shape.pointCount, g.MutablePoints());
    g.SetCounts(kept, 0);
    return;
  }
  if (!shape.partSizes || !g.Reserve(shape.pointCount, shape.partCount)) return;
  int32_t read = 0, written = 0;
  for (int32_t part = 0; part < shape.partCount; ++part) {
    const int32_t n = shape.partSizes[part];
    if (n < 0 || n > shape.pointCount - read) {  // sizes that run past the points end the shape
      g.Clear();
      return;
    }
    const int32_t kept = PassViewTransform().ProjectPoints(shape.points + read, n, g.MutablePoints() + written);
    g.MutablePartSizes()[part] = kept;
    read += n;
    written += kept;
  }
  g.SetCounts(written, shape.partCount);
}

// Chains the current area's edges into closed rings in screen pixels. The result is the shared
// scratch geometry, valid until its next use. Null means an edge did not read, the point limit was
// passed or storage ran out; the bounds are then not to be used.
GeometryI* BuildScreenRings(CellFileHandle& file, RectI* bounds) {
  GeometryI& g = ScratchGeometry();
  g.Clear();
  const AreaData& area = CurrentAreaData();
  const bool severalRings = area.RingCount() >= 2;
  const int32_t rings = severalRings ? area.RingCount() : 1;
  // Runs on across the rings, because the edges of all rings lie in one sequence and ring sizes
  // merely divide it: sizes 3 and 2 take edges 0 to 2 and 3 to 4.
  int32_t next = 0;
  bool first = true;
  uint64_t pointsLeft = RingPointLimit(file);
  for (int32_t r = 0; r < rings; ++r) {
    const int32_t edges = severalRings ? area.RingSize(r) : area.EdgeCount();
    const int32_t ringStart = g.PointCount();
    for (int32_t e = 0; e < edges && next < area.EdgeCount(); ++e, ++next) {
      RectI b;
      const int32_t n = ProjectEdge(file, area.EdgeOffset(next), area.EdgeSize(next), &b);
      if (n < 0) return nullptr;
      if (n == 0) continue;
      if (uint64_t(n) > pointsLeft) return nullptr;
      pointsLeft -= uint64_t(n);
      // The first box is copied, not merged: merging 100 to 200 into a zero rectangle would
      // stretch the bounds to 0 to 200.
      if (first) {
        *bounds = b;
        first = false;
      } else {
        Merge(*bounds, b);
      }
      const PointI* p = ProjectedEdge().data();
      // Edges of 5 and 4 points therefore add 5 and 3 points, 8 in all, with the joint stored
      // once.
      const int32_t skip = e == 0 ? 0 : 1;  // later edges share their joint point with the one before
      if ((area.EdgeFlag(next) & kEdgeReversed) == 0) {
        if (n > skip && !g.AppendPoints(p + skip, n - skip)) return nullptr;
      } else {
        // Walks a reversed edge from its end, where the joint now lies: with 4 points and one to
        // skip, the order is 2, 1, 0.
        for (int32_t i = n - 1 - skip; i >= 0; --i) {
          const int32_t before = g.PointCount();
          // A point count that has not changed is how a failed append shows.
          if (g.AddPoint(p[i].x, p[i].y) == before) return nullptr;
        }
      }
    }
    if (severalRings && !g.AddPartSize(g.PointCount() - ringStart)) return nullptr;
  }
  if (first) *bounds = RectI{0, 0, 0, 0};
  return &g;
}

GeometryI* BuildClippedScreenRings(CellFileHandle& file, RectI* bounds) {
  GeometryI* rings = BuildScreenRings(file, bounds);
  if (!rings) return nullptr;
  PolygonClipper& clipper = GetPolygonClipper();
  const RectI& window = clipper.ClipWindow();
  // An area wholly within the window needs no clipping and stays in the scratch geometry;
  // otherwise the rings are in the clipper's output. Callers must take the returned pointer and
  // use it before either buffer is filled again.
  if (Inside(*bounds, window)) return rings;
  if (rings->PartCount() < 2) {
    clipper.Clip(rings->Points(), rings->PointCount());
  } else {
    clipper.ClipRings(rings->Points(), rings->PointCount(), rings->PartSizes(), rings->PartCount());
  }
  *bounds = Intersect(*bounds, window);
  return &clipper.output;
}

bool AreaLabel::Compute(CellFileHandle& file, const CoverageMask* mask) {
  // A failure is remembered as well as a success, so the feature's further label instructions do
  // not repeat the search. The object must be reset before it serves another feature.
  if (computed) return result;
  computed = true;
  result = false;
  if (!geometry) {
    geometry = DisplaySettings::Instance().labelInViewOnly ? BuildClippedScreenRings(file, &bounds)
                                                           : BuildScreenRings(file, &bounds);
    if (!geometry) return false;
  }
  const double minimum = MinLabelPixels();
  // A cheap test on the whole area before the label point search. It is repeated below on the box
  // the search reports, which can be smaller than that of the whole area.
  if (!BigEnough(bounds, minimum) || geometry->PointCount() == 0) return false;
  RectI used{0, 0, 0, 0};
  PointI p;
  if (geometry->PartCount() < 2) {
    p = PolygonLabelPoint(geometry->Points(), geometry->PointCount(), &used);
  } else {
    p = MultiPolygonLabelPoint(geometry->Points(), geometry->PointCount(), geometry->PartSizes(),
                               geometry->PartCount(), &used);
  }
  bounds = used;
  if (!BigEnough(bounds, minimum)) return false;
  if (mask && mask->IsCovered(p.x, p.y)) return false;
  x = p.x;
  y = p.y;
  result = true;
  return true;
}

bool EdgeLabel::Compute(const EdgeEntry& entry, CellFileHandle& file, const CoverageMask* mask) {
  if (computed) return result;
  computed = true;
  result = false;
  RectI bounds;
  const int32_t n = ProjectEdge(file, entry.offset, int32_t(entry.size), &bounds);
  if (n < 2) return false;
  const PointI* points = ProjectedEdge().data();
  int32_t count = n;
  const DisplaySettings& settings = DisplaySettings::Instance();
  PolygonClipper& clipper = GetPolygonClipper();
  bool clipped = false;
  if (settings.labelInViewOnly && !Inside(bounds, clipper.ClipWindow())) {
    clipper.ClipPolyline(points, n);
    bounds = Intersect(bounds, clipper.ClipWindow());
    clipped = true;
  }
  const double minimum = MinLabelPixels();
  // A rough first test at a quarter of the limit, since a winding line can be much longer than its
  // box: with a limit of 40 pixels, a box over 10 goes on to the exact length test below.
  if (!BigEnough(bounds, minimum * 0.25)) return false;
  if (clipped) {
    const GeometryI& out = clipper.output;
    if (out.PointCount() < 2) return false;
    if (out.PartCount() < 2) {
      points = out.Points();
      count = out.PointCount();
    } else {
      // Clipping can cut the line into pieces; the label goes on the longest one. Starting at -1
      // lets even a piece of zero length be chosen, so points and count end up describing a piece
      // of the clipped line.
      double best = -1;
      int32_t at = 0;
      for (int32_t part = 0; part < out.PartCount(); ++part) {
        const int32_t size = out.PartSizes()[part];
        const double length = PolylineLength(out.Points() + at, size);
        if (length > best) {
          best = length;
          points = out.Points() + at;
          count = size;
        }
        at += size;
      }
    }
  }
  // Measured on the visible piece after clipping, so a long line that barely enters the view gets
  // no label.
  if (!(PolylineLength(points, count) > minimum)) return false;
  const PointI p = PolylineMidpoint(points, count);
  if (mask && mask->IsCovered(p.x, p.y)) return false;
  x = p.x;
  y = p.y;
  result = true;
  return true;
}

AreaLabel& CurrentAreaLabel() {
  // One label object is shared by successive features and keeps its cached result, which is why
  // its computed state has to be reset between them; the edge label below works the same way.
  static AreaLabel label;
  return label;
}

EdgeLabel& CurrentEdgeLabel() {
  static EdgeLabel label;
  return label;
}

}  // namespace Vantir
