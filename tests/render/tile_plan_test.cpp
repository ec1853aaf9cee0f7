// The tile planner: keys of a view, their drawing order, tiles beyond the world's edge, level keys.
#include "render/tiles/tile_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace Vantir {
namespace {

// A view of w x h pixels at one pixel per metre whose map origin sits at screen (ox, oy).
Viewport MakeView(int32_t w, int32_t h, double ox, double oy, double scale = 1.0, int32_t rotation = 0) {
  Viewport v;
  v.screenWidth = w;
  v.screenHeight = h;
  v.scale = scale;
  v.offsetX = ox;
  v.offsetY = oy;
  if (rotation != 0) {
    v.rotation = rotation;
    double a = rotation / 100.0 * M_PI / 180.0;
    v.rotationSin = std::sin(a);
    v.rotationCos = std::cos(a);
  }
  return v;
}

TEST(TilePlanTest, ViewOnTileCornersGetsTwelveKeysAndOnePixelMoreGetsTwenty) {
  struct Case {
    double ox, oy;
    size_t keys;
  } cases[] = {{0, 0, 12}, {1, 1, 20}, {-256, 512, 12}, {-255, 511, 20}};
  for (const Case& c : cases) {
    Viewport v = MakeView(1024, 768, c.ox, c.oy);
    TilePlan plan;
    plan.Build(v.GetScreenRect(), v, 256);
    EXPECT_EQ(plan.keys.size(), c.keys) << c.ox << "," << c.oy;
    std::set<uint64_t> unique(plan.keys.begin(), plan.keys.end());
    EXPECT_EQ(unique.size(), plan.keys.size());
    // The centre tile comes first, and its screen rectangle holds the view's centre.
    EXPECT_EQ(plan.keys.front(), MakeTileKey(plan.centreColumn, plan.centreRow));
    RectI r = plan.TileScreenRect(plan.keys.front(), 256);
    EXPECT_TRUE(r.left <= 512 && 512 < r.right && r.top <= 384 && 384 < r.bottom);
    // Every planned tile meets the screen and all tiles together cover it.
    int64_t area = 0;
    for (uint64_t key : plan.keys) {
      RectI t = plan.TileScreenRect(key, 256);
      EXPECT_TRUE(t.right > 0 && t.left < 1024 && t.bottom > 0 && t.top < 768);
      area += int64_t(std::min(t.right, 1024) - std::max(t.left, 0)) * (std::min(t.bottom, 768) - std::max(t.top, 0));
    }
    EXPECT_EQ(area, 1024 * 768);
  }
}

TEST(TilePlanTest, DrawingOrderIsDistanceThenColumnThenNorthernRow) {
  Viewport v = MakeView(1024, 768, 1, 1);
  TilePlan plan;
  plan.Build(v.GetScreenRect(), v, 256);
  for (size_t i = 1; i < plan.keys.size(); ++i) {
    EXPECT_TRUE(plan.DrawsBefore(plan.keys[i - 1], plan.keys[i])) << i;
  }
  // Ties at equal distance: smaller column first, then the larger row.
  plan.centreColumn = 0;
  plan.centreRow = 0;
  EXPECT_TRUE(plan.DrawsBefore(MakeTileKey(-1, 0), MakeTileKey(0, 1)));
  EXPECT_TRUE(plan.DrawsBefore(MakeTileKey(0, 1), MakeTileKey(0, -1)));
  EXPECT_TRUE(plan.DrawsBefore(MakeTileKey(0, 1), MakeTileKey(1, 1)));

  TilePlan again;
  again.Build(v.GetScreenRect(), v, 256);
  EXPECT_EQ(again.keys, plan.keys);
}

TEST(TilePlanTest, TileIndexPutsEdgePointsInTheNextTile) {
  Viewport v = MakeView(1024, 768, 0, 0);
  TileIndex t = TilePlan::TileIndexAt(v, 256, -256, 256);  // level pixel (256, -256)
  EXPECT_EQ(t.column, 1);
  EXPECT_EQ(t.row, -1);
  EXPECT_EQ(t.x, 0);
  EXPECT_EQ(t.y, 0);
  t = TilePlan::TileIndexAt(v, 10.4, 20.6, 256);  // north of the origin: row 1, 235.4 px from its top
  EXPECT_EQ(t.column, 0);
  EXPECT_EQ(t.row, 1);
  EXPECT_EQ(t.x, 10);
  EXPECT_EQ(t.y, 235);
  t = TilePlan::TileIndexAt(v, 255.7, 0, 256);  // rounds onto the next tile's edge
  EXPECT_EQ(t.column, 1);
  EXPECT_EQ(t.x, 0);
}

TEST(TilePlanTest, AViewPastTheWorldsEdgePlansNothingAndKeepsTheLevel) {
  Viewport v = MakeView(1024, 768, 0, 0);
  TilePlan plan;
  plan.Build(v.GetScreenRect(), v, 256);
  uint64_t level = plan.LevelKey();
  int32_t centreColumn = plan.centreColumn;
  // The world's east edge lies 21,000 km west of the screen.
  Viewport away = MakeView(1024, 768, -3.0e7, 0);
  plan.Build(away.GetScreenRect(), away, 256);
  EXPECT_TRUE(plan.keys.empty());
  EXPECT_EQ(plan.LevelKey(), level);
  EXPECT_EQ(plan.centreColumn, centreColumn);
}

TEST(TilePlanTest, RotatedViewAtTheEdgeSkipsTilesWhollyOutsideTheWorld) {
  // Small scale: the world is 400 px wide and sits in the middle of an 800 x 800 view, turned 45
  // degrees, so the screen corners and many tiles of the visible box lie beyond the world.
  const double scale = 400.0 / Viewport::kWorldWidth;
  Viewport v = MakeView(800, 800, 400, 400, scale, 4500);
  TilePlan plan;
  plan.Build(v.GetScreenRect(), v, 64);
  ASSERT_FALSE(plan.keys.empty());
  // The world's screen box is about 566 px square: 81 or more tiles of 64 cover it; the diamond
  // itself needs far fewer.
  RectD box = v.WorldRectToScreen(RectD{-Viewport::kWorldHalf, -Viewport::kWorldHalf, Viewport::kWorldHalf,
                                        Viewport::kWorldHalf});
  size_t boxTiles = size_t(std::ceil((box.right - box.left) / 64.0) + 1) * size_t(std::ceil((box.bottom - box.top) / 64.0) + 1);
  EXPECT_LT(plan.keys.size(), boxTiles * 3 / 4);
  bool straddling = false;
  for (uint64_t key : plan.keys) {
    RectI t = plan.TileScreenRect(key, 64);
    int inside = 0;
    for (double sx : {double(t.left), double(t.right)}) {
      for (double sy : {double(t.top), double(t.bottom)}) {
        double mx, my;
        v.ScreenToMap(sx, sy, &mx, &my);
        if (std::fabs(mx) <= Viewport::kWorldHalf && std::fabs(my) <= Viewport::kWorldHalf) ++inside;
      }
    }
    if (inside > 0 && inside < 4) straddling = true;
  }
  EXPECT_TRUE(straddling);  // tiles over the edge are planned
  // The tile under the world's centre is among them.
  TileIndex c = TilePlan::TileIndexAt(v, 0, 0, 64);
  EXPECT_NE(std::find(plan.keys.begin(), plan.keys.end(), MakeTileKey(c.column, c.row)), plan.keys.end());
  EXPECT_EQ(plan.rotation, 4500);
}

TEST(TilePlanTest, LevelWidthIsLimitedToItsRange) {
  struct Case {
    double scale;
    uint32_t width;
  } cases[] = {{1e-6, 41}, {100, 4007501668u}, {1.0, 40075017}, {1e-3, 40075}};
  for (const Case& c : cases) {
    Viewport v = MakeView(256, 256, 128, 128, c.scale);
    TilePlan plan;
    plan.Build(v.GetScreenRect(), v, 256);
    EXPECT_EQ(plan.worldWidth, c.width) << c.scale;
    EXPECT_EQ(plan.LevelKey() >> 32, c.width);
  }
}

}  // namespace
}  // namespace Vantir
