// Distances from ships to warning marks.
#include "marks/warning_marks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "ais/own_ship.h"
#include "ais/ship_store.h"
#include "chartdata/mercator.h"
#include "foundation/ellipsoid.h"
#include "foundation/planar_geometry.h"
#include "marks/user_mark.h"

namespace Vantir {
namespace {

// Holds references to the projection and ellipsoid, so it must not outlive them; DistanceToMark
// builds one on its stack for each call.
struct Geo {
  const Mercator& projection;
  const Ellipsoid& ellipsoid;
  double lon, lat;

  // Rhumb-line metres from the ship to the map point (metres); false when not computable.
  bool To(const PointD& map, double* metres) const {
    double plon = 0, plat = 0, bearing = 0;
    projection.Inverse(map.x, map.y, &plon, &plat);
    // Mind the argument order: Inverse delivers longitude before latitude, while RhumbLineInverse
    // takes latitude before longitude for both points.
    return ellipsoid.RhumbLineInverse(lat, lon, plat, plon, &bearing, metres);
  }
};

PointD Metres(const PointI& cm) { return PointFromCentimetres(cm.x, cm.y); }

// The nearest point of the segment a-b to p: the foot of the perpendicular when it falls on the
// segment, else the nearer end.
PointD NearestOnSegment(const PointD& p, const PointD& a, const PointD& b) {
  double d = 0;
  PointD foot;
  const int32_t where = ProjectOnSegment(p, a, b, &d, &foot);
  // Zero means that the foot lies on the segment. Otherwise the nearer end is chosen on the flat
  // map, and a tie goes to a.
  if (where == 0) return foot;
  const double da = std::hypot(p.x - a.x, p.y - a.y), db = std::hypot(p.x - b.x, p.y - b.y);
  return da <= db ? a : b;
}

// The nearest point is picked on the projected map, and only the way to it is measured as a rhumb
// line. Needs at least one vertex: for an empty open line, size() - 1 would wrap to a huge count.
bool DistanceToSegments(const UserMark& mark, const Geo& geo, const PointD& ship, bool closed, double* metres) {
  const std::vector<PointI>& v = mark.vertices;
  if (v.size() == 1) return geo.To(Metres(v[0]), metres);
  double best = std::numeric_limits<double>::max();
  // The modulo below joins the last vertex to the first: 4 vertices give segments 0-1, 1-2, 2-3
  // and 3-0 when closed, and the first three when open.
  const size_t segments = closed ? v.size() : v.size() - 1;
  for (size_t i = 0; i < segments; ++i) {
    const PointD near = NearestOnSegment(ship, Metres(v[i]), Metres(v[(i + 1) % v.size()]));
    double d = 0;
    if (geo.To(near, &d)) best = std::min(best, d);
  }
  // An untouched start value means that no segment gave a computable distance; single failures are
  // merely skipped.
  if (best == std::numeric_limits<double>::max()) return false;
  *metres = best;
  return true;
}

ShipFix FixOf(int32_t lonE6, int32_t latE6) {
  ShipFix fix;
  // One missing coordinate is enough to return the fix as constructed, without setting valid.
  // Otherwise millionths become degrees: 12345678 is 12.345678.
  if (lonE6 == kNoPositionE6 || latE6 == kNoPositionE6) return fix;
  fix.valid = true;
  fix.lon = lonE6 / 1e6;
  fix.lat = latE6 / 1e6;
  return fix;
}

bool Near(const UserMark& mark, const ShipFix& ship, const Mercator& projection, const Ellipsoid& ellipsoid) {
  double d = 0;
  // The comparison is strict: with a warning distance of 500, a ship at exactly 500 m is not near.
  // A distance that cannot be computed counts as not near too.
  return ship.valid && DistanceToMark(mark, ship.lon, ship.lat, projection, ellipsoid, &d) && d < mark.toDistance;
}

}  // namespace

bool DistanceToMark(const UserMark& mark, double lon, double lat, const Mercator& projection,
                    const Ellipsoid& ellipsoid, double* metres) {
  if (mark.vertices.empty()) return false;
  const Geo geo{projection, ellipsoid, lon, lat};
  PointD ship;
  projection.Forward(lon, lat, &ship.x, &ship.y);
  switch (mark.kind) {
    case kMarkPoint: return geo.To(Metres(mark.vertices[0]), metres);
    case kMarkLine: return DistanceToSegments(mark, geo, ship, false, metres);
    case kMarkArea:
      // The ship's map position is in metres and the vertices in centimetres, hence the factor
      // 100. A ship inside has distance 0; an area with fewer than 3 vertices has no inside and is
      // measured by its edges.
      if (mark.vertices.size() >= 3 &&
          PointInPolygon(ship.x * 100, ship.y * 100, mark.vertices.data(), static_cast<int32_t>(mark.vertices.size()))) {
        *metres = 0;
        return true;
      }
      return DistanceToSegments(mark, geo, ship, true, metres);
    case kMarkCircle: {
      double centre = 0;
      // The radius is in centimetres: with 50000, a ship 800 m from the centre is 300 m from the
      // rim. Inside the circle the difference is negative and is raised to 0.
      if (mark.radius <= 0 || !geo.To(Metres(mark.vertices[0]), &centre)) return false;
      *metres = std::max(0.0, centre - mark.radius / 100);
      return true;
    }
    default: return false;
  }
}

WarningState MarkWarningState(const UserMark& mark, const ShipFix& selected, const ShipFix& own,
                              const Mercator& projection, const Ellipsoid& ellipsoid) {
  // Free marks leave before any distance is computed, which spares the projection work for them in
  // every frame.
  if (mark.markType == kMarkTypeFree) return kNotNear;
  const bool nearSelected = Near(mark, selected, projection, ellipsoid);
  const bool nearOwn = Near(mark, own, projection, ellipsoid);
  if (nearSelected && nearOwn) return kNearBothShips;
  if (nearSelected) return kNearSelectedShip;
  return nearOwn ? kNearOwnShip : kNotNear;
}

void CurrentShipFixes(ShipFix* selected, ShipFix* own) {
  *selected = ShipFix();
  {
    ShipStore& store = ShipStore::Instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    const int32_t mmsi = store.Focused();
    if (mmsi != int32_t(kNoMmsi)) {
      // The position table is consulted only when there is no ship record. A record without
      // coordinates does not fall back to it.
      if (const ShipRecord* ship = store.FindShip(static_cast<uint32_t>(mmsi))) {
        *selected = FixOf(ship->lon, ship->lat);
      } else if (const ShipPosition* position = store.FindPosition(mmsi)) {
        *selected = FixOf(position->lon, position->lat);
      }
    }
  }
  // The block above has ended, so the ship store's mutex is released before this one is taken; the
  // two are not held together here.
  OwnShip& ownShip = OwnShip::Instance();
  std::lock_guard<std::mutex> lock(ownShip.mutex);
  *own = FixOf(ownShip.record.lon, ownShip.record.lat);
}

}  // namespace Vantir
