// Centring a chart view on the focused target, and the end of a course vector near the pole.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

#include "ais/course_vector.h"
#include "ais/ship_store.h"
#include "render/chart.h"
#include "render/chart_projection.h"
#include "tests/ais/target_fixture.h"

namespace Vantir {
namespace {

class CenterViewTest : public TargetTest {
 protected:
  void SetUp() override {
    TargetTest::SetUp();
    chart_.SetSize(600, 400);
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
  const PointD before = Centre();
  EXPECT_FALSE(store.CenterViewOnFocused(chart_));  // nothing focused
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    store.FindOrAddShip(7);  // no position yet
    store.SetFocused(7);
  }
  EXPECT_FALSE(store.CenterViewOnFocused(chart_));
  {
    std::lock_guard<std::mutex> lock(store.mutex);
    store.SetFocused(8);  // not in the store
  }
  EXPECT_FALSE(store.CenterViewOnFocused(chart_));
  EXPECT_EQ(Centre().x, before.x);
  EXPECT_EQ(Centre().y, before.y);
}

TEST(CourseVectorEndTest, NoEndOverThePole) {
  Viewport v;
  v.scale = 0.01;
  double x, y;
  ChartProjection().Forward(10, 84.9, &x, &y);
  v.offsetX = 256 - x * v.scale;
  v.offsetY = 256 + y * v.scale;
  double ex = -1, ey = -1;
  // 5 km north, then 50,000 km north (over the pole), then 50,000 km east (along the parallel).
  ASSERT_TRUE(CourseVectorEnd(v, ChartProjection(), ChartEllipsoid(), 256, 256, 0, 5000, &ex, &ey));
  EXPECT_NEAR(ex, 256, 1e-6);
  EXPECT_LT(ey, 256);
  ex = ey = -1;
  EXPECT_FALSE(CourseVectorEnd(v, ChartProjection(), ChartEllipsoid(), 256, 256, 0, 5e7, &ex, &ey));
  EXPECT_EQ(ex, -1);
  EXPECT_EQ(ey, -1);
  EXPECT_TRUE(CourseVectorEnd(v, ChartProjection(), ChartEllipsoid(), 256, 256, 90, 5e7, &ex, &ey));
  EXPECT_TRUE(std::isfinite(ex));
}

}  // namespace
}  // namespace Vantir
