// The docking distances of the own ship: from the corners of its hull to the nearest shore edge, and
// ahead along its course to the first shore edge within a nautical mile. Geometry only; the own-ship
// layer draws the result. Map metres unless said otherwise; used on the user-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/value_types.h"

namespace Vantir {

class ShorelineCache;

struct DistanceItem {
  static constexpr uint8_t kFromCorner = 0;
  static constexpr uint8_t kAhead = 1;
  uint8_t kind = kFromCorner;
  PointD from, to;  // `to` lies on a shore edge
  double distance = 0;  // rhumb-line metres
};

// What the docking distances keep between two paints: the shore segments near the ship (collected
// again once the ship has moved more than 500 m or changed cell), the ship's motion and hull, and the
// distances of the last paint.
struct DockingState {
  static constexpr int32_t kNotCollected = 0x7FFFFFFF;
  static constexpr double kNoPosition = 1.7e308;

  uint16_t sog = 0;  // mm/s, 0 when not available
  double cog = 0;  // degrees, 0 when not available
  std::array<PointD, 4> corners{};  // stern-port, stern-starboard, bow-starboard, bow-port
  std::vector<DistanceItem> items;
  std::vector<int32_t> segments;  // x1, y1, x2, y2 per segment, map centimetres
  int32_t collected = kNotCollected;  // 0 while `segments` holds a collection
  double collectedLon = kNoPosition, collectedLat = kNoPosition;
  std::string collectedCell;  // empty: none

  void ResetCollection();
};

// Shore segments are taken when they come within this many ground metres of the ship.
constexpr double kShoreSearchMetres = 3000;
// The collection is kept while the ship stays in its cell and within this many metres of it.
constexpr double kRecollectMetres = 500;

// The hull rectangle of a ship at (lon, lat) degrees whose reference point lies `left` metres from
// its port side and `trail` metres from its stern, heading `heading` degrees; map metres. A step whose
// distance is not positive, or cannot be computed, leaves the point where it is.
std::array<PointD, 4> ComputeHullCorners(double lon, double lat, double length, double width, double left,
                                         double trail, double heading);

// Collects the segments of the cached shoreline of the cell under (x, y) that come within 3 km of the
// ship at (lon, lat), unless the last collection still holds.
void CollectShoreSegments(DockingState& state, ShorelineCache& cache, double lon, double lat, double x, double y);

struct ShorePoint {
  PointD point;  // map metres
  double distance = 0;  // rhumb-line metres
};
// The point of the collected segments nearest to `p`; none without segments.
std::optional<ShorePoint> NearestShorePoint(const std::vector<int32_t>& segments, PointD p);
// The first crossing of a collected segment by the rhumb line of one nautical mile from `p` along
// `bearing` degrees; none when nothing is crossed.
std::optional<ShorePoint> ShoreHitAhead(const std::vector<int32_t>& segments, PointD p, double bearing);

// Rebuilds `state.items` from the corners, the motion and the collected segments.
void ComputeDockingDistances(DockingState& state);

}  // namespace Vantir
