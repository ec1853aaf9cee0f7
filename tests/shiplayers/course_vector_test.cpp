// The end of a course vector near the pole.
#include <gtest/gtest.h>

#include <cmath>

#include "chartdata/viewport.h"
#include "render/geometry/chart_projection.h"
#include "shiplayers/course_vector.h"

namespace Vantir {
namespace {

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
