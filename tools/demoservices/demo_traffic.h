// Simulated ship traffic of the demo harbour: a few hundred ships (or as many as asked for) that run
// the fairway in and out, circle the island, cross the sea lanes, fish to the south-west, lie at anchor
// in the anchorage and alongside the piers. Deterministic for a seed and a ship count; positions
// advance with Step. The model moves in whole steps of kStepSeconds, so where a ship stands depends
// only on the seed and the clock, not on how the clock was advanced: the history service runs the
// same steps again to answer for any past second. Used by the demo services process, which serves the
// traffic over the AIS server protocol.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chartdata/mercator.h"

namespace Vantir::Demo {

// Where the demo harbour lies: its island's centre, in degrees.
inline constexpr double kHarbourLon = 124.5;
inline constexpr double kHarbourLat = 29.0;

enum class Behaviour { kRoute, kAnchored, kMoored, kFishing };

struct DemoShip {
  // Identity and static data, in the units of the AIS server records.
  int32_t mmsi = 0;
  std::string name, callSign, destination;
  std::string chineseName;  // the name as Chinese documents write it (the pilot plans)
  uint8_t shipType = 0;
  bool classB = false;
  uint16_t length = 0, width = 0, left = 0, trail = 0;  // decimetres
  uint16_t draught = 0;                                   // millimetres
  int32_t imo = 0;
  uint8_t naviStat = 15;

  // Motion in the chart's local plane: Mercator metres east and north of the island's centre.
  Behaviour behaviour = Behaviour::kRoute;
  int route = 0;             // index into the routes (kRoute)
  double along = 0;          // distance travelled along the route, Mercator metres
  double x = 0, y = 0;       // position
  double course = 0;         // degrees, clockwise from north
  double heading = 0;        // degrees
  double speedKnots = 0;     // through the water
  double rateOfTurn = 0;     // degrees per minute, positive to starboard
  double anchorX = 0, anchorY = 0;  // anchor or berth (kAnchored, kMoored) or fishing ground centre
  double phase = 0;          // per-ship phase of swinging at anchor and of fishing turns
  double lateral = 0;        // metres to starboard of its route's line (kRoute, crowded routes)
};

// What a step changes of a ship; the rest of DemoShip stays as the ship was made.
struct ShipMotion {
  double along = 0, x = 0, y = 0, course = 0, heading = 0, speedKnots = 0, rateOfTurn = 0;
};
ShipMotion MotionOf(const DemoShip& ship);
void SetMotion(DemoShip& ship, const ShipMotion& motion);

// One closed polyline that ships follow, in local Mercator metres.
struct DemoRoute {
  std::vector<double> xs, ys;
  std::vector<double> cumulative;  // length up to each vertex; the last entry is the closed length
  double Length() const { return cumulative.empty() ? 0 : cumulative.back(); }
  // Point and direction (degrees from north) at distance `s` along the closed polyline.
  void At(double s, double* x, double* y, double* bearing) const;
};

// What a ship reports of its motion, in the units of the AIS server records: position in millionths
// of a degree, speed over ground in millimetres per second, course and heading in hundredths of a
// degree, rate of turn in degrees per minute within the AIS range.
struct ReportedMotion {
  int32_t lon = 0, lat = 0;
  uint16_t sog = 0, cog = 0, hdg = 0;
  int16_t rot = 0;
};

// The ships of the demo world unless asked for another number.
inline constexpr int kDefaultShipCount = 276;
// The most ships the demo world simulates (MMSIs stay unique far beyond).
inline constexpr int kMaxShipCount = 100000;

// How many ships each part of the traffic model takes.
struct DemoFleet {
  int routes[6] = {};  // fairway, inner ring, outer ring and the three sea lanes
  int anchored = 0, moored = 0, fishing = 0;
  int Total() const;
};
// The fleet of `total` ships (1..kMaxShipCount): the default fleet for kDefaultShipCount; below
// it every part in proportion; above it the anchorage and the berths keep theirs (they hold no
// more) and the routes and the fishing ground share the rest in proportion.
DemoFleet FleetOf(int total);

class DemoTraffic {
 public:
  // Seconds of one whole step of the model.
  static constexpr int kStepSeconds = 10;

  // `shipCount` is clamped into 1..kMaxShipCount.
  explicit DemoTraffic(uint32_t seed, int shipCount = kDefaultShipCount);

  // Advances the clock by `seconds`: the model takes the whole steps that the new clock has
  // passed, and the ships stand where a part step from the last whole one takes them.
  void Step(double seconds);
  // Moves one ship (any copy of one of these ships) by `seconds` to the model clock `clockAfter`:
  // one step of the model.
  void Advance(DemoShip& ship, double seconds, double clockAfter) const;

  const std::vector<DemoShip>& Ships() const { return ships_; }
  // The ships at the last whole step, and the clock of that step (a multiple of kStepSeconds).
  const std::vector<DemoShip>& StepShips() const { return stepShips_; }
  double StepClock() const { return stepClock_; }
  const std::vector<DemoRoute>& Routes() const { return routes_; }
  // Position in millionths of a degree.
  void LonLat(const DemoShip& ship, int32_t* lon, int32_t* lat) const;
  ReportedMotion Reported(const DemoShip& ship) const;
  // A point of the local plane in degrees.
  void PlaneToDegrees(double x, double y, double* lon, double* lat) const;
  void DegreesToPlane(double lon, double lat, double* x, double* y) const;
  // Seconds simulated since construction.
  double Clock() const { return clock_; }
  // Speed over ground in millimetres per second, course and heading in hundredths of a degree.
  static uint16_t SpeedMmPerSecond(const DemoShip& ship);

 private:
  // `lateral`: ships spread up to that many metres to either side of the route's line.
  void AddRouteShips(int route, int count, double minKnots, double maxKnots, double lateral, uint32_t& rng);
  void AddAnchored(int count, uint32_t& rng);
  void AddMoored(int count, uint32_t& rng);
  void AddFishing(int count, uint32_t& rng);
  void Identify(DemoShip& ship, uint32_t& rng);
  // The first whole step: every ship placed at clock 0.
  void Settle();
  void StepRoute(DemoShip& ship, double seconds, double clock) const;
  void StepAnchored(DemoShip& ship, double seconds, double clock) const;
  void StepFishing(DemoShip& ship, double seconds, double clock) const;

  Mercator mercator_;
  double originX_ = 0, originY_ = 0;
  double metresToPlane_ = 1;  // Mercator metres per metre on the ground at the harbour's latitude
  double clock_ = 0;          // seconds simulated
  double stepClock_ = 0;      // clock of the last whole step
  std::vector<DemoRoute> routes_;
  std::vector<DemoShip> ships_;      // as they stand at clock_
  std::vector<DemoShip> stepShips_;  // as they stood at stepClock_
};

// Distance from the island's centre below which the water is too shallow for any simulated ship,
// outside the harbour entrance (local Mercator metres, generous against the coastline's wobble).
inline constexpr double kIslandKeepOut = 1500;
// True when a point lies on land or in the island's shallows, outside the fairway and the harbour.
bool InIslandShallows(double x, double y);

}  // namespace Vantir::Demo
