// Target updates: positions with their track and compact position, static data with the name index,
// aids to navigation, and the target clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ais/ship_record.h"
#include "net/nmea_decoder.h"
#include "tests/ais/target_fixture.h"

namespace Vantir {
namespace {

using TargetUpdateTest = TargetTest;

// Latitude offset in millionths of a degree for roughly `metres` north near 31 N.
int32_t NorthE6(double metres) { return int32_t(std::lround(metres / 110900.0 * 1e6)); }

TEST_F(TargetUpdateTest, TrackPointsFollowTheDistanceAndSpeedRules) {
  std::lock_guard<std::mutex> lock(store.mutex);
  ShipRecord* s = store.FindOrAddShip(1);
  const int32_t lon = 121000000, lat = 31000000;

  ShipPosition* p = s->UpdatePosition(false, 100, lon, lat, projection, 100, 0, 200, 100000);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(s->track, nullptr);  // the first position has nothing to connect to
  EXPECT_EQ(p->time, 100);
  EXPECT_EQ(p->lat, lat);
  EXPECT_DOUBLE_EQ(p->x, s->x);

  // 0.5 m without speed: no point.
  s->UpdatePosition(false, 110, lon, lat + NorthE6(0.5), projection, 100, 0, 200, 110000);
  EXPECT_EQ(s->track, nullptr);
  // 0.5 m at 1 mm/s: the old and the new point.
  s->UpdatePosition(false, 120, lon, lat + NorthE6(1.0), projection, 100, 1, 200, 120000);
  ASSERT_NE(s->track, nullptr);
  ASSERT_EQ(s->track->Size(), 2u);
  EXPECT_EQ((*s->track)[0].time, 110);
  EXPECT_EQ((*s->track)[1].time, 120);
  EXPECT_EQ((*s->track)[1].sog, 1);
  // The same position again with speed: nothing moved, nothing added.
  s->UpdatePosition(false, 130, lon, lat + NorthE6(1.0), projection, 100, 5, 200, 130000);
  EXPECT_EQ(s->track->Size(), 2u);
  // Far without speed: a point.
  s->UpdatePosition(false, 140, lon, lat + NorthE6(50), projection, 100, 0, 200, 140000);
  EXPECT_EQ(s->track->Size(), 3u);
}

TEST_F(TargetUpdateTest, InvalidPositionsNeverMoveTheShip) {
  std::lock_guard<std::mutex> lock(store.mutex);
  ShipRecord* s = store.FindOrAddShip(2);
  s->UpdatePosition(false, 100, 121000000, 31000000, projection, 0, 0, 0, 0);
  const double x = s->x, y = s->y;
  struct Case {
    int32_t lon, lat;
  } cases[] = {{181000000, 31000000}, {121000000, 91000000}, {kNoPositionE6, kNoPositionE6}, {-180000001, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(s->UpdatePosition(false, 200, c.lon, c.lat, projection, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(s->UpdatePositionOnly(false, 200, c.lon, c.lat, projection), nullptr);
    EXPECT_EQ(s->x, x);
    EXPECT_EQ(s->y, y);
    EXPECT_EQ(s->lat, 31000000);
    EXPECT_EQ(s->pos_time, 100);
  }
  // The edges of the valid range are positions.
  EXPECT_NE(s->UpdatePosition(false, 300, 180000000, -90000000, projection, 0, 0, 0, 0), nullptr);
}

TEST_F(TargetUpdateTest, OwnShipUpdatesMakeNoCompactPositionOrTrack) {
  ShipRecord own;
  own.mmsi = 3;
  EXPECT_EQ(own.UpdatePosition(true, 1, 121000000, 31000000, projection, 0, 10, 0, 0), nullptr);
  EXPECT_EQ(own.UpdatePosition(true, 2, 121100000, 31000000, projection, 0, 10, 0, 0), nullptr);
  EXPECT_EQ(own.track, nullptr);
  EXPECT_EQ(own.lon, 121100000);
  std::lock_guard<std::mutex> lock(store.mutex);
  EXPECT_EQ(store.FindPosition(3), nullptr);
}

TEST_F(TargetUpdateTest, StaticVoyageKeepsImoAndDestinationRulesAndMovesTheName) {
  AisStaticVoyage r;
  r.mmsi = 4;
  r.imo = 1234567;
  std::strcpy(r.callSign, "bpab");
  std::strcpy(r.name, "ALPHA");
  std::strcpy(r.destination, "NINGBO");
  r.length = 1000;
  r.etaMonth = 3;
  std::lock_guard<std::mutex> lock(store.mutex);
  ShipRecord* s = store.FindOrAddShip(4);
  s->ApplyStaticVoyage(false, r, true);
  EXPECT_EQ(s->imo_no, 1234567u);
  EXPECT_STREQ(s->call_sign, "BPAB");
  EXPECT_STREQ(s->destination, "NINGBO");
  EXPECT_EQ(s->eta[0], 3);

  r.imo = 0;
  std::strcpy(r.name, "BRAVO");
  std::strcpy(r.destination, "XIAMEN");
  s->ApplyStaticVoyage(false, r, false);  // decoded from the first fragment only
  EXPECT_EQ(s->imo_no, 1234567u);
  EXPECT_STREQ(s->destination, "NINGBO");
  EXPECT_STREQ(s->name, "BRAVO");
  std::vector<uint32_t> hits;
  store.nameIndex.FindByPrefix("AL", 0, &hits, nullptr);
  EXPECT_TRUE(hits.empty());
  store.nameIndex.FindByPrefix("BR", 0, &hits, nullptr);
  EXPECT_EQ(hits, std::vector<uint32_t>{4});

  AisStaticPartB b;
  std::strcpy(b.callSign, "xyz");
  b.length = 77;
  s->ApplyTypeAndDims(false, b);
  EXPECT_STREQ(s->call_sign, "XYZ");
  EXPECT_EQ(s->length, 77);
}

TEST_F(TargetUpdateTest, OwnShipNameTakesTheStoreMutexForTheIndex) {
  OwnShip& own = OwnShip::Instance();
  AisStaticPartA a;
  std::strcpy(a.name, "MYSHIP");
  {
    std::lock_guard<std::mutex> lock(own.mutex);
    own.record.mmsi = 55;
    own.record.ApplyName(true, a);  // would deadlock or race if it relied on the caller's lock
  }
  std::lock_guard<std::mutex> lock(store.mutex);
  std::vector<uint32_t> hits;
  store.nameIndex.FindByPrefix("MY", 0, &hits, nullptr);
  EXPECT_EQ(hits, std::vector<uint32_t>{55});
}

TEST_F(TargetUpdateTest, AidToNavigationReports) {
  AisAidReport r;
  r.mmsi = 9;
  r.lon = 121000000;
  r.lat = 31000000;
  r.aidType = 14;
  std::lock_guard<std::mutex> lock(store.mutex);
  AtoNRecord* a = store.FindOrAddAtoN(9);
  a->ApplyNmea(r, true, projection, 1000);  // empty name and extension: no name
  EXPECT_TRUE(a->name.empty());
  EXPECT_EQ(a->time, 1000);
  EXPECT_EQ(a->source, 1);
  std::strcpy(r.name, "CHINA ROSE MURPHY EX");
  std::strcpy(r.nameExtension, "PRESS ALERT");
  a->ApplyNmea(r, true, projection, 1001);
  EXPECT_EQ(a->name, "CHINA ROSE MURPHY EXPRESS ALERT");
  std::strcpy(r.name, "OTHER");
  a->ApplyNmea(r, false, projection, 1002);
  EXPECT_EQ(a->name, "CHINA ROSE MURPHY EXPRESS ALERT");
  r.lat = 91000000;
  a->ApplyNmea(r, true, projection, 1003);
  EXPECT_EQ(a->time, 1002);
  EXPECT_EQ(a->lat, 31000000);
}

TEST_F(TargetUpdateTest, CurrentTimeFollowsTheReplay) {
  ReplayClock& replay = TargetReplayClock();
  replay.second = 1234;
  replay.running = true;
  EXPECT_EQ(CurrentTime(), 1234);
  replay.running = false;
  EXPECT_GT(CurrentTime(), 1700000000);
}

TEST(TrackPointsTest, GrowthRefreshAndTrimming) {
  TrackPoints t;
  for (int i = 0; i < 5; ++i) t.Append(100 + i, i, 0);
  EXPECT_EQ(t.Size(), 5u);
  t.AppendFull(200, 4.0000001, 0, 1, 2, 3, 999);  // same place within 1e-6 m: refresh only
  EXPECT_EQ(t.Size(), 5u);
  EXPECT_EQ(t.Back().time, 200);
  EXPECT_EQ(t.Back().ms, 999);

  TrackPoints u;
  for (int i = 0; i < 12; ++i) u.Append(i * 10, i, 0);  // times 0..110
  u.TrimByAge(110, 30);  // keeps 80..110
  ASSERT_EQ(u.Size(), 4u);
  EXPECT_EQ(u[0].time, 80);
  u.TrimByAge(110, 30);
  EXPECT_EQ(u.Size(), 4u);
  u.TrimByAge(50, 30);  // every point lies in the future of `now`
  EXPECT_TRUE(u.Empty());
  EXPECT_EQ(u.HeldBytes(), 0u);
  u.Append(1, 1, 1);
  u.TrimByAge(1, 0);
  EXPECT_TRUE(u.Empty());
}

}  // namespace
}  // namespace Vantir
