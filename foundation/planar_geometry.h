// Planar geometry on integer points: exact orientation, point-in-ring and segment tests, rectangle
// against quadrilateral, parallel offsets of polylines, midpoints and label anchors, arcs, bounds.
// Coordinates are int32 in the caller's units (world centimetres or screen pixels). Angles follow
// the screen: 0 toward +x, growing toward -y (ArcPoints: toward +y, see there). Results are
// rounded half away from zero. All functions are pure and thread-safe.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir {

// Exact sign (-1, 0, 1) of x1*y2 - y1*x2 for any finite doubles; 0 when an operand is not finite.
int DeterminantSign(double x1, double y1, double x2, double y2);

// True when (px, py) lies strictly inside the ring (crossing number; boundary points are outside).
// The ring is taken as closed whether or not its last point repeats the first.
bool PointInPolygon(double px, double py, const PointI* ring, int32_t count);

// 0 when the segments p1p2 and q1q2 do not meet, 1 when they share a single point (a crossing or a
// touch), 2 when they are collinear and overlap.
int SegmentIntersection(PointI p1, PointI p2, PointI q1, PointI q2);

// True when the rectangle (bounds inclusive) and the quadrilateral quad[0..3] overlap.
bool IntersectsQuad(const RectI& rect, const PointI quad[4]);

// The point `distance` away from (x1, y1), perpendicular to the direction toward (x2, y2); a
// positive distance lies on the upper side (screen) of that direction.
void OffsetPointPerpendicular(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t distance,
                              int32_t* out_x, int32_t* out_y);

// Offset of the corner between the segments prev->corner->next. Writes one point (a mitred or an
// inner corner) or two (a bevel, or the two inner ends when the offset edges do not meet) into
// out[0..1] and returns how many.
int OffsetCorner(PointI prev, PointI corner, PointI next, int32_t distance, PointI out[2]);

// Parallel offset of a polyline (or of a closed ring when its last point equals its first). Writes
// x, y pairs to `out`; when a bevel splits the result, `part_sizes` receives the size of every part,
// otherwise it stays empty. Returns the number of points written.
int32_t OffsetPolyline(const PointI* points, int32_t count, int32_t distance, std::vector<int32_t>& out,
                       std::vector<int32_t>& part_sizes);

// The point at half the polyline's length; (0, 0) for no points.
PointI PolylineMidpoint(const PointI* points, int32_t count);

// Label anchor of one ring: its centroid when that lies inside, otherwise a point on a scan line
// through its bounding box; `box` receives the ring's bounding rectangle.
PointI PolygonLabelPoint(const PointI* ring, int32_t count, RectI* box);

// Label anchor of a multi-ring area, by the scan line through the bounding box of its largest ring;
// `box` receives that bounding rectangle. (0, 0) and an all-zero box for missing input or any
// part size below 1, or part sizes that run past `total_points`.
PointI MultiPolygonLabelPoint(const PointI* points, int32_t total_points, const int32_t* part_sizes,
                              int32_t part_count, RectI* box);

// Appends the points of a circular arc (x, y pairs) around (cx, cy), the point at angle a being
// (cx + r cos a, cy + r sin a), so that angles grow clockwise on the screen: segment_count + 1
// angles from start_deg over sweep_deg (clamped to +-360), consecutive equal points dropped, at
// least two points.
void ArcPoints(int32_t cx, int32_t cy, double radius, double start_deg, double sweep_deg,
               int32_t segment_count, std::vector<int32_t>& out);

// Smallest rectangle holding every point; all zero for an empty vector or a count of zero or less.
RectI BoundingRect(const std::vector<PointI>& points);
RectI BoundingRect(const PointI* points, int32_t count);

// Projects p onto the line through a and b. `foot` gets the projection on the infinite line and
// `distance` |p - foot|, negated when p lies left of the directed line a -> b (y pointing up, as in
// world coordinates). Returns -1 when the foot lies before a (or a and b coincide within 1e-6 in
// both axes, when foot is a and the distance that to a), 1 when beyond b, 0 on the segment.
int32_t ProjectOnSegment(const PointD& p, const PointD& a, const PointD& b, double* distance, PointD* foot);

}  // namespace Vantir
