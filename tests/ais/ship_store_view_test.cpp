// Centring a chart view on the focused target.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

#include "ais/ship_store.h"
#include "render/frame/chart.h"
#include "render/geometry/chart_projection.h"
#include "tests/ais/target_fixture.h"

namespace Vantir {
namespace {

class CenterViewTest : public TargetTest {
 protected:
  void SetUp() override {
    TargetTest::SetUp();
    chart_.SetSize(600, 400);
    // The view starts on an area near the map's origin, away from both targets, so a view that did
    // not move cannot pass.
    chart_.FitMapRect(RectD{0, 0, 1e6, 1e6}, 1.0);
  }
  PointD Centre() { return chart_.ViewportRef().GetCenter(false); }
  Chart chart_;
};

TEST_F(CenterViewTest, CentresOnTheFullRecordElseTheCompactPosition) {
  double x, y, px, py;
  ChartProjection().Forward(121.5, 31.2, &x, &y);
  ChartProjection().Forward(122.0, 30.0, &px, &py);
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    // Ship 5 has a full record and 6 only a compact position, so each focus takes a different
    // source for the centre.
    ShipRecord* ship = store.FindOrAddShip(5);
    ship->lon = 121500000;
    ship->lat = 31200000;
    ship->x = x;
    ship->y = y;
    ShipPosition* position = store.FindOrAddPosition(6);
    position->lon = 122000000;
    position->lat = 30000000;
    position->x = px;
    position->y = py;
    store.SetFocused(5);
  }
  ASSERT_TRUE(store.CenterViewOnFocused(chart_));
  EXPECT_NEAR(Centre().x, x, 1);
  EXPECT_NEAR(Centre().y, y, 1);
  // A nautical mile each way fills the view's shorter side.
  const Viewport& v = chart_.ViewportRef();
  // The view is 600 by 400 pixels, so 3704 metres of map must span 400, about 0.108 pixels per
  // metre.
  EXPECT_NEAR(2 * 1852 * v.scale, 400, 1);

  {
    std::lock_guard<std::mutex> lock(store.mutex);
    store.SetFocused(6);
  }
  ASSERT_TRUE(store.CenterViewOnFocused(chart_));
  EXPECT_NEAR(Centre().x, px, 1);
  EXPECT_NEAR(Centre().y, py, 1);
}

TEST_F(CenterViewTest, NoFocusOrNoPositionLeavesTheViewAlone) {
  // All three refusals are measured against this one centre, so a shift by any of them shows at
  // the end.
  const PointD before = Centre();
  EXPECT_FALSE(store.CenterViewOnFocused(chart_));  // nothing focused
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    // A new ship's map coordinates are kNoMapCoordinate, which must not be used as a place to
    // centre on.
    store.FindOrAddShip(7);  // no position yet
    store.SetFocused(7);
  }
  EXPECT_FALSE(store.CenterViewOnFocused(chart_));
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    store.SetFocused(8);  // not in the store
  }
  EXPECT_FALSE(store.CenterViewOnFocused(chart_));
  // Compared exactly, because a refused call must not move the view at all.
  EXPECT_EQ(Centre().x, before.x);
  EXPECT_EQ(Centre().y, before.y);
}

}  // namespace
}  // namespace Vantir
