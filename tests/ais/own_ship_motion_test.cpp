// The own ship's accessors, the relative motion to a point (distance, bearings, time to go) on a
// table of geometries, and the query that reads the own fix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ais/own_ship.h"
#include "chartdata/viewport.h"
#include "foundation/ellipsoid.h"
#include "foundation/value_types.h"
#include "tests/ais/target_fixture.h"

namespace Vantir {
namespace {

// Every case puts the ship here, so the points a few kilometres off stay clear of the poles and of
// the 180 degree meridian.
constexpr double kMotionLon = 122.0, kMotionLat = 30.0;

// The point `metres` from the own position along `bearing`.
MotionSnapshot PointAt(double bearing, double metres) {
  MotionSnapshot s;
  // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function returning
  // void. Only the position is filled in; RelativeMotion works out the rest from it.
  EXPECT_TRUE(Wgs84Ellipsoid().RhumbLineDirect(kMotionLat, kMotionLon, bearing, metres, &s.lat, &s.lon));
  return s;
}

struct MotionCase {
  const char* name;
  // The bearing is in degrees from true north.
  double bearing, metres;  // where the point lies from the ship
  double sog, heading, cog;  // mm/s, degrees
  // Seconds, or kNoTimeToGo where the ship does not close on the point or would need more than 30
  // days.
  int32_t timeToGo;
};

TEST(RelativeMotion, TimeToGoOnGeometries) {
  const int32_t none = OwnShip::kNoTimeToGo;
  // The expected times are the distance over the part of the speed that points at the target: 1852
  // m at 5.144 m/s is 360 s, and 60 degrees off the course half the speed counts, giving 720 s.
  // The course decides, not the heading. Thirty days are 2592000 s, so at 1 mm/s 2500 m is within
  // the limit and 2700 m beyond it.
  const MotionCase cases[] = {
      {"closing dead ahead at 10 kn", 0, 1852, 5144, 0, 0, 360},
      {"closing 60 degrees off the course", 60, 1852, 5144, 0, 0, 720},
      {"closing with heading and course apart", 45, 1852, 5144, 90, 45, 360},
      {"receding dead astern", 180, 1852, 5144, 0, 0, none},
      {"receding 100 degrees off", 100, 1852, 5144, 0, 0, none},
      {"parallel: the point abeam", 90, 1852, 5144, 0, 0, none},
      {"zero speed", 0, 1852, 0, 0, 0, none},
      {"slow but within 30 days", 0, 2500, 1, 0, 0, 2500000},
      {"slow beyond 30 days", 0, 2700, 1, 0, 0, none},
      {"rounds to the nearest second, up", 0, 5144 * 0.0106, 5144, 0, 0, 11},  // 10.6 s
      {"rounds to the nearest second, down", 0, 5144 * 0.0104, 5144, 0, 0, 10},
  };
  for (const MotionCase& c : cases) {
    MotionSnapshot s = PointAt(c.bearing, c.metres);
    // The snapshot is both input and output: its lat and lon say where the point is, and the call
    // fills in distance, bearings and time.
    ASSERT_TRUE(OwnShip::RelativeMotion(kMotionLon, kMotionLat, c.sog, c.heading, c.cog, &s)) << c.name;
    EXPECT_EQ(s.time_to_go, c.timeToGo) << c.name;
    EXPECT_NEAR(s.distance, c.metres, 1e-3) << c.name;
    // Compares the angles the short way round: 359.9999999 against 0 becomes 179.9999999 - 180, a
    // tiny difference instead of almost a full turn.
    EXPECT_NEAR(std::fmod(s.bearing - c.bearing + 540, 360) - 180, 0, 1e-6) << c.name;
  }
}

TEST(RelativeMotion, RelativeBearingFallsIntoTheHalfOpenCircle) {
  struct Case {
    // The result is bearing minus heading, brought into range by whole turns: 10 - 350 = -340
    // becomes 20, and 270 - 720 = -450 becomes -90. Headings outside 0 to 360 are therefore
    // accepted.
    double heading, bearing, relative;
  } cases[] = {{350, 10, 20}, {10, 350, -20}, {0, 90, 90}, {-90, 0, 90}, {720, 270, -90}, {90, 45, -45}};
  for (const Case& c : cases) {
    MotionSnapshot s = PointAt(c.bearing, 1000);
    ASSERT_TRUE(OwnShip::RelativeMotion(kMotionLon, kMotionLat, 0, c.heading, 0, &s));
    EXPECT_NEAR(s.rel_bearing, c.relative, 1e-6) << c.heading << " " << c.bearing;
    EXPECT_GE(s.bearing, 0);
    EXPECT_LT(s.bearing, 360);
  }
  // Straight astern is +180, never -180.
  MotionSnapshot astern;
  // Set on the ship's own meridian instead of through PointAt, so that the bearing is exactly 180
  // and can be compared without a tolerance.
  astern.lon = kMotionLon;
  astern.lat = kMotionLat - 0.01;
  ASSERT_TRUE(OwnShip::RelativeMotion(kMotionLon, kMotionLat, 0, 0, 0, &astern));
  EXPECT_EQ(astern.bearing, 180);
  EXPECT_EQ(astern.rel_bearing, 180);
}

TEST(RelativeMotion, APointThatCannotBeReachedIsRefused) {
  MotionSnapshot s;
  s.lat = 91;
  s.lon = 0;
  // A marker value: a refused point must leave the distance as it was.
  s.distance = 7;
  EXPECT_FALSE(OwnShip::RelativeMotion(kMotionLon, kMotionLat, 5144, 0, 0, &s));
  EXPECT_EQ(s.distance, 7);
}

class OwnShipTest : public TargetTest {
 protected:
  // An own fix at (kMotionLon, kMotionLat) taken at second `fixTime`, the target clock at `now`.
  void SetFix(uint8_t source, int64_t fixTime, int64_t now, uint16_t sog, uint16_t cog, uint16_t hdg) {
    OwnShip& own = OwnShip::Instance();
    own.source = source;
    std::lock_guard<std::mutex> lock(own.mutex);
    // The record holds positions in millionths of a degree, speed in mm/s, and course and heading
    // in hundredths of a degree, so 9000 is 90 degrees.
    own.record.lon = int32_t(kMotionLon * 1e6);
    own.record.lat = int32_t(kMotionLat * 1e6);
    own.record.pos_time = fixTime;
    own.record.sog = sog;
    own.record.cog = cog;
    own.record.hdg = hdg;
    // Driving the replay clock makes the age of the fix exactly now - fixTime, whatever the test's
    // running time.
    TargetReplayClock().second = now;
    TargetReplayClock().running = true;
  }
  // MotionTo takes projected map coordinates, so the point is laid out on the ellipsoid first and
  // then projected.
  PointD MapPoint(double bearing, double metres) {
    MotionSnapshot p = PointAt(bearing, metres);
    PointD m;
    Mercator().Forward(p.lon, p.lat, &m.x, &m.y);
    return m;
  }
  OwnShip& own = OwnShip::Instance();
};

TEST_F(OwnShipTest, BeforeAnyReportNothingIsKnown) {
  std::lock_guard<std::mutex> lock(own.mutex);
  // Starting from 1 shows that the zeros are written by the call. The values are unsigned, so
  // their sum is zero only if each one is.
  uint16_t l = 1, w = 1, left = 1, trail = 1;
  own.Dimensions(&l, &w, &left, &trail);
  EXPECT_EQ(own.Mmsi(), 0);
  EXPECT_EQ(l + w + left + trail, 0);
  EXPECT_EQ(own.Draught(), 0);
  EXPECT_EQ(own.Name(), "---");
}

TEST_F(OwnShipTest, AccessorsAnswerOnlyForAisReports) {
  {
    std::lock_guard<std::mutex> lock(own.mutex);
    own.record.mmsi = 412000001;
    own.record.length = 1000;
    own.record.width = 0;  // width unknown: no dimensions at all
    own.record.left = 50;
    own.record.trail = 300;
    own.record.draught = 7200;
    std::memcpy(own.record.name, "ABCDEFGHIJKLMNOPQRST", 20);  // all 20 characters used
  }
  // The record stays filled in, so the empty answers below come from the source alone. This part
  // has to run before the first Name() under AIS, since from then on the last name is kept.
  own.source = OwnShip::kSourceGps;
  {
    std::lock_guard<std::mutex> lock(own.mutex);
    EXPECT_EQ(own.Mmsi(), 0);
    EXPECT_EQ(own.Draught(), 0);
    EXPECT_EQ(own.Name(), "---");
  }
  own.source = OwnShip::kSourceAis;
  std::lock_guard<std::mutex> lock(own.mutex);
  uint16_t l = 1, w = 1, left = 1, trail = 1;
  own.Dimensions(&l, &w, &left, &trail);
  EXPECT_EQ(l + w + left + trail, 0);
  // With the width known, the other dimensions, unchanged in the record, are reported too.
  own.record.width = 200;
  own.Dimensions(&l, &w, &left, &trail);
  EXPECT_EQ(l, 1000);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(left, 50);
  EXPECT_EQ(trail, 300);
  EXPECT_EQ(own.Mmsi(), 412000001);
  EXPECT_EQ(own.Draught(), 7200);
  EXPECT_EQ(own.Name(), "ABCDEFGHIJKLMNOPQRST");
  // The last reported name outlives a switch to GPS and an empty name.
  own.record.name[0] = '\0';
  EXPECT_EQ(own.Name(), "ABCDEFGHIJKLMNOPQRST");
  own.source = OwnShip::kSourceGps;
  EXPECT_EQ(own.Name(), "ABCDEFGHIJKLMNOPQRST");
}

TEST_F(OwnShipTest, MotionToNeedsAFixYoungerThanThirtySeconds) {
  const PointD p = MapPoint(0, 1852);
  MotionSnapshot snapshot;
  EXPECT_FALSE(own.MotionTo(&snapshot, p.x, p.y));  // no position yet

  SetFix(OwnShip::kSourceAis, 971, 1000, 5144, 0, 0);  // 29 s old
  ASSERT_TRUE(own.MotionTo(&snapshot, p.x, p.y));
  EXPECT_TRUE(snapshot.valid);
  EXPECT_EQ(snapshot.time, 1000);
  EXPECT_EQ(snapshot.fix_time, 971);
  EXPECT_EQ(snapshot.x, p.x);
  EXPECT_NEAR(snapshot.lat, PointAt(0, 1852).lat, 1e-9);
  EXPECT_NEAR(snapshot.distance, 1852, 1e-3);
  EXPECT_EQ(snapshot.time_to_go, 360);

  // The snapshot of the successful call is passed again, which is what lets the checks below tell
  // kept values from cleared ones.
  SetFix(OwnShip::kSourceAis, 970, 1000, 5144, 0, 0);  // 30 s old
  EXPECT_FALSE(own.MotionTo(&snapshot, p.x, p.y));
  EXPECT_FALSE(snapshot.valid);
  EXPECT_NEAR(snapshot.distance, 1852, 1e-3);  // the rest keeps the last answer
  EXPECT_EQ(snapshot.time_to_go, 360);
}

TEST_F(OwnShipTest, MotionToRefusesPointsOutsideTheWorldSquare) {
  SetFix(OwnShip::kSourceAis, 1000, 1000, 5144, 0, 0);
  MotionSnapshot snapshot;
  EXPECT_TRUE(own.MotionTo(&snapshot, Viewport::kWorldHalf, 0));  // the edge itself is inside
  EXPECT_FALSE(own.MotionTo(&snapshot, 0, -Viewport::kWorldHalf - 1));
  // Comparisons with NaN are false, so a test for lying beyond an edge would let it through.
  EXPECT_FALSE(own.MotionTo(&snapshot, std::nan(""), 0));
  EXPECT_FALSE(snapshot.valid);
}

TEST_F(OwnShipTest, MotionToTakesHeadingOnlyFromAisAndDropsUnavailableValues) {
  const PointD east = MapPoint(90, 1000);
  MotionSnapshot snapshot;
  // From AIS reports the heading counts: 90 degrees ahead is straight on.
  SetFix(OwnShip::kSourceAis, 1000, 1000, 5144, 0, 9000);
  ASSERT_TRUE(own.MotionTo(&snapshot, east.x, east.y));
  EXPECT_NEAR(snapshot.rel_bearing, 0, 1e-6);
  // From GPS the course stands in for the heading.
  SetFix(OwnShip::kSourceGps, 1000, 1000, 5144, 0, 9000);
  // The recorded heading of 90 is ignored: with the course at 0, a point due east lies 90 degrees
  // to starboard.
  ASSERT_TRUE(own.MotionTo(&snapshot, east.x, east.y));
  EXPECT_NEAR(snapshot.rel_bearing, 90, 1e-6);
  // Course not available (0 instead), speed not available (0: no time to go).
  SetFix(OwnShip::kSourceAis, 1000, 1000, 52577, 36000, 36000);
  ASSERT_TRUE(own.MotionTo(&snapshot, east.x, east.y));
  EXPECT_NEAR(snapshot.rel_bearing, 90, 1e-6);
  EXPECT_EQ(snapshot.time_to_go, OwnShip::kNoTimeToGo);
}

TEST_F(OwnShipTest, MotionToWritesTheOwnShipsSnapshot) {
  SetFix(OwnShip::kSourceAis, 1000, 1000, 5144, 0, 0);
  const PointD p = MapPoint(0, 1852);
  // MotionTo is called without the mutex throughout these tests, unlike the accessors; it is taken
  // only afterwards, to read the shared snapshot.
  ASSERT_TRUE(own.MotionTo(&own.motion, p.x, p.y));
  std::lock_guard<std::mutex> lock(own.mutex);
  EXPECT_TRUE(own.motion.valid);
  EXPECT_EQ(own.motion.time_to_go, 360);
}

}  // namespace
}  // namespace Vantir
