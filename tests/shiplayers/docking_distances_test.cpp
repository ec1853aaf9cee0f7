// Docking distances against hand-built shorelines: the hull corners, which corners get a distance,
// the shore ahead, when the shore segments near the ship are collected again, and where colliding
// labels go.
#include "ais/docking_distances.h"

#include <gtest/gtest.h>

#include <cmath>

#include "shiplayers/docking_distance_labels.h"
#include "ais/shoreline_cache.h"
#include "chartdata/mercator.h"
#include "tests/shiplayers/shore_fixture.h"
#include "tests/ais/target_fixture.h"

namespace Vantir {
namespace {

using namespace ShoreTest;

constexpr double kDockingLon = 122, kDockingLat = 30;

// Ground metres east and north of the ship's reference point, as map points and back.
struct LocalFrame {
  LocalFrame() {
    Mercator m;
    m.Forward(kDockingLon, kDockingLat, &origin.x, &origin.y);
    k = m.ParallelRadius(kDockingLat) / m.semiMajorAxis;
  }
  PointD Map(double east, double north) const { return PointD{origin.x + east / k, origin.y + north / k}; }
  PointD Ground(PointD map) const { return PointD{(map.x - origin.x) * k, (map.y - origin.y) * k}; }
  PointI Centimetres(double east, double north) const {
    const PointD m = Map(east, north);
    return PointI::FromPointD(PointD{m.x * 100.0, m.y * 100.0});
  }
  // One segment in map centimetres.
  void AddSegment(std::vector<int32_t>& segments, double e1, double n1, double e2, double n2) const {
    const PointI a = Centimetres(e1, n1), b = Centimetres(e2, n2);
    segments.insert(segments.end(), {a.x, a.y, b.x, b.y});
  }
  PointD origin;
  double k = 1;
};

void ExpectGround(const LocalFrame& f, PointD map, double east, double north, const char* what) {
  const PointD g = f.Ground(map);
  EXPECT_NEAR(g.x, east, 0.02) << what;
  EXPECT_NEAR(g.y, north, 0.02) << what;
}

TEST(DockingDistances, HullCornersSurroundTheReferencePoint) {
  const LocalFrame f;
  // 100 m by 20 m, the reference point 5 m from port and 30 m from the stern, heading north.
  std::array<PointD, 4> c = ComputeHullCorners(kDockingLon, kDockingLat, 100, 20, 5, 30, 0);
  ExpectGround(f, c[0], -5, -30, "stern-port");
  ExpectGround(f, c[1], 15, -30, "stern-starboard");
  ExpectGround(f, c[2], 15, 70, "bow-starboard");
  ExpectGround(f, c[3], -5, 70, "bow-port");
  // Heading east: port is north. A zero step leaves the point where it is.
  c = ComputeHullCorners(kDockingLon, kDockingLat, 100, 20, 0, 0, 90);
  ExpectGround(f, c[0], 0, 0, "stern-port on the reference point");
  ExpectGround(f, c[1], 0, -20, "stern-starboard");
  ExpectGround(f, c[2], 100, -20, "bow-starboard");
  ExpectGround(f, c[3], 100, 0, "bow-port");
}

// A ship of 100 m by 20 m with its reference point in the middle, heading north.
DockingState ShipAlongside(const LocalFrame& f, uint16_t sog, double cog) {
  DockingState s;
  s.corners = ComputeHullCorners(kDockingLon, kDockingLat, 100, 20, 10, 50, 0);
  s.sog = sog;
  s.cog = cog;
  (void)f;
  return s;
}

TEST(DockingDistances, AQuayAlongsideGivesTheNearerCornerOfEachPair) {
  const LocalFrame f;
  DockingState s = ShipAlongside(f, 0, 0);
  f.AddSegment(s.segments, 30, -200, 30, 200);  // a quay 20 m off the starboard side
  ComputeDockingDistances(s);
  ASSERT_EQ(s.items.size(), 2u);
  EXPECT_EQ(s.items[0].kind, DistanceItem::kFromCorner);
  ExpectGround(f, s.items[0].from, 10, -50, "stern-starboard corner");
  ExpectGround(f, s.items[0].to, 30, -50, "its quay point");
  EXPECT_NEAR(s.items[0].distance, 20, 0.02);
  ExpectGround(f, s.items[1].from, 10, 50, "bow-starboard corner");
  EXPECT_NEAR(s.items[1].distance, 20, 0.02);
}

TEST(DockingDistances, TheShoreAheadComesFirstWhileTheShipMoves) {
  const LocalFrame f;
  struct Case {
    const char* name;
    uint16_t sog;
    double cog;
    double aheadMetres;  // < 0: no distance ahead
  } cases[] = {
      {"heading for the quay", 5144, 90, 30},
      {"stopped", 0, 90, -1},
      {"running along it", 5144, 0, -1},
      {"away from it", 5144, 270, -1},
  };
  for (const Case& c : cases) {
    DockingState s = ShipAlongside(f, c.sog, c.cog);
    f.AddSegment(s.segments, 30, -200, 30, 200);
    ComputeDockingDistances(s);
    const bool ahead = !s.items.empty() && s.items[0].kind == DistanceItem::kAhead;
    EXPECT_EQ(ahead, c.aheadMetres >= 0) << c.name;
    EXPECT_EQ(s.items.size(), ahead ? 3u : 2u) << c.name;
    if (!ahead) continue;
    ExpectGround(f, s.items[0].from, 0, 50, "bow middle");
    ExpectGround(f, s.items[0].to, 30, 50, "hit");
    EXPECT_NEAR(s.items[0].distance, c.aheadMetres, 0.02) << c.name;
  }
}

TEST(DockingDistances, CornersLookingAtOneShorePointFromApartGetALabelEach) {
  const LocalFrame f;
  struct Case {
    const char* name;
    double north;  // a short stretch of shore straight astern
    size_t sternItems;
  } cases[] = {
      {"bearings 120 degrees apart", -50 - 10 / std::sqrt(3.0), 2},
      {"bearings alike", -500, 1},
  };
  for (const Case& c : cases) {
    DockingState s = ShipAlongside(f, 0, 0);
    f.AddSegment(s.segments, -0.01, c.north, 0.01, c.north);
    ComputeDockingDistances(s);
    // The bow corners see the same point from almost the same side: one label for them.
    ASSERT_EQ(s.items.size(), c.sternItems + 1) << c.name;
    if (c.sternItems == 2) {
      ExpectGround(f, s.items[0].from, -10, -50, "stern-port first");
      ExpectGround(f, s.items[1].from, 10, -50, "then stern-starboard");
    }
  }
}

TEST(DockingDistances, NoSegmentsNoDistances) {
  const LocalFrame f;
  DockingState s = ShipAlongside(f, 5144, 90);
  s.items.push_back(DistanceItem{});
  ComputeDockingDistances(s);
  EXPECT_TRUE(s.items.empty());
}

TEST(DockingDistances, ShoreAheadTakesTheNearestProperCrossing) {
  const LocalFrame f;
  std::vector<int32_t> segments;
  f.AddSegment(segments, -50, 800, 50, 800);
  f.AddSegment(segments, -50, 300, 50, 300);  // the nearer one, found second
  f.AddSegment(segments, 0, 100, 0, 200);  // collinear with the line ahead: no crossing
  f.AddSegment(segments, -50, 2000, 50, 2000);  // beyond a nautical mile
  std::optional<ShorePoint> hit = ShoreHitAhead(segments, f.Map(0, 0), 0);
  ASSERT_TRUE(hit.has_value());
  ExpectGround(f, hit->point, 0, 300, "hit");
  EXPECT_NEAR(hit->distance, 300, 0.02);
  EXPECT_FALSE(ShoreHitAhead(segments, f.Map(0, 0), 180).has_value());
  // A segment ending exactly on the line ahead is touched, and counts.
  std::vector<int32_t> touching;
  const PointI p = f.Centimetres(0, 0);
  const PointI on = f.Centimetres(0, 500);
  touching.insert(touching.end(), {on.x, on.y, on.x + 5000, on.y});
  hit = ShoreHitAhead(touching, PointD{p.x / 100.0, p.y / 100.0}, 0);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 500, 0.05);
}

TEST(DockingDistances, NearestShorePointIsOnTheClosestSegment) {
  const LocalFrame f;
  std::vector<int32_t> segments;
  EXPECT_FALSE(NearestShorePoint(segments, f.Map(0, 0)).has_value());
  f.AddSegment(segments, 100, -10, 100, 10);
  f.AddSegment(segments, -40, 30, -40, 60);  // nearest at its end (-40, 30): 50 m
  f.AddSegment(segments, 60, 10, 60, 10);  // a single point 60.8 m away
  std::optional<ShorePoint> near = NearestShorePoint(segments, f.Map(0, 0));
  ASSERT_TRUE(near.has_value());
  ExpectGround(f, near->point, -40, 30, "end point");
  EXPECT_NEAR(near->distance, 50, 0.02);
}

// ---- collection from the cache ----

class ShoreCollection : public TargetTest {
 protected:
  void SetUp() override {
    TargetTest::SetUp();
    ShoreCell cell(1);
    std::vector<std::vector<EdgeRef>> features;
    for (double east : {2900.0, 3100.0, -100.0}) {
      features.push_back({cell.Edge({frame.Centimetres(east, -1000), frame.Centimetres(east, 1000)})});
    }
    cell.Record(0, kLandAreaClass, 2, features);
    ASSERT_TRUE(cell.writer.WriteTo(dir.File("harbour.vtc")));
    const PointD lo = frame.Map(-20000, -20000), hi = frame.Map(20000, 20000);
    WriteCatalog(dir, {CellSpec("harbour", RectD{lo.x, lo.y, hi.x, hi.y})});
    ASSERT_TRUE(catalog.Load());
  }
  // Collects for the ship `north` metres north of the reference position.
  void CollectAt(double north) {
    const PointD p = frame.Map(0, north);
    double lon, lat;
    Mercator().Inverse(p.x, p.y, &lon, &lat);
    CollectShoreSegments(state, cache, lon, lat, p.x, p.y);
  }
  LocalFrame frame;
  TempFolder dir;
  CellCatalog catalog{dir.Path()};
  ShorelineCache cache{&catalog};
  DockingState state;
};

TEST_F(ShoreCollection, SegmentsWithinThreeKilometresOnceTheCacheHasTheCell) {
  CollectAt(0);  // the ship layer has not read the cell yet
  EXPECT_TRUE(state.segments.empty());
  EXPECT_EQ(state.collected, DockingState::kNotCollected);
  PlaceOwnShip(kDockingLon, kDockingLat);
  cache.Refresh();
  CollectAt(0);
  EXPECT_EQ(state.collected, 0);
  EXPECT_EQ(state.collectedCell, "harbour");
  // 2900 m (3350 map metres at 30 degrees north) is in, 3100 m is out.
  std::vector<int32_t> expected;
  frame.AddSegment(expected, 2900, -1000, 2900, 1000);
  frame.AddSegment(expected, -100, -1000, -100, 1000);
  EXPECT_EQ(state.segments, expected);
  const ShorelineEntry* entry = cache.Acquire("harbour");
  EXPECT_EQ(entry->inUse, 1);  // the collection gave its borrow back
  cache.Release(entry);
}

TEST_F(ShoreCollection, CollectsAgainOnlyAfterMovingMoreThan500Metres) {
  PlaceOwnShip(kDockingLon, kDockingLat);
  cache.Refresh();
  CollectAt(0);
  const double firstLat = state.collectedLat;
  CollectAt(499);
  EXPECT_EQ(state.collectedLat, firstLat);
  CollectAt(501);
  EXPECT_NE(state.collectedLat, firstLat);
  EXPECT_FALSE(state.segments.empty());
  CollectAt(50000);  // outside the cell: nothing collected, the key reset
  EXPECT_TRUE(state.segments.empty());
  EXPECT_EQ(state.collectedCell, "");
  EXPECT_EQ(state.collectedLat, DockingState::kNoPosition);
}

// ---- labels ----

TEST(DistanceLabels, ACollidingLabelMovesThreeLineWidthsAtATimeTheNearestFreeWay) {
  std::vector<RectD> occupied;
  const RectF box{0, 0, 20, 10};
  const LabelPlace first = PlaceDistanceLabel(box, 1, occupied);
  EXPECT_EQ(first.text.top, 0);
  EXPECT_EQ(first.box.top, -2);  // grown by 1.5 and rounded half away from zero
  EXPECT_EQ(first.box.bottom, 12);
  const LabelPlace second = PlaceDistanceLabel(box, 1, occupied);
  EXPECT_EQ(second.text.top, 15);  // +1..+4 and -1..-4 steps still overlap; +5 is free
  const LabelPlace third = PlaceDistanceLabel(box, 1, occupied);
  EXPECT_EQ(third.text.top, -15);
  EXPECT_EQ(occupied.size(), 3u);
  // With a wider line the steps grow with it.
  std::vector<RectD> wide;
  PlaceDistanceLabel(box, 2, wide);
  EXPECT_EQ(PlaceDistanceLabel(box, 2, wide).text.top, 18);
}

TEST(DistanceLabels, TheSearchForAFreePlaceEnds) {
  // Nowhere is free: the label stays where it belongs instead of searching for ever.
  std::vector<RectD> occupied{RectD{-1e300, -1e300, 1e300, 1e300}};
  const RectF box{100, 100, 150, 112};
  const LabelPlace place = PlaceDistanceLabel(box, 1, occupied);
  EXPECT_EQ(place.text.top, 100);
  EXPECT_EQ(occupied.size(), 2u);
}

}  // namespace
}  // namespace Vantir
