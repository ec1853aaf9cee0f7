// Mercator projection and viewport: conversions, zoom limits, rotation and the world clamp.
#include "chartdata/viewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Vantir {
namespace {

// Checks the conversions between longitude and latitude, projected metres and screen pixels.
// Mercator turns degrees into map metres and back, and Viewport places those metres on the screen
// through its scale, offset and rotation. The scale denominator tests join the two, since the true
// scale at a map point depends on the projection.
TEST(Mercator, ForwardClampsAndInverseRoundTrips) {
  Mercator m;
  double x, y;
  m.Forward(0, 0, &x, &y);
  EXPECT_DOUBLE_EQ(x, 0);
  EXPECT_DOUBLE_EQ(y, 0);
  double x1, y1, x2, y2;
  // Longitude 200 is held at 180 and latitude 90 at the limit used on the next line; an unclamped
  // pole would have no finite y.
  m.Forward(200, 90, &x1, &y1);
  m.Forward(180, 85.08405905, &x2, &y2);
  EXPECT_DOUBLE_EQ(x1, x2);
  EXPECT_DOUBLE_EQ(y1, y2);
  EXPECT_NEAR(y2, 20037508.34, 0.05);
  m.Forward(121.5, 31.2, &x, &y);
  double lon, lat;
  m.Inverse(x, y, &lon, &lat);
  EXPECT_NEAR(lon, 121.5, 1e-9);
  EXPECT_NEAR(lat * 0.017453292519943295, 31.2 * 0.017453292519943295, 1e-6);
}

TEST(Mercator, InverseLatitudeIsExactToTheLastBits) {
  // Map y from the isometric latitude in closed form, which keeps full precision at every latitude.
  Mercator m;
  m.SetTrueScaleLatitude(22.5);
  const double e = m.eccentricity;
  for (double lat : {1e-12, -3e-7, 0.01, 1.0, 22.3, -33.75, 45.0, 60.5, 80.0, -85.0}) {
    const double phi = lat * 0.017453292519943295;
    // The asinh form avoids the rounding loss near the equator that a logarithm of a value close
    // to 1 would bring.
    const double y =
        m.scaleRadius * (std::asinh(std::tan(phi)) - e * std::atanh(e * std::sin(phi)));
    double lon = 0, back = 0;
    m.Inverse(1000, y, &lon, &back);
    // The tolerance is relative to the latitude, so 1e-12 degrees must come back within about
    // 1.8e-27.
    EXPECT_NEAR(back, lat, 8 * std::numeric_limits<double>::epsilon() * std::fabs(lat)) << lat;
  }
}

TEST(Mercator, TrueScaleLatitudeSetsParallelRadius) {
  Mercator m;
  m.SetTrueScaleLatitude(30);
  // On the ellipsoid the ratio is cos 30 / sqrt(1 - e² sin² 30), slightly above the 0.86603 of a
  // sphere.
  EXPECT_NEAR(m.scaleRadius / m.semiMajorAxis, 0.86675, 1e-5);
  m.SetTrueScaleLatitude(1e-11);
  EXPECT_EQ(m.trueScaleLatitude, 0);
  EXPECT_EQ(m.scaleRadius, m.semiMajorAxis);
  m.SetTrueScaleLatitude(89);
  EXPECT_EQ(m.trueScaleLatitude, Mercator::kMaxLatitude);
}

TEST(Viewport, SetRotationNormalises) {
  Viewport v;
  v.SetRotation(-100);
  // A full turn is 36000, so -100 becomes 35900 and two turns become 0.
  EXPECT_EQ(v.GetRotation(), 35900);
  v.SetRotation(72000);
  EXPECT_EQ(v.GetRotation(), 0);
}

TEST(Viewport, ZoomSnapsAndRefusesOutOfRange) {
  Viewport v;
  v.ZoomBy(0.5);
  EXPECT_DOUBLE_EQ(v.scale * Viewport::kWorldWidth, 256);
  Viewport before = v;
  v.ZoomBy(0);
  v.ZoomBy(-1);
  v.ZoomBy(0.9e-6 / v.scale);  // below 1e-6 pixels per metre
  EXPECT_TRUE(v.SameView(before));
  v.ZoomBy(1.01e-6 / v.scale);
  // The world width is snapped to whole pixels. Taking the world as twice 20037508.34 metres,
  // 1.01e-6 gives about 40.48 pixels, which becomes 41; 40 would fall below the smallest scale.
  EXPECT_DOUBLE_EQ(v.scale * Viewport::kWorldWidth, 41);
}

TEST(Viewport, ScreenMapRoundTripUnderRotation) {
  Viewport v;
  v.screenWidth = 800;
  v.screenHeight = 600;
  v.ZoomBy(64);
  // The rotation centre differs from the view centre, so the round trip also covers the shift that
  // rotation causes.
  v.SetRotationCenter(PointD{1e6, 2e6});
  v.SetRotation(3000);
  v.CenterOn(1.2e6, 2.1e6);
  double sx, sy, x, y;
  v.MapToScreenD(1.25e6, 2.05e6, &sx, &sy);
  v.ScreenToMap(sx, sy, &x, &y);
  EXPECT_NEAR(x, 1.25e6, 1e-6);
  EXPECT_NEAR(y, 2.05e6, 1e-6);
  PointD c = v.GetCenter(false);
  EXPECT_NEAR(c.x, 1.2e6, 1e-6);
  EXPECT_NEAR(c.y, 2.1e6, 1e-6);
  // The map rectangle of the whole screen holds all four corners.
  RectD r = v.ScreenRectToMap(RectD{0, 0, 800, 600}, false);
  for (auto [px, py] : {std::pair{0.0, 0.0}, {800.0, 0.0}, {0.0, 600.0}, {800.0, 600.0}}) {
    v.ScreenToMap(px, py, &x, &y);
    EXPECT_GE(x, r.left - 1e-6);
    EXPECT_LE(x, r.right + 1e-6);
    EXPECT_GE(y, r.top - 1e-6);
    EXPECT_LE(y, r.bottom + 1e-6);
  }
}

TEST(Viewport, ClampBringsWorldBackToTheEdge) {
  Viewport v;
  v.screenWidth = 1000;
  v.offsetX = -5000;  // world far off the left edge
  v.ClampWorldInView();
  // The world moves only until its right edge touches the left edge of the screen.
  EXPECT_DOUBLE_EQ(v.worldOnScreen.right, 0);
}

TEST(Viewport, ScaleDenominators) {
  Viewport v;
  v.scale = 0.005;
  // Snapping would alter the scale, and the denominators below could not be met exactly.
  v.snapScale = false;
  Mercator m;
  // At 0.005 pixels per metre one pixel covers 200 metres; with 0.2 millimetre pixels that is 200
  // / 0.0002 = 1,000,000.
  EXPECT_NEAR(v.ScaleDenominatorAt(0, 0, m, 0.2f, nullptr), 1000000, 1e-3 * 1000000 * 1e-4);
  Viewport before = v;
  // A denominator of 50 is refused and leaves the view unchanged.
  v.SetScaleDenominatorAt(50, 0, 0, m, 0.2f);
  EXPECT_TRUE(v.SameView(before));
  v.screenWidth = v.screenHeight = 1000;
  v.CenterOn(1e6, 3e6);
  v.SetScaleDenominatorAt(25000, 1e6, 3e6, m, 0.2f);
  // The scale is read at the same point where it was set, because Mercator stretch changes with
  // latitude.
  EXPECT_NEAR(v.ScaleDenominatorAt(1e6, 3e6, m, 0.2f), 25000, 25000 * 1e-9);
}

}  // namespace
}  // namespace Vantir
