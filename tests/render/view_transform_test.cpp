// View transform: agreement with the viewport, its inverse, decimation of polylines and the
// world box of screen rectangles.
#include "render/geometry/view_transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace Vantir {
namespace {

// Rotation is given in hundredths of a degree, so 4500 is 45 degrees. The pivot lies 500 m east
// and 700 m south of the view's centre, so a turn also shifts the centre and a transform that
// ignored the pivot would not match the viewport.
Viewport MakeView(int32_t rotation) {
  Viewport v;
  v.screenWidth = 800;
  v.screenHeight = 600;
  v.snapScale = false;
  v.ZoomBy(1000);
  v.CenterOn(1.3e7, 3.6e6);
  v.SetRotationCenter(PointD{1.3e7 + 500, 3.6e6 - 700});
  v.SetRotation(rotation);
  return v;
}

TEST(ViewTransform, MatchesTheViewportAndInvertsExactly) {
  for (int32_t rotation : {0, 4500, 12345, 27000}) {
    const Viewport v = MakeView(rotation);
    ViewTransform t;
    t.Setup(v, 2);
    EXPECT_EQ(t.Rotated(), rotation != 0);
    for (double dx : {-3000.0, 0.0, 2500.0})
      for (double dy : {-1000.0, 40.0, 1800.0}) {
        const double mx = 1.3e7 + dx, my = 3.6e6 + dy;
        double sx, sy, tx, ty;
        v.MapToScreenD(mx, my, &sx, &sy);
        // The viewport takes metres and the transform centimetres, hence the factor 100 here and
        // in the inverse check below.
        t.WorldToScreen(mx * 100, my * 100, &tx, &ty);
        EXPECT_NEAR(tx, sx, 1e-6) << rotation;
        EXPECT_NEAR(ty, sy, 1e-6) << rotation;
        double X, Y;
        t.ScreenToWorld(tx, ty, &X, &Y);
        EXPECT_NEAR(X, mx * 100, 1e-3);
        EXPECT_NEAR(Y, my * 100, 1e-3);
      }
  }
  // Before Setup each point maps to (0, 0). x and y start at 1 so that the zeros must really have
  // been written.
  ViewTransform fresh;
  double x = 1, y = 1;
  fresh.WorldToScreen(123456, 654321, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST(ViewTransform, ResolutionAndDecimation) {
  Viewport v;
  v.scale = 0.01;
  ViewTransform t;
  t.Setup(v, 2);
  // 0.01 px per metre is 100 m, or 10000 cm, per pixel; the decimation is that times the pixel
  // distance given to Setup, so 2 px give 20000.
  EXPECT_DOUBLE_EQ(t.Resolution(), 10000);
  EXPECT_EQ(t.Decimation(), 20000);
  t.Setup(v, 3);
  EXPECT_EQ(t.Decimation(), 30000);
  t.Setup(v, 0);
  EXPECT_EQ(t.Decimation(), 30000) << "0 keeps the earlier distance";
  v.scale = 100;  // 1 cm per pixel, a third of a pixel rounds to 0: at least 1
  t.Setup(v, 1);
  EXPECT_EQ(t.Decimation(), 1);
}

TEST(ViewTransform, ProjectPointsDecimates) {
  Viewport v;
  v.scale = 0.01;  // 10000 cm per pixel
  ViewTransform t;
  t.Setup(v, 1);  // decimation 10000
  // ProjectPoints is given no buffer size, so this must hold the longest input, five points.
  std::vector<PointI> out(8);
  struct Case {
    const char* what;
    std::vector<PointI> in;
    size_t kept;
  } cases[] = {
      {"two equal points keep both", {{5, 5}, {5, 5}}, 2},
      {"middle points near the first drop", {{0, 0}, {100, 100}, {9999, -9999}, {5000, 0}, {20, 20}}, 2},
      {"a move along one axis survives", {{0, 0}, {10000, 0}, {10000, 9999}, {0, 0}}, 3},
      {"a single point", {{7, 7}}, 1},
      {"kept points become the reference", {{0, 0}, {10000, 0}, {15000, 0}, {20000, 0}, {0, 0}}, 4},
      {"extreme coordinates do not overflow", {{-2147483647, 0}, {2147483647, 0}, {0, 0}}, 3},
  };
  // The first and last points are kept; one in between is dropped when both its x and y differ by
  // less than 10000 from the last kept point. In the fifth case 15000 is only 5000 past the kept
  // 10000 and goes, while 20000 is a full 10000 past it and stays.
  for (const auto& c : cases) {
    EXPECT_EQ(t.ProjectPoints(c.in.data(), static_cast<int32_t>(c.in.size()), out.data()), static_cast<int32_t>(c.kept))
        << c.what;
  }
  EXPECT_EQ(t.ProjectPoints(nullptr, 0, out.data()), 0);

  const std::vector<PointI> line = {{0, 0}, {100000, 200000}, {-300000, 50000}};
  RectI box;
  ASSERT_EQ(t.ProjectPointsBounded(line.data(), 3, out.data(), &box), 3);
  int32_t x, y;
  // The box's top left joins the smallest x of the third point with the largest y of the second,
  // so no single point yields it.
  t.WorldToScreenI(-300000, 200000, &x, &y);
  EXPECT_EQ(box.left, x);
  EXPECT_EQ(box.top, y);
  t.WorldToScreenI(100000, 0, &x, &y);
  EXPECT_EQ(box.right, x);
  EXPECT_EQ(box.bottom, y);
  EXPECT_EQ(out[0].x, 256);
  EXPECT_EQ(out[1].x, 266);  // 100000 cm = 1000 m = 10 px
  // 200000 cm north is 20 px, and screen y grows downwards: 256 - 20 = 236.
  EXPECT_EQ(out[1].y, 236);
}

TEST(ViewTransform, ScreenRectToWorld) {
  const Viewport v = MakeView(0);
  ViewTransform t;
  t.Setup(v, 1);
  const RectI world = t.ScreenRectToWorld(RectI{0, 0, 800, 600});
  double x0, y0, x1, y1;
  // The lower left screen corner gives the smallest world x and y, because world y grows upwards.
  v.ScreenToMap(0, 600, &x0, &y0);
  v.ScreenToMap(800, 0, &x1, &y1);
  EXPECT_EQ(world, (RectI{RoundToInt32(x0 * 100), RoundToInt32(y0 * 100), RoundToInt32(x1 * 100), RoundToInt32(y1 * 100)}));

  // Rotated by 90 degrees: the box of the four corners.
  const Viewport r = MakeView(9000);
  t.Setup(r, 1);
  const RectI rw = t.ScreenRectToWorld(RectI{0, 0, 800, 600});
  // After a quarter turn the 800 px side runs along world y, so width to height is 0.75; the
  // tolerance absorbs rounding to whole centimetres.
  EXPECT_NEAR(static_cast<double>(rw.right - rw.left) / (rw.bottom - rw.top), 600.0 / 800.0, 1e-3);

  Viewport whole;  // the world is 512 px wide: a bigger rectangle is clamped
  t.Setup(whole, 1);
  EXPECT_EQ(t.ScreenRectToWorld(RectI{-1000, -1000, 2000, 2000}),
            (RectI{-WorldHalfExtentCm, -WorldHalfExtentCm, WorldHalfExtentCm, WorldHalfExtentCm}));
}

}  // namespace
}  // namespace Vantir
