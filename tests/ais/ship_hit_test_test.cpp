// Hit testing ships on a chart view: bands by scale, the drawn hull centre, overlapping ships,
// nearest candidate, and empty water.
#include <gtest/gtest.h>

#include <cmath>

#include "ais/ship_geometry.h"
#include "chartdata/viewport.h"
#include "tests/ais/target_fixture.h"

namespace Vantir {
namespace {

constexpr float kPixelMm = 0.2f;

class HitTestTest : public TargetTest {
 protected:
  // A view at scale 1:denominator (at the equator's measure) with map point (x0, y0) at pixel (500, 500).
  Viewport View(double denominator) {
    Viewport v;
    v.screenWidth = 1000;
    v.screenHeight = 1000;
    v.scale = (1000.0 / kPixelMm) / denominator;
    v.offsetX = 500 - x0 * v.scale;
    v.offsetY = 500 + y0 * v.scale;
    return v;
  }
  // Adds a ship heading north at screen offset (dx, dy) pixels from (500, 500) of `view`.
  void AddShip(uint32_t mmsi, const Viewport& view, double dx, double dy, uint16_t length = 0, uint16_t width = 0,
               uint16_t left = 0, uint16_t trail = 0) {
    std::lock_guard<std::mutex> lock(store.mutex);
    ShipRecord* s = store.FindOrAddShip(mmsi);
    view.ScreenToMap(500 + dx, 500 + dy, &s->x, &s->y);
    double lon, lat;
    projection.Inverse(s->x, s->y, &lon, &lat);
    s->lat = int32_t(std::lround(lat * 1e6));
    s->lon = int32_t(std::lround(lon * 1e6));
    s->hdg = 0;
    s->length = length, s->width = width, s->left = left, s->trail = trail;
  }
  int32_t Click(const Viewport& view, double x, double y, bool* changed) {
    return store.HitTest(view, x, y, changed, kPixelMm, projection);
  }
  void SetUp() override {
    TargetTest::SetUp();
    projection.Forward(121.5, 31.2, &x0, &y0);
  }
  double x0 = 0, y0 = 0;
};

TEST_F(HitTestTest, SmallScalesKeepTheFocus) {
  const Viewport v = View(2000000);
  AddShip(1, v, 0, 0);
  { std::lock_guard<std::mutex> lock(store.mutex); store.SetFocused(77); }
  bool changed = true;
  EXPECT_EQ(Click(v, 500, 500, &changed), 77);
  EXPECT_FALSE(changed);
}

TEST_F(HitTestTest, OverlappingShipsCycleAndEmptyWaterClears) {
  const Viewport v = View(100000);
  AddShip(1, v, 0, 0);
  AddShip(2, v, 0, 0);  // drawn on top
  bool changed = false;
  EXPECT_EQ(Click(v, 500, 502, &changed), 2);
  EXPECT_TRUE(changed);
  EXPECT_EQ(Click(v, 500, 502, &changed), 1);  // the focused upper one gives way
  EXPECT_EQ(Click(v, 500, 502, &changed), 2);
  EXPECT_EQ(Click(v, 900, 900, &changed), int32_t(kNoMmsi));
  EXPECT_TRUE(changed);
  EXPECT_EQ(store.SelectedShipId(), int32_t(kNoMmsi));
}

TEST_F(HitTestTest, BesideTheRingsTheNearerShipWins) {
  const Viewport v = View(100000);
  AddShip(1, v, 0, 0);
  AddShip(2, v, 20, 0);
  // Symbols 6 mm long (30 px), apex up: (512, 488) lies in both squares but in neither triangle.
  bool changed;
  EXPECT_EQ(Click(v, 512, 488, &changed), 2);
}

TEST_F(HitTestTest, AHullIsHitWhereItIsDrawn) {
  const Viewport v = View(10000);
  // 100 m by 20 m, position reference at the stern on the port side.
  AddShip(1, v, 0, 0, 1000, 200, 0, 0);
  double sx, sy;
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    v.MapToScreenD(store.FindShip(1)->x, store.FindShip(1)->y, &sx, &sy);
  }
  const HullPlacement h = PlaceHull(1000, 200, 0, 0, 31.2, projection, v.scale, kPixelMm, sx, sy, M_PI / 2);
  ASSERT_TRUE(h.drawHull);
  EXPECT_NEAR(h.y, sy - h.lengthPx / 2, 1e-6);  // the centre lies half a length ahead of the stern
  EXPECT_NEAR(h.x, sx + h.widthPx / 2, 1e-6);   // and half a beam to starboard
  bool changed;
  EXPECT_EQ(Click(v, h.x, h.y, &changed), 1);
  // Behind the reference point there is no hull.
  EXPECT_EQ(Click(v, sx, sy + h.lengthPx / 3, &changed), int32_t(kNoMmsi));
}

TEST_F(HitTestTest, ShipsBeyondTheHullLimitsAreTestedAsSymbols) {
  const Viewport v = View(10000);
  AddShip(1, v, 0, 0, 6000, 500, 250, 3000);  // 600 m: no hull
  bool changed;
  // A symbol at this scale spans 30 px around the reported point; a 600 m hull would span far more.
  EXPECT_EQ(Click(v, 500, 495, &changed), 1);
  EXPECT_EQ(Click(v, 500, 440, &changed), int32_t(kNoMmsi));
}

TEST(ShipGeometry, SymbolAndHullPointNorthAtAQuarterTurn) {
  PointI p[8];
  RectI box;
  ShipSymbolOutline(p, &box, 100, 100, M_PI / 2, 1, 0.2f);
  EXPECT_EQ(p[0].x, 100);
  EXPECT_EQ(p[0].y, 93);  // 7.5 px above the centre: 92.5 rounds to 93
  EXPECT_GT(p[1].x, 100);      // starboard to the right
  EXPECT_EQ(p[3].x, p[0].x);
  ShipHullOutline(p, &box, 60, 20, 100, 100, M_PI / 2);
  EXPECT_EQ(p[0].x, 100);
  EXPECT_EQ(p[0].y, 70);
  EXPECT_GT(p[1].x, p[0].x);
  EXPECT_EQ(box.top, 70);
  EXPECT_EQ(box.bottom, 130);
  EXPECT_EQ(p[7].y, p[0].y);
}

}  // namespace
}  // namespace Vantir
