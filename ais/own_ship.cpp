// The own ship and its relative-motion queries.
#include "ais/own_ship.h"

#include <cmath>
#include <cstring>

#include "ais/target_clock.h"
#include "chartdata/viewport.h"
#include "render/geometry/chart_projection.h"

namespace Vantir {

namespace {

constexpr uint16_t kSogNotAvailable = 52577;
constexpr uint16_t kCogNotAvailable = 35991;
constexpr uint16_t kLastValidHeading = 35900;

// An angle in degrees brought into [0, 360).
double NormalizeDegrees(double a) {
  // fmod leaves a value between -360 and 360, so one correction is enough: -90 becomes 270.
  a = std::fmod(a, 360.0);
  if (a >= 360) a -= 360;
  if (a < 0) a += 360;
  return a;
}

// Only the part of the speed that points at the target counts. For 1000 m at 5000 mm/s with the
// bearing 60 degrees off the course, closing is 2500 mm/s and the result is 1000000 / 2500 = 400
// s.
int32_t TimeToGo(double distance, double sog, double bearing, double cog) {
  const double closing = sog * std::cos((bearing - cog) * M_PI / 180.0);
  if (!(closing > 0)) return OwnShip::kNoTimeToGo;
  const double t = distance * 1000.0 / closing;
  // Must come before the cast, which is undefined for values outside int32. The negated test also
  // catches a time that is not a number.
  if (!(t <= double(OwnShip::kLongestTimeToGo))) return OwnShip::kNoTimeToGo;
  return int32_t(std::round(t));
}

// What MotionTo reads of the own record.
struct OwnFix {
  double sog = 0;  // mm/s
  double cog = 0, heading = 0;  // degrees
  int32_t lat = kNoPositionE6, lon = kNoPositionE6;
  int64_t posTime = 0;
};

}  // namespace

OwnShip& OwnShip::Instance() {
  static OwnShip* own = new OwnShip();  // lives until process exit
  return *own;
}

int32_t OwnShip::Mmsi() const { return source.load() == kSourceAis && record.mmsi != 0 ? int32_t(record.mmsi) : 0; }

void OwnShip::Dimensions(uint16_t* length, uint16_t* width, uint16_t* left, uint16_t* trail) const {
  const bool known = source.load() == kSourceAis && record.length != 0 && record.width != 0;
  *length = known ? record.length : 0;
  *width = known ? record.width : 0;
  *left = known ? record.left : 0;
  *trail = known ? record.trail : 0;
}

uint16_t OwnShip::Draught() const { return source.load() == kSourceAis ? record.draught : 0; }

std::string OwnShip::Name() {
  // The name field holds at most 20 characters and need not end in a terminator.
  const size_t n = strnlen(record.name, sizeof record.name);
  // Remembers the name, so it is still returned after the source changes to GPS. This write is why
  // a mere query needs the mutex.
  if (source.load() == kSourceAis && n != 0) last_name.assign(record.name, n);
  return last_name;
}

bool OwnShip::RelativeMotion(double lon, double lat, double sog, double heading, double cog,
                             MotionSnapshot* snapshot) {
  double bearing = 0, distance = 0;
  if (!ChartEllipsoid().RhumbLineInverse(lat, lon, snapshot->lat, snapshot->lon, &bearing, &distance)) return false;
  bearing = NormalizeDegrees(bearing);
  const double eta = NormalizeDegrees(heading);
  // Bearing 10 with heading 350 gives 370 - 350 = 20, to starboard; bearing 350 with heading 10
  // gives 340, then -20, to port.
  double relative = (bearing < eta ? bearing + 360 : bearing) - eta;
  if (relative > 180) relative -= 360;
  snapshot->distance = distance;
  snapshot->bearing = bearing;
  snapshot->rel_bearing = relative;
  snapshot->time_to_go = TimeToGo(distance, sog, bearing, cog);
  return true;
}

bool OwnShip::MotionTo(MotionSnapshot* snapshot, double x, double y) {
  // Locks the mutex itself, so it may be called only where the lock is not held: a std::mutex
  // cannot be taken twice by one thread.
  auto fail = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    snapshot->valid = false;
    return false;
  };
  if (!(std::fabs(x) <= Viewport::kWorldHalf && std::fabs(y) <= Viewport::kWorldHalf)) return fail();
  const int64_t now = CurrentTime();
  OwnFix fix;
  {
    // One short hold copies fields that belong together, and the ellipsoid work below then runs
    // unlocked.
    std::lock_guard<std::mutex> lock(mutex);
    fix.sog = record.sog >= kSogNotAvailable ? 0 : record.sog;
    fix.cog = record.cog < kCogNotAvailable ? record.cog / 100.0 : 0;
    // Without a valid AIS heading the course stands in for it, so the relative bearing is then
    // measured from the course.
    fix.heading = source.load() == kSourceAis && record.hdg <= kLastValidHeading ? record.hdg / 100.0 : fix.cog;
    fix.lat = record.lat;
    fix.lon = record.lon;
    fix.posTime = record.pos_time;
  }
  // A fix 29 s old still passes; one of 30 s does not.
  if (!IsValidPositionE6(fix.lon, fix.lat) || now - fix.posTime >= kFreshFixSeconds) return fail();

  MotionSnapshot result;
  result.valid = true;
  result.time = now;
  result.x = x;
  result.y = y;
  result.fix_time = fix.posTime;
  // Must run before RelativeMotion, which reads the target's lon and lat from the snapshot.
  ChartProjection().Inverse(x, y, &result.lon, &result.lat);
  if (!RelativeMotion(fix.lon / 1e6, fix.lat / 1e6, fix.sog, fix.heading, fix.cog, &result)) return fail();
  std::lock_guard<std::mutex> lock(mutex);
  *snapshot = result;
  return true;
}

}  // namespace Vantir
