// Web map geometry: the zoom level chosen for a view's scale, the tiles under a rectangle, and
// where the tiles fall on the screen for views at several scales and rotations, on the sphere and
// on the ellipsoid, with and without the GCJ-02 offset of China imagery.
#include "services/web_map_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "chartdata/mercator.h"
#include "foundation/china_offset.h"
#include "services/web_tile_renderer.h"

namespace Vantir {
namespace {

constexpr double kPi = 3.14159265358979323846;

WebMapSource Levels(uint8_t minZoom, uint8_t maxZoom) {
  WebMapSource source;
  source.minZoom = minZoom;
  source.maxZoom = maxZoom;
  return source;
}

// The scale at which the world is `pixels` wide.
double ScaleForWorldWidth(double pixels) { return pixels / kWebWorldWidth; }

TEST(TileZoom, FirstLevelAsWideAsTheWorldThenStepsDownForSmallTiles) {
  struct Case {
    const char* what;
    WebMapSource source;
    double worldPixels;
    float pixelSizeMm;
    int want;
  };
  const Case cases[] = {
      {"1e6 pixels: level 12, tiles 61 mm", Levels(1, 20), 1e6, 0.25f, 12},
      {"same at 0.2 mm: tiles 49 mm", Levels(1, 20), 1e6, 0.2f, 12},
      {"0.1 mm pixels: 24 mm tiles step down", Levels(1, 20), 1e6, 0.1f, 11},
      {"0.05 mm pixels: two steps", Levels(1, 20), 1e6, 0.05f, 10},
      {"stepping stops at the lowest level", Levels(11, 20), 1e6, 0.01f, 11},
      {"exactly 2^20 pixels", Levels(0, 20), 1048576, 0.25f, 12},
      {"40 pixels count as 41: level 0", Levels(0, 18), 40, 0.25f, 0},
      {"a tiny world at the lowest level 3", Levels(3, 18), 10, 0.25f, 3},
      {"no level wide enough: the top", Levels(0, 5), 1e6, 0.25f, 5},
      {"never above 23", Levels(0, 30), 4e12, 0.25f, 23},
      {"lowest above the top: the top", Levels(25, 30), 1e3, 0.25f, 23},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseTileZoom(c.source, ScaleForWorldWidth(c.worldPixels), c.pixelSizeMm), c.want) << c.what;
  }
}

// The usual tile numbers of a position, from its degrees.
TileKey SlippyTile(double lon, double lat, uint8_t z) {
  const double n = std::ldexp(1.0, z);
  const double phi = lat * kPi / 180;
  return TileKey{z, uint32_t(std::floor((lon + 180) / 360 * n)),
                 uint32_t(std::floor((1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / kPi) / 2 * n))};
}

PointD WebPoint(double lon, double lat) {
  Mercator sphere;
  sphere.eccentricity = sphere.eccentricitySquared = 0;
  sphere.SetTrueScaleLatitude(0);
  PointD p;
  sphere.Forward(lon, lat, &p.x, &p.y);
  return p;
}

TEST(TileRange, CoversTheRectangleWithEdgesInTheLastTile) {
  const TileRange world0 = TileRangeOf(0, RectD{-kWebWorldHalf, -kWebWorldHalf, kWebWorldHalf, kWebWorldHalf});
  EXPECT_EQ(world0.x0, 0u);
  EXPECT_EQ(world0.x1, 0u);
  EXPECT_EQ(world0.y0, 0u);
  EXPECT_EQ(world0.y1, 0u);
  const TileRange world3 = TileRangeOf(3, RectD{-3e7, -3e7, 3e7, 3e7});  // clamped to the world
  EXPECT_EQ(world3.x0, 0u);
  EXPECT_EQ(world3.x1, 7u);
  EXPECT_EQ(world3.y0, 0u);
  EXPECT_EQ(world3.y1, 7u);

  struct Place {
    double lon, lat;
  };
  for (const Place& p : {Place{116.39, 39.91}, Place{124.5, 29.0}, Place{-70.6, -33.4}, Place{4.9, 52.4}}) {
    for (uint8_t z : {1, 7, 12, 18, 23}) {
      const PointD w = WebPoint(p.lon, p.lat);
      const TileRange r = TileRangeOf(z, RectD{w.x, w.y, w.x, w.y});
      const TileKey want = SlippyTile(p.lon, p.lat, z);
      EXPECT_EQ(r.x0, want.x) << p.lon << " " << int(z);
      EXPECT_EQ(r.x1, want.x) << p.lon << " " << int(z);
      EXPECT_EQ(r.y0, want.y) << p.lat << " " << int(z);
      EXPECT_EQ(r.y1, want.y) << p.lat << " " << int(z);
    }
  }
  const PointD corner = TileCorner(12, 3421, 1673);
  EXPECT_EQ(TileRangeOf(12, RectD{corner.x + 1, corner.y - 1, corner.x + 1, corner.y - 1}).x0, 3421u);
  EXPECT_EQ(TileRangeOf(12, RectD{corner.x + 1, corner.y - 1, corner.x + 1, corner.y - 1}).y0, 1673u);
}

Viewport ViewAt(double x, double y, double scaleDenominator, int32_t rotation, int32_t w = 800, int32_t h = 600) {
  Viewport vp;
  vp.screenWidth = w;
  vp.screenHeight = h;
  vp.scale = 1000.0 / (0.25 * scaleDenominator);  // pixels per metre on a 0.25 mm screen
  vp.CenterOn(x, y);
  if (rotation) {
    vp.SetRotationCenter(PointD{x, y});
    vp.SetRotation(rotation);
  }
  return vp;
}

// The web-Mercator point under a screen point of a view whose chart is on the sphere.
TileKey TileUnder(const Viewport& vp, double sx, double sy, uint8_t z) {
  double mx, my;
  vp.ScreenToMap(sx, sy, &mx, &my);
  return TileKey{z, TileRangeOf(z, RectD{mx, my, mx, my}).x0, TileRangeOf(z, RectD{mx, my, mx, my}).y0};
}

TEST(TileLayout, VisibleTilesCoverTheScreenAtSeveralScalesAndRotations) {
  const PointD centre = WebPoint(124.5, 29.0);
  WebMapSource source = Levels(1, 20);
  for (double denominator : {5e3, 5e4, 1e6, 2e7}) {
    for (int32_t rotation : {0, 3000, 4500, 18000, 31500}) {
      const Viewport vp = ViewAt(centre.x, centre.y, denominator, rotation);
      WebTileLayout layout;
      ASSERT_TRUE(LayOutWebTiles(source, vp, true, 0.25f, &layout));
      const std::set<TileKey> visible(layout.visible.begin(), layout.visible.end());
      ASSERT_FALSE(visible.empty());
      // Every screen point lies in a visible tile ...
      for (int sy = 0; sy <= 600; sy += 25)
        for (int sx = 0; sx <= 800; sx += 25)
          ASSERT_TRUE(visible.count(TileUnder(vp, sx, sy, layout.range.z)))
              << denominator << " " << rotation << " at " << sx << "," << sy;
      // ... and nearest first: the first tile is the middle of the range.
      EXPECT_EQ(layout.visible.front().x, (layout.range.x0 + layout.range.x1) / 2);
      EXPECT_EQ(layout.visible.front().y, (layout.range.y0 + layout.range.y1) / 2);
      if (rotation == 4500 && denominator == 5e3) {
        // A turned view drops the tiles of the bounding rectangle's corners.
        const size_t all = size_t(layout.range.x1 - layout.range.x0 + 1) * (layout.range.y1 - layout.range.y0 + 1);
        EXPECT_LT(visible.size(), all);
      }
    }
  }
}

TEST(TileLayout, CornersAreTheTileEdgesInTheChartsProjection) {
  // A chart on the ellipsoid: a tile corner sits where the chart puts its latitude and longitude.
  Mercator ellipsoid;
  ellipsoid.SetTrueScaleLatitude(0);
  PointD centre;
  ellipsoid.Forward(4.9, 52.4, &centre.x, &centre.y);
  const Viewport vp = ViewAt(centre.x, centre.y, 2e4, 0);
  WebTileLayout layout;
  ASSERT_TRUE(LayOutWebTiles(Levels(0, 18), vp, false, 0.25f, &layout));
  const uint32_t x = layout.range.x0 + 1, y = layout.range.y0 + 1;
  const uint8_t z = layout.range.z;
  const double n = std::ldexp(1.0, z);
  const double lon = x / n * 360 - 180;
  const double lat = std::atan(std::sinh(kPi * (1 - 2 * y / n))) * 180 / kPi;
  PointD chart;
  ellipsoid.Forward(lon, lat, &chart.x, &chart.y);
  double sx, sy;
  vp.MapToScreenD(chart.x, chart.y, &sx, &sy);
  EXPECT_NEAR(layout.Corner(x, y).x, sx, 1.0);
  EXPECT_NEAR(layout.Corner(x, y).y, sy, 1.0);
  // The ellipsoid differs from the sphere by kilometres at this latitude: the layout is not the
  // sphere's.
  WebTileLayout spherical;
  ASSERT_TRUE(LayOutWebTiles(Levels(0, 18), vp, true, 0.25f, &spherical));
  EXPECT_GT(std::abs(int64_t{spherical.range.y0} - int64_t{layout.range.y0}), 10);
}

// Where a true position lands in a view of a chart on the sphere, and where the layout of an
// offset source draws the imagery of that position.
void ExpectOffsetImageryAtTruePosition(double lon, double lat, bool expectOffset) {
  const PointD truePoint = WebPoint(lon, lat);
  const Viewport vp = ViewAt(truePoint.x, truePoint.y, 2000, 0);
  WebMapSource source = Levels(1, 20);
  source.gcjOffset = true;
  WebTileLayout layout;
  ASSERT_TRUE(LayOutWebTiles(source, vp, true, 0.25f, &layout));
  // The service draws the position at its offset place in its tiles.
  double gLat, gLon;
  GcjOffset(lat, lon, &gLat, &gLon);
  EXPECT_EQ(expectOffset, gLat != lat || gLon != lon);
  const PointD drawn = WebPoint(gLon, gLat);
  const uint8_t z = layout.range.z;
  const TileKey tile{z, TileRangeOf(z, RectD{drawn.x, drawn.y, drawn.x, drawn.y}).x0,
                     TileRangeOf(z, RectD{drawn.x, drawn.y, drawn.x, drawn.y}).y0};
  const PointD a = TileCorner(z, tile.x, tile.y), b = TileCorner(z, tile.x + 1, tile.y + 1);
  const double fx = (drawn.x - a.x) / (b.x - a.x), fy = (drawn.y - a.y) / (b.y - a.y);
  const RectI r = layout.TileRect(tile.x, tile.y);
  const double sx = r.left + fx * (r.right - r.left), sy = r.top + fy * (r.bottom - r.top);
  EXPECT_NEAR(sx, 400.0, 1.5) << lon << "," << lat;
  EXPECT_NEAR(sy, 300.0, 1.5) << lon << "," << lat;
  if (expectOffset) {
    // Without the correction the imagery would sit hundreds of pixels away at this scale.
    double ox, oy;
    vp.MapToScreenD(drawn.x, drawn.y, &ox, &oy);
    EXPECT_GT(std::hypot(ox - 400.0, oy - 300.0), 100.0);
  }
}

TEST(TileLayout, OffsetImageryIsDrawnAtTheTruePosition) {
  LoadOffsetExcludeRects(R"({"exclude": [[119.3, 21.8, 122.1, 25.4]]})");
  ExpectOffsetImageryAtTruePosition(116.39, 39.91, true);
  ExpectOffsetImageryAtTruePosition(124.5, 29.0, true);
  ExpectOffsetImageryAtTruePosition(121.5, 25.0, false);  // excluded
  ExpectOffsetImageryAtTruePosition(4.9, 52.4, false);    // outside China
  LoadOffsetExcludeRects("{\"exclude\": []}");
}

TEST(TileLayout, OffsetRoundTripIsWithinACentimetre) {
  for (double lon : {100.0, 116.39, 124.5}) {
    for (double lat : {22.0, 31.2, 39.91}) {
      const PointD p = WebPoint(lon, lat);
      const PointD g = ToGcjWebMercator(p.x, p.y);
      const PointD back = FromGcjWebMercator(g.x, g.y);
      EXPECT_GT(std::hypot(g.x - p.x, g.y - p.y), 50.0);
      EXPECT_LT(std::hypot(back.x - p.x, back.y - p.y), 0.01);
    }
  }
}

TEST(TileLayout, TooManyTilesToComposeIsRefused) {
  // A source that starts at level 10 over a view of the whole world.
  const Viewport vp = ViewAt(0, 0, 1e8, 0);
  WebTileLayout layout;
  EXPECT_FALSE(LayOutWebTiles(Levels(10, 18), vp, true, 0.25f, &layout));
  EXPECT_TRUE(LayOutWebTiles(Levels(0, 18), vp, true, 0.25f, &layout));
}

}  // namespace
}  // namespace Vantir
