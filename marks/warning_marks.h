// Warning plots near ships: a warning mark (markType not 0) is shown conspicuously while the
// selected ship or the own ship is within its warning distance (toDistance metres). Distances are
// rhumb-line metres on the chart's ellipsoid: to the vertex of a point, to the rim of a circle, and
// to the nearest point of a line's segments or an area's edges (0 inside an area or a circle).
//
// Each warning mark is judged on its own: every mark within its distance of a ship is flagged,
// however many others are nearer. Free marks are never flagged. Any thread; the caller keeps the
// store from changing while it reads (the render thread draws while the store is unchanged).
#pragma once

#include <cstdint>
#include <vector>

namespace Vantir {

struct Ellipsoid;
class UserMark;
class UserMarkStore;
struct Mercator;

// A ship position in degrees; not valid when the ship is not known or has no position.
struct ShipFix {
  bool valid = false;
  double lon = 0;
  double lat = 0;
};

// What a warning mark is near.
enum WarningState : uint8_t {
  kNearOwnShip = 0,
  kNearSelectedShip = 1,
  kNearBothShips = 2,
  kNotNear = 255,
};

// The rhumb-line distance in metres from (lon, lat) to the mark; false for a mark without vertices
// (or a circle without radius), or when the distance cannot be computed.
bool DistanceToMark(const UserMark& mark, double lon, double lat, const Mercator& projection,
                    const Ellipsoid& ellipsoid, double* metres);
// The state of one mark for the two ships.
WarningState MarkWarningState(const UserMark& mark, const ShipFix& selected, const ShipFix& own,
                              const Mercator& projection, const Ellipsoid& ellipsoid);
// The selected ship's and the own ship's positions now (each takes its store's lock briefly).
void CurrentShipFixes(ShipFix* selected, ShipFix* own);

}  // namespace Vantir
