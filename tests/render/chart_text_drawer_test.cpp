// The chart text drawer: font size from points, S-52 justification and offsets, the halo.
#include "render/painter/chart_text_drawer.h"

#include <gtest/gtest.h>

#include "render/canvas/canvas.h"
#include "tests/support/painter_fixture.h"

namespace Vantir {
namespace {

using TestSupport::PixelTarget;

TEST(ComputeTextBoxTest, JustificationAndOffsets) {
  struct Case {
    int32_t h, v;
    int8_t xo, yo;
    float left, top;
  } cases[] = {
      {1, 1, 0, 0, 100 - 20, 50 - 10},  // centre, bottom: bottom centre on the anchor
      {2, 2, 0, 0, 100 - 40, 50 - 5},   // right, centre
      {3, 3, 0, 0, 100, 50},            // left, top
      {3, 3, 2, 0, 110, 50},            // x offset 2: one text height right
      {3, 3, 0, -1, 100, 40},           // y offset -1: one text height up
      {7, 0, -3, 2, 85, 70},            // any other code: left, top
  };
  for (const Case& c : cases) {
    RectF b = ComputeTextBox(100, 50, 40, 10, c.h, c.v, c.xo, c.yo);
    EXPECT_FLOAT_EQ(b.left, c.left) << c.h << c.v << int(c.xo) << int(c.yo);
    EXPECT_FLOAT_EQ(b.top, c.top);
    EXPECT_FLOAT_EQ(b.right, c.left + 40);
    EXPECT_FLOAT_EQ(b.bottom, c.top + 10);
  }
}

TEST(ChartTextDrawerTest, FontSizeFollowsPointsAndPixelSize) {
  PixelTarget t(100, 50);
  ChartTextDrawer drawer;
  drawer.BindCanvas(&t.canvas);
  EXPECT_NEAR(t.canvas.CurrentState().fontSize, 21.06f, 1e-4);
  drawer.SetPixelSizeMm(0.0f);  // ignored
  EXPECT_NEAR(t.canvas.CurrentState().fontSize, 21.06f, 1e-4);
  drawer.SetPixelSizeMm(0.351f);
  EXPECT_NEAR(t.canvas.CurrentState().fontSize, 12.0f, 1e-4);
  // The same font again does not touch the canvas.
  t.canvas.SetFont("Other", 5.0f);
  drawer.SetFont("", 12.0f, false, false);
  EXPECT_EQ(t.canvas.CurrentState().fontFamily, "Other");
  drawer.SetFont("", 10.0f, false, true);
  EXPECT_EQ(t.canvas.CurrentState().fontFamily, "");
  EXPECT_TRUE(t.canvas.CurrentState().bold);
  EXPECT_NEAR(t.canvas.CurrentState().fontSize, 10.0f, 1e-4);
}

TEST(ChartTextDrawerTest, TextSitsOnItsAnchorAndNothingWithoutCanvas) {
  ChartTextDrawer loose;
  RectF none = loose.MeasureText(10, 10, "ABC", 1, 1, 0, 0);
  EXPECT_EQ(none.Width(), 0.0f);

  PixelTarget t(200, 100);
  ChartTextDrawer drawer;
  drawer.BindCanvas(&t.canvas);
  RectF plain = t.canvas.MeasureText(100, 50, "Wreck");
  RectF box = drawer.MeasureText(100, 50, "Wreck", 1, 1, 0, 0);
  EXPECT_NEAR((box.left + box.right) / 2, plain.left, 0.01);
  EXPECT_NEAR(box.bottom, plain.top, 0.01);
  EXPECT_EQ(drawer.MeasureText(100, 50, "", 1, 1, 0, 0).Width(), 0.0f);

  drawer.SetColor(Color{255, 0, 0, 255});
  drawer.DrawText(100, 50, "Wreck", 1, 1, 0, 0);
  t.Finish();
  // Ink only above the anchor and around its x.
  ImageLock lock;
  lock.Lock(&t.image);
  RectI ink;
  ASSERT_TRUE(lock.OpaqueBounds(Color{0, 0, 0, 0}, &ink));
  EXPECT_LE(ink.bottom, 51);
  EXPECT_LT(ink.left, 100);
  EXPECT_GT(ink.right, 100);
}

TEST(ChartTextDrawerTest, HaloSurroundsTheText) {
  PixelTarget t(120, 60);
  ChartTextDrawer drawer;
  drawer.BindCanvas(&t.canvas);
  drawer.SetFont("", 16.0f, false, true);
  drawer.SetColor(Color{255, 255, 255, 255});
  drawer.halo = true;
  drawer.haloColor = Color{0, 0, 255, 255};
  drawer.DrawText(10, 10, "III", 3, 3, 0, 0);
  t.Finish();
  // Along a row through the letters: blue halo pixels on both sides of white text pixels.
  ImageLock lock;
  lock.Lock(&t.image);
  int white = 0, blue = 0;
  for (int y = 10; y < 50; ++y) {
    for (int x = 0; x < 120; ++x) {
      Color c = lock.PixelAt(x, y);
      if (c.a > 200 && c.r > 200 && c.g > 200) ++white;
      if (c.a > 200 && c.b > 200 && c.r < 60) ++blue;
    }
  }
  EXPECT_GT(white, 20);
  EXPECT_GT(blue, 20);
  EXPECT_EQ(t.canvas.CurrentState().textColor, (Color{255, 255, 255, 255}));
}

}  // namespace
}  // namespace Vantir
