// Simulated ship traffic of the demo harbour (see demo_traffic.h).
#include "tools/demoservices/demo_traffic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>

namespace Vantir::Demo {

namespace {

constexpr double kKnot = 1852.0 / 3600.0;  // metres per second

// A small deterministic generator (xorshift32); never 0 for a non-zero seed.
uint32_t Next(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}
// The range is divided into a million steps, with `lo` possible and `hi` not reached. Each call
// advances the shared state once, so adding or moving a call changes everything drawn after it.
double Uniform(uint32_t& state, double lo, double hi) { return lo + (hi - lo) * (Next(state) % 1000000) / 1e6; }
int Pick(uint32_t& state, int n) { return int(Next(state) % uint32_t(n)); }

double Wrap360(double degrees) {
  // fmod keeps the sign of its input, so -30 stays -30 and becomes 330 below.
  double d = std::fmod(degrees, 360.0);
  return d < 0 ? d + 360.0 : d;
}
// Signed smallest turn from `from` to `to`, in degrees (-180, 180].
double TurnBetween(double from, double to) {
  // From 350 to 10 the wrapped difference is 20; from 10 to 350 it is 340, which becomes -20, a
  // turn to the left.
  double d = Wrap360(to - from);
  return d > 180 ? d - 360 : d;
}
// The arguments of atan2 are swapped on purpose: the angle then runs clockwise from north, so dx =
// 1, dy = 0 gives 90.
double BearingOf(double dx, double dy) { return Wrap360(std::atan2(dx, dy) * 180 / std::numbers::pi); }

// Builds a closed loop, the last point joined to the first. `cumulative` holds the distance to
// each point plus one extra entry, the full length, so that every segment has an end value in At.
DemoRoute MakeRoute(std::vector<std::pair<double, double>> points) {
  DemoRoute r;
  double total = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    r.xs.push_back(points[i].first);
    r.ys.push_back(points[i].second);
    r.cumulative.push_back(total);
    const auto& next = points[(i + 1) % points.size()];
    total += std::hypot(next.first - points[i].first, next.second - points[i].second);
  }
  r.cumulative.push_back(total);
  return r;
}

// The ships follow the chords between the points, so the loop is slightly shorter than the circle.
DemoRoute Ring(double radius, int points, bool clockwise) {
  std::vector<std::pair<double, double>> pts;
  for (int k = 0; k < points; ++k) {
    const double t = 2 * std::numbers::pi * k / points * (clockwise ? -1 : 1);
    pts.push_back({radius * std::cos(t), radius * std::sin(t)});
  }
  return MakeRoute(pts);
}

// A two-way lane: out along one line, back along a parallel line `separation` to its right.
DemoRoute Lane(double x0, double y0, double x1, double y1, double separation) {
  // The two ends must differ, as their distance is a divisor. For a lane running north, (0, 0) to
  // (0, 10), the offset is (separation, 0), which is east and so to its right.
  const double len = std::hypot(x1 - x0, y1 - y0);
  const double rx = (y1 - y0) / len * separation, ry = -(x1 - x0) / len * separation;
  return MakeRoute({{x0, y0}, {x1, y1}, {x1 + rx, y1 + ry}, {x0 + rx, y0 + ry}});
}

// The words of the ships' names, in English (as AIS carries them) and in Chinese (as the pilot plans
// write them), one pair per word.
struct NameWord {
  const char* english;
  const char* chinese;
};
constexpr NameWord kFirst[] = {{"HAI", "海"},       {"DONG", "东"},     {"XIN", "新"},    {"ZHOU", "舟"},
                               {"MIN", "闽"},       {"HUA", "华"},      {"PACIFIC", "太平洋"}, {"OCEAN", "远洋"},
                               {"GOLDEN", "金"},    {"EAST", "东方"},   {"NORTH", "北方"}, {"BRIGHT", "明"},
                               {"JADE", "翠"},      {"PEARL", "明珠"}};
constexpr NameWord kSecond[] = {{"STAR", "星"},  {"WAY", "通"},     {"FORTUNE", "福"}, {"GLORY", "荣"},
                                {"SPIRIT", "志"}, {"RUN", "顺"},     {"HARMONY", "和"}, {"BRIDGE", "桥"},
                                {"PIONEER", "先锋"}};
// 413 stands here twice and is therefore picked twice as often as each of the others.
const int32_t kMids[] = {412, 413, 413, 414, 477, 563, 636, 538, 353, 440};

}  // namespace

// The harbour and the fairway are cut out of the disc round the origin, so a point in either is
// never in the shallows however near the island it lies.
bool InIslandShallows(double x, double y) {
  const bool harbour = x > 850 && x < 1350 && std::fabs(y) < 170;  // between the piers
  const bool fairway = x >= 1350 && std::fabs(y) < 150;
  return !harbour && !fairway && std::hypot(x, y) < kIslandKeepOut;
}

void DemoRoute::At(double s, double* x, double* y, double* bearing) const {
  const double total = Length();
  // The distance along a route may grow without limit or be negative; it is brought into one lap
  // here.
  s = std::fmod(s, total);
  if (s < 0) s += total;
  const size_t n = xs.size();
  // The first entry greater than `s` ends the segment, so the one before it starts it. With
  // entries 0, 100, 250 and s = 120, the search gives index 2 and the segment is 1.
  size_t i = size_t(std::upper_bound(cumulative.begin(), cumulative.end(), s) - cumulative.begin());
  i = i == 0 ? 0 : i - 1;
  // A tiny negative `s` plus the length can round to the length itself, which would point past the
  // last segment.
  if (i >= n) i = n - 1;
  const size_t j = (i + 1) % n;
  const double seg = cumulative[i + 1] - cumulative[i];
  // Two equal points make a segment of no length, and the test avoids dividing by it.
  const double t = seg > 0 ? (s - cumulative[i]) / seg : 0;
  *x = xs[i] + (xs[j] - xs[i]) * t;
  *y = ys[i] + (ys[j] - ys[i]) * t;
  *bearing = BearingOf(xs[j] - xs[i], ys[j] - ys[i]);
}

namespace {

// The routes add up to 210 ships and the whole fleet to 276, the size at which FleetOf changes its
// way of sharing.
constexpr DemoFleet kDefaultFleet{{30, 40, 40, 35, 35, 30}, 20, 6, 40};

// Shares `total` out in proportion to `weights` by largest remainders: exact for the weights' own
// total.
std::vector<int> Apportion(int total, const std::vector<int>& weights) {
  // Each share is first rounded down, then the ships left over go to the largest remainders. A
  // total of 10 over weights 1, 1, 1 gives 3 each with one left, and the stable sort hands it to
  // the first: 4, 3, 3. The weights must not sum to zero.
  int sum = 0;
  for (int w : weights) sum += w;
  std::vector<int> shares(weights.size());
  std::vector<std::pair<int64_t, size_t>> remainders;
  int given = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    const int64_t exact = int64_t(total) * weights[i];
    shares[i] = int(exact / sum);
    given += shares[i];
    remainders.push_back({exact % sum, i});
  }
  std::stable_sort(remainders.begin(), remainders.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t k = 0; given < total; ++k, ++given) ++shares[remainders[k % remainders.size()].second];
  return shares;
}

}  // namespace

int DemoFleet::Total() const {
  int total = anchored + moored + fishing;
  for (int r : routes) total += r;
  return total;
}

DemoFleet FleetOf(int total) {
  total = std::clamp(total, 1, kMaxShipCount);
  const DemoFleet& d = kDefaultFleet;
  DemoFleet fleet;
  // Up to the default size all nine groups shrink together. A single ship goes to route 1, the
  // first group with the largest weight, 40.
  if (total <= d.Total()) {
    const std::vector<int> shares = Apportion(total, {d.routes[0], d.routes[1], d.routes[2], d.routes[3], d.routes[4],
                                                      d.routes[5], d.anchored, d.moored, d.fishing});
    for (int r = 0; r < 6; ++r) fleet.routes[r] = shares[size_t(r)];
    fleet.anchored = shares[6];
    fleet.moored = shares[7];
    fleet.fishing = shares[8];
    return fleet;
  }
  // Above the default size the anchorage and the berths keep their numbers, and only the routes
  // and the fishing ground grow. Their weights sum to 250, so 500 ships to share would double each
  // of them.
  fleet.anchored = d.anchored;
  fleet.moored = d.moored;
  const std::vector<int> shares = Apportion(total - d.anchored - d.moored, {d.routes[0], d.routes[1], d.routes[2],
                                                                            d.routes[3], d.routes[4], d.routes[5],
                                                                            d.fishing});
  for (int r = 0; r < 6; ++r) fleet.routes[r] = shares[size_t(r)];
  fleet.fishing = shares[6];
  return fleet;
}

DemoTraffic::DemoTraffic(uint32_t seed, int shipCount) {
  mercator_.Forward(kHarbourLon, kHarbourLat, &originX_, &originY_);
  // Mercator stretches distances with latitude, so a point 0.01 degree further north is projected
  // to measure how many plane units one metre on the ground takes at the harbour.
  double north = 0, unused = 0;
  mercator_.Forward(kHarbourLon, kHarbourLat + 0.01, &unused, &north);
  // A hundredth of a degree of latitude is about 1108.6 m on the ground here.
  metresToPlane_ = (north - originY_) / 1108.6;

  // The order of the routes is fixed: their index selects the entries of fleet.routes, `lateral`
  // and `knots` below, and StepRoute slows the ships of route 0. This one comes in along y = 70,
  // turns at x = 1420 and leaves along y = -70, so ships keep to the right.
  routes_.push_back(MakeRoute({{15000, 70}, {1500, 70}, {1420, 0}, {1500, -70}, {15000, -70}, {15300, 0}}));
  routes_.push_back(Ring(6500, 72, false));
  routes_.push_back(Ring(8000, 90, true));
  routes_.push_back(Lane(-16000, 38000, -16000, -38000, 800));
  routes_.push_back(Lane(38000, 21000, -38000, 21000, 800));
  routes_.push_back(Lane(34000, -26000, -4000, 16000, 800));

  // Routes with more ships than the default fleet's spread them across the lane (the fairway stays
  // within its buoys), so that a crowded route is traffic rather than one line of hulls.
  const DemoFleet fleet = FleetOf(shipCount);
  const bool crowded = fleet.Total() > kDefaultFleet.Total();
  const double lateral[6] = {50, 300, 300, 350, 350, 350};
  const double knots[6][2] = {{8, 14}, {6, 12}, {7, 13}, {10, 18}, {10, 18}, {9, 16}};
  // Xorshift never leaves a state of 0, so a zero seed is replaced.
  uint32_t rng = seed ? seed : 0x2545F491u;
  // All groups draw from one generator, and Identify numbers ships by their place in the list.
  // Changing the order of these four calls gives other ships for the same seed.
  for (int r = 0; r < 6; ++r) AddRouteShips(r, fleet.routes[r], knots[r][0], knots[r][1], crowded ? lateral[r] : 0, rng);
  AddAnchored(fleet.anchored, rng);
  AddMoored(fleet.moored, rng);
  AddFishing(fleet.fishing, rng);
  Settle();
}

// Called after the behaviour is set and before the ship is added to ships_, since the current size
// of the list serves as its index.
void DemoTraffic::Identify(DemoShip& ship, uint32_t& rng) {
  const int index = int(ships_.size());
  const int32_t mid = ship.behaviour == Behaviour::kFishing ? 412 : kMids[Pick(rng, 10)];
  // 7919 shares no factor with 900000, so the last six digits differ from ship to ship. Index 1
  // with 413 gives 413107919.
  ship.mmsi = mid * 1000000 + 100000 + (index * 7919) % 900000;
  char text[32];
  if (ship.behaviour == Behaviour::kFishing) {
    const int number = 10000 + (index * 313) % 90000;
    std::snprintf(text, sizeof text, "ZHE YU %05d", number);
    ship.name = text;
    ship.chineseName = "浙渔" + std::to_string(number);
    ship.shipType = 30;
    ship.classB = Pick(rng, 4) != 0;
    ship.length = uint16_t(Uniform(rng, 180, 420));
    ship.width = uint16_t(ship.length / 4.5);
  } else {
    // One pick after the other: the order of evaluation of a call's arguments is the compiler's choice.
    const NameWord& first = kFirst[Pick(rng, int(std::size(kFirst)))];
    const NameWord& second = kSecond[Pick(rng, int(std::size(kSecond)))];
    const int number = 1 + Pick(rng, 99);
    std::snprintf(text, sizeof text, "%s %s %d", first.english, second.english, number);
    ship.name = text;
    ship.chineseName = std::string(first.chinese) + second.chinese + std::to_string(number);
    // Repeated types are drawn more often: 70 comes up three times in fourteen.
    static const uint8_t kTypes[] = {70, 70, 70, 71, 79, 80, 80, 84, 60, 52, 50, 40, 33, 37};
    ship.shipType = kTypes[Pick(rng, 14)];
    double metres = 0;
    switch (ship.shipType) {
      case 52: metres = Uniform(rng, 28, 40); break;
      case 50: metres = Uniform(rng, 15, 22); break;
      case 37: metres = Uniform(rng, 9, 16); ship.classB = true; break;
      case 40: metres = Uniform(rng, 30, 50); break;
      case 60: metres = Uniform(rng, 80, 180); break;
      default: metres = Uniform(rng, 90, 300); break;
    }
    // Sizes are stored in decimetres: a 100 m ship has length 1000 and width 1000 / 6.5, cut to
    // 153.
    ship.length = uint16_t(metres * 10);
    ship.width = uint16_t(metres * 10 / (metres > 60 ? 6.5 : 3.5));
    // Class B ships and those of 60 m or less get no number here.
    if (!ship.classB && metres > 60) ship.imo = 9100000 + (index * 4093) % 800000;
    ship.draught = uint16_t(std::min(15000.0, metres * 45));
    ship.destination = ship.behaviour == Behaviour::kMoored ? "DEMO HARBOUR" : (Pick(rng, 2) ? "DEMO HARBOUR" : "OPEN SEA");
  }
  ship.left = uint16_t(ship.width / 2);
  ship.trail = uint16_t(ship.length / 4);
  std::snprintf(text, sizeof text, "%s%04d", mid >= 412 && mid <= 414 ? "BD" : "V7", (index * 97) % 10000);
  // Class B ships of type 37 carry no call sign, so a search by call sign cannot find them.
  ship.callSign = ship.classB && ship.shipType == 37 ? std::string() : std::string(text);
  // A phase of its own keeps each ship from swinging or meandering in step with the others.
  ship.phase = Uniform(rng, 0, 2 * std::numbers::pi);
}

void DemoTraffic::AddRouteShips(int route, int count, double minKnots, double maxKnots, double lateral,
                                uint32_t& rng) {
  const double length = routes_[size_t(route)].Length();
  for (int i = 0; i < count; ++i) {
    DemoShip ship;
    ship.behaviour = Behaviour::kRoute;
    ship.route = route;
    // Every ship gets its own slot of length / count and stands between 0.1 and 0.6 of the way
    // into it. Neighbours therefore start at least half a slot apart.
    ship.along = length * (i + Uniform(rng, 0.1, 0.6)) / count;
    ship.speedKnots = Uniform(rng, minKnots, maxKnots);
    // Nothing is drawn when there is no spread, so the random sequence of an uncrowded fleet does
    // not depend on the lateral limits.
    if (lateral > 0) ship.lateral = Uniform(rng, -lateral, lateral);
    ship.naviStat = 0;
    Identify(ship, rng);
    ships_.push_back(ship);
  }
}

void DemoTraffic::AddAnchored(int count, uint32_t& rng) {
  // The anchorage is a circle of 700 m about (3500, -2600); ships keep 120 m from its edge.
  for (int i = 0; i < count; ++i) {
    DemoShip ship;
    ship.behaviour = Behaviour::kAnchored;
    // The square root spreads the ships evenly over the area; a plain uniform radius would crowd
    // them round the centre.
    const double r = 560 * std::sqrt(Uniform(rng, 0, 1)), t = Uniform(rng, 0, 2 * std::numbers::pi);
    ship.anchorX = 3500 + r * std::cos(t);
    ship.anchorY = -2600 + r * std::sin(t);
    ship.naviStat = 1;
    Identify(ship, rng);
    ships_.push_back(ship);
  }
}

void DemoTraffic::AddMoored(int count, uint32_t& rng) {
  // Alongside the inner sides of both piers, bows towards the shore.
  const double berths[][3] = {{1050, 150, 270}, {1160, 150, 270}, {1270, 150, 270},
                              {1050, -150, 270}, {1160, -150, 270}, {1270, -150, 270}};
  for (const auto& b : berths) {
    // There are six berths, and a larger count would leave the rest of the ships out. FleetOf
    // never asks for more than six.
    if (count-- <= 0) break;
    DemoShip ship;
    ship.behaviour = Behaviour::kMoored;
    ship.anchorX = b[0];
    ship.anchorY = b[1];
    ship.heading = ship.course = b[2];
    ship.naviStat = 5;
    Identify(ship, rng);
    // Berths take ships of up to 80 m.
    ship.length = std::min<uint16_t>(ship.length, 800);
    ship.width = std::min<uint16_t>(ship.width, 160);
    // Worked out again because Identify used the uncut size: a ship cut from 2000 to 800 would
    // otherwise keep a trail of 500 instead of 200.
    ship.left = uint16_t(ship.width / 2);
    ship.trail = uint16_t(ship.length / 4);
    ships_.push_back(ship);
  }
}

void DemoTraffic::AddFishing(int count, uint32_t& rng) {
  for (int i = 0; i < count; ++i) {
    DemoShip ship;
    ship.behaviour = Behaviour::kFishing;
    const double r = 4000 * std::sqrt(Uniform(rng, 0, 1)), t = Uniform(rng, 0, 2 * std::numbers::pi);
    // The anchor of a fishing boat is the centre of the ground, shared by all of them. The boat's
    // own start goes into x and y, because StepFishing moves it on from there.
    ship.anchorX = -10000;
    ship.anchorY = -10000;
    ship.x = ship.anchorX + r * std::cos(t);
    ship.y = ship.anchorY + r * std::sin(t);
    ship.course = ship.heading = Uniform(rng, 0, 360);
    ship.speedKnots = Uniform(rng, 2.5, 6);
    ship.naviStat = 7;
    Identify(ship, rng);
    ships_.push_back(ship);
  }
}

void DemoTraffic::Settle() {
  stepShips_ = ships_;
  // A step of zero seconds moves nobody along but works out positions and headings from the route
  // distance or the anchor, which the Add methods leave unset. Both lists then start out equal.
  for (DemoShip& ship : stepShips_) Advance(ship, 0, stepClock_);
  ships_ = stepShips_;
}

void DemoTraffic::Step(double seconds) {
  clock_ += seconds;
  // Only whole steps change stepShips_, so its course does not depend on how callers divide the
  // time. Advancing by parts would give other results, as turns and speeds are applied once per
  // step.
  while (stepClock_ + kStepSeconds <= clock_) {
    stepClock_ += kStepSeconds;
    for (DemoShip& ship : stepShips_) Advance(ship, kStepSeconds, stepClock_);
  }
  // Between whole steps a ship stands where the part step from the last whole one takes it.
  const double rest = clock_ - stepClock_;
  // Both lists hold the same ships in the same order. Each ship restarts from its last whole step,
  // so the part step is never added twice, and only the motion is copied.
  for (size_t i = 0; i < ships_.size(); ++i) {
    SetMotion(ships_[i], MotionOf(stepShips_[i]));
    if (rest > 0) Advance(ships_[i], rest, clock_);
  }
}

void DemoTraffic::Advance(DemoShip& ship, double seconds, double clockAfter) const {
  switch (ship.behaviour) {
    case Behaviour::kRoute: StepRoute(ship, seconds, clockAfter); break;
    case Behaviour::kAnchored: StepAnchored(ship, seconds, clockAfter); break;
    case Behaviour::kMoored:
      ship.x = ship.anchorX;
      ship.y = ship.anchorY;
      ship.speedKnots = 0;
      ship.rateOfTurn = 0;
      break;
    case Behaviour::kFishing: StepFishing(ship, seconds, clockAfter); break;
  }
}

void DemoTraffic::StepRoute(DemoShip& ship, double seconds, double clock) const {
  const DemoRoute& route = routes_[size_t(ship.route)];
  // Fairway ships slow down as they near the harbour.
  double knots = ship.speedKnots;
  // The factor rises from 0.4 at x = 1400 to 1 at x = 5000, with a floor of 4 knots. A 10-knot
  // ship at x = 3200 makes 0.7 of its speed, 7 knots; an 8-knot one near x = 1420 would make 3.2
  // and is held at 4. The position used is the one before this step.
  if (ship.route == 0 && ship.x < 5000) knots = std::max(4.0, knots * (0.4 + 0.6 * std::max(0.0, ship.x - 1400) / 3600));
  ship.along += knots * kKnot * seconds * metresToPlane_;
  double bearing = 0;
  // Read before the course is overwritten, as the rate of turn needs both.
  const double oldCourse = ship.course;
  route.At(ship.along, &ship.x, &ship.y, &bearing);
  // A positive offset lies to the right of the track: heading north it adds to x, heading east it
  // takes from y.
  ship.x += ship.lateral * metresToPlane_ * std::cos(bearing * std::numbers::pi / 180);
  ship.y -= ship.lateral * metresToPlane_ * std::sin(bearing * std::numbers::pi / 180);
  ship.course = bearing;
  // The bow points a little off the track, as set and leeway make it.
  ship.heading = Wrap360(bearing + 2.0 * std::sin(ship.phase + clock / 300));
  // Degrees per minute. A route's corner is turned within a single step, which would give a huge
  // rate, hence the limit. Settle passes zero seconds, which must not become a divisor.
  ship.rateOfTurn = seconds > 0 ? std::clamp(TurnBetween(oldCourse, ship.course) / seconds * 60, -120.0, 120.0) : 0;
}

void DemoTraffic::StepAnchored(DemoShip& ship, double seconds, double clock) const {
  // Swinging round the anchor with the tide: the ship lies 60 m down-current of it.
  const double oldHeading = ship.heading;
  // The heading comes straight from the clock and swings between 175 and 225 degrees, so no error
  // builds up over long runs.
  ship.heading = Wrap360(200 + 25 * std::sin(clock / 900 + ship.phase));
  // The opposite of the heading, in radians: the ship is placed behind its anchor, so the bow
  // points at it.
  const double back = (ship.heading + 180) * std::numbers::pi / 180;
  ship.x = ship.anchorX + 60 * std::sin(back);
  ship.y = ship.anchorY + 60 * std::cos(back);
  ship.course = ship.heading;
  ship.speedKnots = 0.1;
  ship.rateOfTurn = seconds > 0 ? TurnBetween(oldHeading, ship.heading) / seconds * 60 : 0;
}

void DemoTraffic::StepFishing(DemoShip& ship, double seconds, double clock) const {
  // A slow meander; beyond 4 km from the ground's centre the boat turns back towards it.
  const double dx = ship.anchorX - ship.x, dy = ship.anchorY - ship.y;
  double turn = 3.0 * std::sin(clock / 120 + ship.phase);  // degrees per minute
  // Outside the ground the turn home replaces the meander. With 90 degrees to go the boat turns at
  // 20 degrees per minute, and the rate eases once less than 20 remain.
  if (std::hypot(dx, dy) > 4000) turn = std::clamp(TurnBetween(ship.course, BearingOf(dx, dy)), -20.0, 20.0);
  ship.rateOfTurn = turn;
  // The course is turned first, and the boat then moves along the new one.
  ship.course = Wrap360(ship.course + turn * seconds / 60);
  ship.heading = ship.course;
  const double step = ship.speedKnots * kKnot * seconds * metresToPlane_;
  ship.x += step * std::sin(ship.course * std::numbers::pi / 180);
  ship.y += step * std::cos(ship.course * std::numbers::pi / 180);
}

// MotionOf and SetMotion must cover every field that Advance changes. One left out would keep its
// part-step value in ships_ and drift from stepShips_. The values here follow the order of
// ShipMotion's members.
ShipMotion MotionOf(const DemoShip& ship) {
  return ShipMotion{ship.along, ship.x, ship.y, ship.course, ship.heading, ship.speedKnots, ship.rateOfTurn};
}

void SetMotion(DemoShip& ship, const ShipMotion& motion) {
  ship.along = motion.along;
  ship.x = motion.x;
  ship.y = motion.y;
  ship.course = motion.course;
  ship.heading = motion.heading;
  ship.speedKnots = motion.speedKnots;
  ship.rateOfTurn = motion.rateOfTurn;
}

// Plane coordinates count from the harbour, which is (0, 0); PlaneToDegrees adds the same origin
// back.
void DemoTraffic::DegreesToPlane(double lon, double lat, double* x, double* y) const {
  mercator_.Forward(lon, lat, x, y);
  *x -= originX_;
  *y -= originY_;
}

void DemoTraffic::PlaneToDegrees(double x, double y, double* lon, double* lat) const {
  mercator_.Inverse(originX_ + x, originY_ + y, lon, lat);
}

// Millionths of a degree, rounded: 122.5 becomes 122500000. Even 180 degrees fits easily in 32
// bits.
void DemoTraffic::LonLat(const DemoShip& ship, int32_t* lon, int32_t* lat) const {
  double dlon = 0, dlat = 0;
  PlaneToDegrees(ship.x, ship.y, &dlon, &dlat);
  *lon = int32_t(std::lround(dlon * 1e6));
  *lat = int32_t(std::lround(dlat * 1e6));
}

ReportedMotion DemoTraffic::Reported(const DemoShip& ship) const {
  ReportedMotion m;
  LonLat(ship, &m.lon, &m.lat);
  m.sog = SpeedMmPerSecond(ship);
  // Hundredths of a degree. The remainder is taken after rounding, so 359.996 gives 36000 and then
  // 0, never 36000 itself.
  m.cog = uint16_t(std::lround(ship.course * 100) % 36000);
  m.hdg = uint16_t(std::lround(ship.heading * 100) % 36000);
  // The clamp to 126 either way comes before the narrowing cast, so the value always fits.
  m.rot = int16_t(std::clamp(std::lround(ship.rateOfTurn), -126L, 126L));
  return m;
}

uint16_t DemoTraffic::SpeedMmPerSecond(const DemoShip& ship) {
  // 10 knots give 5144. The 16-bit result holds up to about 127 knots, far above the speeds set
  // here.
  return uint16_t(std::lround(std::max(0.0, ship.speedKnots) * kKnot * 1000));
}

}  // namespace Vantir::Demo
