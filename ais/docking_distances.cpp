// Docking distances: shore segments near the ship, nearest shore points of the hull corners, and the
// shore ahead.
#include "ais/docking_distances.h"

#include <algorithm>
#include <cmath>

#include "ais/ship_record.h"
#include "ais/shoreline_cache.h"
#include "foundation/distance_text.h"
#include "foundation/planar_geometry.h"
#include "render/geometry/chart_projection.h"

namespace Vantir {

namespace {

constexpr double kTolerance = 1e-6;

double Hypot(PointD a, PointD b) { return std::hypot(a.x - b.x, a.y - b.y); }

// `i` is the index of x1, not the number of the segment: each segment takes four values, so the
// second one starts at 4.
PointD SegmentStart(const std::vector<int32_t>& s, size_t i) { return PointD{s[i] / 100.0, s[i + 1] / 100.0}; }
PointD SegmentEnd(const std::vector<int32_t>& s, size_t i) { return PointD{s[i + 2] / 100.0, s[i + 3] / 100.0}; }

// A map point `metres` along `bearing` from (lon, lat); none when the rhumb line cannot be computed.
std::optional<PointD> MapPointAlong(double lon, double lat, double bearing, double metres) {
  double lat2 = 0, lon2 = 0;
  if (!ChartEllipsoid().RhumbLineDirect(lat, lon, bearing, metres, &lat2, &lon2)) return std::nullopt;
  PointD p;
  ChartProjection().Forward(lon2, lat2, &p.x, &p.y);
  return p;
}

// The projection stretches distances, so both ends go back to degrees and the ellipsoid gives the
// ground metres. Inverse writes the longitude first, while RhumbLineInverse takes the latitude
// first. The bearing runs from a to b.
bool RhumbBetween(PointD a, PointD b, double* bearing, double* metres) {
  double lonA, latA, lonB, latB;
  ChartProjection().Inverse(a.x, a.y, &lonA, &latA);
  ChartProjection().Inverse(b.x, b.y, &lonB, &latB);
  return ChartEllipsoid().RhumbLineInverse(latA, lonA, latB, lonB, bearing, metres);
}

// Squared distance from p to the segment a-b, with the end points taken when p's foot lies at or
// beyond them.
double SquaredDistanceToSegment(PointD p, PointD a, PointD b) {
  auto squared = [](double x, double y) { return x * x + y * y; };
  const double dx = b.x - a.x, dy = b.y - a.y;
  // Two equal end points would make len2 zero and the division below meaningless.
  if (std::fabs(dx) <= kTolerance && std::fabs(dy) <= kTolerance) return squared(p.x - a.x, p.y - a.y);
  const double len2 = dx * dx + dy * dy;
  const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
  if (t < 0 || std::fabs(t) <= kTolerance) return squared(p.x - a.x, p.y - a.y);
  if (t > 1 || std::fabs(t - 1) <= kTolerance) return squared(p.x - b.x, p.y - b.y);
  // cross / sqrt(len2) is the perpendicular distance, so its square needs no root. For a (0, 0), b
  // (10, 0) and p (5, 3), t is 0.5, cross is -30 and the result is 900 / 100 = 9.
  const double cross = (p.x - a.x) * dy - (p.y - a.y) * dx;
  return cross * cross / len2;
}

// The point of the segment a-b nearest to p.
PointD ProjectOnSegment(PointD p, PointD a, PointD b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0) return a;
  const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
  if (t <= 0) return a;
  if (t >= 1) return b;
  return PointD{a.x + t * dx, a.y + t * dy};
}

// Map centimetres, saturated to int32.
PointI Centimetres(PointD p) { return PointI{RoundToInt32(p.x * 100.0), RoundToInt32(p.y * 100.0)}; }

// A collection reaches 3000 m from where it was made, so a ship up to 500 m away still has the
// cell's shore within about 2500 m of it. That is more than the nautical mile ShoreHitAhead looks
// along; changing either constant changes this margin.
bool KeepsCollection(const DockingState& state, const std::string& cell, double lon, double lat) {
  if (state.collected != 0 || cell != state.collectedCell) return false;
  if (!IsValidLonLat(state.collectedLon, state.collectedLat)) return false;
  double bearing = 0, metres = 0;
  if (!ChartEllipsoid().RhumbLineInverse(state.collectedLat, state.collectedLon, lat, lon, &bearing, &metres))
    return false;
  return metres <= kRecollectMetres;
}

void CollectNearSegments(DockingState& state, const ShorelineEntry& entry, double lat, double x, double y) {
  const Mercator& projection = ChartProjection();
  // Near latitude 60, k is about 0.5, so 3000 ground metres become a reach of about 6000 map
  // metres.
  const double k = projection.ParallelRadius(lat) / projection.semiMajorAxis;  // ground metres per map metre
  const double reach = kShoreSearchMetres / k;  // in map metres
  const PointD ship{x, y};
  const std::vector<int32_t>& pts = entry.points;
  size_t at = 0;
  for (int32_t size : entry.partSizes) {
    const size_t first = at;
    // Advanced before the checks, so that a part too short to hold a segment still leaves the next
    // one at its own start; a negative size counts as 0. Once a part runs past the points, it and
    // the parts after it are skipped.
    at += 2 * size_t(std::max(size, 0));
    if (size < 2 || at > pts.size()) continue;
    // Steps by one point, so neighbouring segments share an end and none joins two parts: three
    // points are six values and give i = 0 and 2.
    for (size_t i = first; i + 3 < at; i += 2) {
      const PointD a{pts[i] / 100.0, pts[i + 1] / 100.0};
      const PointD b{pts[i + 2] / 100.0, pts[i + 3] / 100.0};
      // Both ends beyond the reach on one side: the segment cannot come near.
      if ((a.x - x > reach && b.x - x > reach) || (x - a.x > reach && x - b.x > reach) ||
          (a.y - y > reach && b.y - y > reach) || (y - a.y > reach && y - b.y > reach)) {
        continue;
      }
      if (!(SquaredDistanceToSegment(ship, a, b) < reach * reach)) continue;
      state.segments.insert(state.segments.end(), pts.begin() + ptrdiff_t(i), pts.begin() + ptrdiff_t(i + 4));
    }
  }
}

// The nearest-point items of one corner pair: one when both corners look at the same stretch of shore,
// else one for each.
void AddCornerPair(DockingState& state, PointD a, PointD b, double beam) {
  const std::optional<ShorePoint> na = NearestShorePoint(state.segments, a);
  const std::optional<ShorePoint> nb = NearestShorePoint(state.segments, b);
  if (!na || !nb) return;
  double bearingA = 0, bearingB = 0, metres = 0;
  const bool bearings = RhumbBetween(a, na->point, &bearingA, &metres) && RhumbBetween(b, nb->point, &bearingB, &metres);
  // Turns the difference of the two shore bearings into an angle for the test below: 350 and 10
  // give -340, then 20; 10 and 350 give 340, then 20. Values from 90 up to 270 stay as they are,
  // since they fail the test anyway.
  double delta = std::fmod(bearingB - bearingA, 360.0);
  if (delta < 0) delta += 360;
  if (delta >= 270) delta = 360 - delta;
  const DistanceItem itemA{DistanceItem::kFromCorner, a, na->point, na->distance};
  const DistanceItem itemB{DistanceItem::kFromCorner, b, nb->point, nb->distance};
  // The beam and the gap between the shore points are both map metres, so they compare directly at
  // any latitude. The nearer corner then stands for both; at equal distances it is b.
  if (bearings && delta < 90 && beam > Hypot(na->point, nb->point)) {
    state.items.push_back(nb->distance > na->distance ? itemA : itemB);
    return;
  }
  state.items.push_back(itemA);
  state.items.push_back(itemB);
}

}  // namespace

void DockingState::ResetCollection() {
  segments.clear();
  collected = kNotCollected;
  collectedLon = kNoPosition;
  collectedLat = kNoPosition;
  collectedCell.clear();
}

// Steps from the reference point to the stern and the bow, then sideways from each. With length
// 100, trail 30, width 20 and left 8, the stern lies 30 m behind, the bow 70 m ahead, and the
// sides 8 m to port and 12 m to starboard. ComputeDockingDistances relies on the order of the
// corners.
std::array<PointD, 4> ComputeHullCorners(double lon, double lat, double length, double width, double left,
                                         double trail, double heading) {
  struct LonLat {
    double lon, lat;
  };
  auto step = [](LonLat from, double bearing, double metres) {
    LonLat to = from;
    if (metres > 0) ChartEllipsoid().RhumbLineDirect(from.lat, from.lon, bearing, metres, &to.lat, &to.lon);
    return to;
  };
  const LonLat reference{lon, lat};
  const LonLat stern = step(reference, heading - 180, trail);
  const LonLat bow = step(reference, heading, length - trail);
  const LonLat corners[4] = {step(stern, heading - 90, left), step(stern, heading + 90, width - left),
                             step(bow, heading + 90, width - left), step(bow, heading - 90, left)};
  std::array<PointD, 4> out;
  for (int i = 0; i < 4; ++i) {
    // Forward clamps the longitude to +-180 and the latitude to the projection's limit.
    ChartProjection().Forward(corners[i].lon, corners[i].lat, &out[i].x, &out[i].y);
  }
  return out;
}

void CollectShoreSegments(DockingState& state, ShorelineCache& cache, double lon, double lat, double x, double y) {
  if (!IsValidLonLat(lon, lat)) {
    state.ResetCollection();
    return;
  }
  const std::optional<CellEntry> cell = FindCellAt(cache.Catalog(), x, y);
  if (!cell) {
    state.ResetCollection();
    return;
  }
  if (KeepsCollection(state, cell->name, lon, lat)) return;
  // Cleared before the cache is asked, so that segments of the old place do not stay in use when
  // there is no entry.
  state.ResetCollection();
  // No entry yet: the ship layer builds it at its next frame, and the next paint tries again.
  const ShorelineEntry* entry = cache.Acquire(cell->name);
  if (!entry) return;
  // Set before the search, so a collection that finds no segment holds as well and open water is
  // not searched again at each call.
  state.collected = 0;
  state.collectedLon = lon;
  state.collectedLat = lat;
  state.collectedCell = cell->name;
  CollectNearSegments(state, *entry, lat, x, y);
  // The segments are copies, so the state does not refer to the entry after this. A return added
  // between Acquire and this line would skip the release.
  cache.Release(entry);
}

// Compares on the map and turns only the winner into ground metres. Of equally near segments the
// first one stays.
std::optional<ShorePoint> NearestShorePoint(const std::vector<int32_t>& segments, PointD p) {
  std::optional<PointD> best;
  double bestMap = 0;
  for (size_t i = 0; i + 3 < segments.size(); i += 4) {
    const PointD q = ProjectOnSegment(p, SegmentStart(segments, i), SegmentEnd(segments, i));
    const double d = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);  // squared: the same order
    if (best && !(d < bestMap)) continue;
    best = q;
    bestMap = d;
  }
  if (!best) return std::nullopt;
  double bearing = 0, metres = 0;
  if (!RhumbBetween(p, *best, &bearing, &metres)) return std::nullopt;
  return ShorePoint{*best, metres};
}

// A rhumb line is straight on a Mercator map, so its two ends are enough to test it against each
// segment.
std::optional<ShorePoint> ShoreHitAhead(const std::vector<int32_t>& segments, PointD p, double bearing) {
  double lon, lat;
  ChartProjection().Inverse(p.x, p.y, &lon, &lat);
  const std::optional<PointD> end = MapPointAlong(lon, lat, bearing, kMetresPerNauticalMile);
  if (!end) return std::nullopt;
  const PointI pc = Centimetres(p), ec = Centimetres(*end);
  std::optional<PointD> best;
  double bestMap = 0;
  for (size_t i = 0; i + 3 < segments.size(); i += 4) {
    const PointI s1{segments[i], segments[i + 1]}, s2{segments[i + 2], segments[i + 3]};
    if (SegmentIntersection(pc, ec, s1, s2) != 1) continue;  // collinear overlaps do not count
    // Widened to double before subtracting, because the difference of two int32 values can
    // overflow int32.
    const double ax = double(ec.x) - pc.x, ay = double(ec.y) - pc.y;
    const double bx = double(s2.x) - s1.x, by = double(s2.y) - s1.y;
    const double det = ax * by - ay * bx;
    if (std::fabs(det) <= kTolerance) continue;
    // The fraction of the course line at which the segment crosses it. For a line from (0, 0) to
    // (1000, 0) and a segment from (400, -100) to (400, 100), det is 200000 and t is 80000 /
    // 200000 = 0.4, a hit 4 map metres ahead.
    const double t = ((double(s1.x) - pc.x) * by - (double(s1.y) - pc.y) * bx) / det;
    const PointD hit{(pc.x + t * ax) / 100.0, (pc.y + t * ay) / 100.0};
    const double d = Hypot(p, hit);
    if (best && !(d < bestMap)) continue;
    best = hit;
    bestMap = d;
  }
  if (!best) return std::nullopt;
  double hitBearing = 0, metres = 0;
  if (!RhumbBetween(p, *best, &hitBearing, &metres)) return std::nullopt;
  return ShorePoint{*best, metres};
}

// Needs the corners, segments, speed and course set beforehand. The items are cleared first, so
// old distances do not outlive an empty collection.
void ComputeDockingDistances(DockingState& state) {
  state.items.clear();
  if (state.segments.empty()) return;
  const std::array<PointD, 4>& c = state.corners;
  const double beam = Hypot(c[0], c[1]);
  AddCornerPair(state, c[0], c[1], beam);  // stern
  AddCornerPair(state, c[2], c[3], beam);  // bow
  if (state.sog == 0) return;
  const PointD bowMiddle{(c[2].x + c[3].x) / 2, (c[2].y + c[3].y) / 2};
  const std::optional<ShorePoint> ahead = ShoreHitAhead(state.segments, bowMiddle, state.cog);
  if (ahead) state.items.insert(state.items.begin(), DistanceItem{DistanceItem::kAhead, bowMiddle, ahead->point, ahead->distance});
}

}  // namespace Vantir
