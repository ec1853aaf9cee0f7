// The demo web tile service: PNG tiles of the demo charts' land and sea in two colours, drawn where
// a tile service of China draws them (at the GCJ-02 offset positions the program moves back onto
// the chart), served on the demo web port at the paths the demo world's presets name; requests
// that name no tile are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "chartdata/mercator.h"
#include "foundation/sqlite_base.h"
#include "net/http_client.h"
#include "render/canvas/image.h"
#include "services/online_map_presets.h"
#include "services/web_map_geometry.h"
#include "tests/demoservices/demo_http.h"
#include "tools/demoservices/demo_map_tiles.h"
#include "tools/demoservices/demo_services.h"
#include "tools/demoservices/demo_traffic.h"
#include "tools/demoservices/demo_world.h"

#include <unistd.h>

namespace Vantir::Demo {
namespace {

std::string ChartsFolder() { return std::string(std::getenv("CORVANE_SOURCE_DIR")) + "/resources/charts"; }

// The tile of level z that a tile service draws the position on, and the pixel within it.
struct TilePixel {
  uint32_t x = 0, y = 0;
  int px = 0, py = 0;
};

TilePixel Locate(double lon, double lat, uint8_t z) {
  Mercator chart;
  chart.SetTrueScaleLatitude(0);
  double x = 0, y = 0;
  chart.Forward(lon, lat, &x, &y);
  const PointD onChart = ChartToWebMercator(x, y);
  const PointD web = ToGcjWebMercator(onChart.x, onChart.y);
  const double pixel = kWebWorldWidth / (256 * std::ldexp(1.0, z));
  const double columns = (web.x + kWebTileOrigin) / pixel, rows = (kWebTileOrigin - web.y) / pixel;
  TilePixel t;
  t.x = uint32_t(columns / 256);
  t.y = uint32_t(rows / 256);
  t.px = int(columns - t.x * 256.0);
  t.py = int(rows - t.y * 256.0);
  return t;
}

Color PixelOf(const std::string& png, int x, int y) {
  Image image;
  if (!image.LoadFromMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size())) return Color::Zero();
  ImageLock pixels;
  if (!pixels.Lock(&image) || image.Width() != 256 || image.Height() != 256) return Color::Zero();
  Color c = pixels.PixelAt(x, y);
  c.a = 255;
  return c;
}

TEST(DemoMapTiles, LandAndSeaLieWhereTheChartsHaveThem) {
  DemoMapTiles tiles;
  std::string error;
  ASSERT_TRUE(tiles.Load(ChartsFolder(), &error)) << error;
  struct Probe {
    const char* what;
    double lon, lat;
    uint8_t z;
    bool land;
  };
  const Probe probes[] = {
      {"the demo island's centre", kHarbourLon, kHarbourLat, 15, true},
      // 950 m north of the centre, 240 m off the island's north coast: sea. The offset (about 430 m
      // east and 320 m south here) carries it over the island, so a tile drawn without the offset
      // shows land at this pixel.
      {"off the island's north coast", kHarbourLon, kHarbourLat + 950 / 110850.0, 16, false},
      {"the harbour water 3 km east", kHarbourLon + 0.03, kHarbourLat, 13, false},
      {"the open sea 3 km west", kHarbourLon - 0.03, kHarbourLat, 13, false},
      {"inland China (world cell)", 112.0, 30.0, 5, true},
      {"the East China Sea (world cell)", 126.5, 27.0, 5, false},
      {"the Pacific off China's coast", 150.0, 20.0, 3, false},
  };
  for (DemoMapStyle style : {DemoMapStyle::kRoad, DemoMapStyle::kSatellite}) {
    const DemoMapColours colours = ColoursOf(style);
    ASSERT_NE(colours.land, colours.sea);
    for (const Probe& p : probes) {
      SCOPED_TRACE(std::string(p.what) + (style == DemoMapStyle::kRoad ? " (road)" : " (satellite)"));
      const TilePixel at = Locate(p.lon, p.lat, p.z);
      EXPECT_EQ(PixelOf(tiles.TilePng(style, p.z, at.x, at.y), at.px, at.py), p.land ? colours.land : colours.sea);
    }
  }
}

// The demo world's presets point at the demo web port, which serves both presets' tiles and
// refuses paths that name no tile.
TEST(DemoMapTiles, TheDemoWorldsPresetsFindTheirTilesOnTheWebPort) {
  DemoServices services(7, int64_t(std::time(nullptr)), 1);
  std::string error;
  ASSERT_TRUE(services.ServeMapTiles(ChartsFolder(), &error)) << error;
  ASSERT_TRUE(services.Start(&error)) << error;
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("corvane-demo-tiles-" + std::to_string(::getpid()));
  ASSERT_TRUE(PrepareDemoWorld(base.string(), ChartsFolder(), services.webPort(), &error)) << error;
  SqliteBase store;
  ASSERT_TRUE(store.OpenConfig((base / "Vantir.Corvane" / ".vantir.cfg").string()));
  const auto text = [&store](const char* key) { return store.GetConfigText(key); };

  const TilePixel island = Locate(kHarbourLon, kHarbourLat, 14);
  for (const auto& [templateKey, portKey, style] :
       {std::tuple{kRoadMapTemplateKey, kRoadMapPortKey, DemoMapStyle::kRoad},
        std::tuple{kSatelliteMapTemplateKey, kSatelliteMapPortKey, DemoMapStyle::kSatellite}}) {
    SCOPED_TRACE(templateKey);
    EXPECT_EQ(store.GetConfigInt(portKey), services.webPort());
    std::string path;
    ASSERT_TRUE(ExpandTileUrl(text(templateKey), TileKey{14, island.x, island.y}, &path));
    const HttpResult got = Exchange(services.webPort(), HttpGet, path);
    ASSERT_EQ(got.status, 200);
    EXPECT_EQ(PixelOf(got.body, island.px, island.py), ColoursOf(style).land);
  }
  EXPECT_EQ(text(kRoadMapHostKey), "127.0.0.1");
  EXPECT_EQ(text(kRoadMapSchemeKey), "http");
  EXPECT_EQ(text(kRoadMapSubdomainsKey), "");
  store.Close();
  std::filesystem::remove_all(base);

  for (const char* path : {"/road/21/0/0.png", "/road/3/8/0.png", "/road/3/0/8.png", "/road/3/0/x.png",
                           "/road/3/0.png", "/road/3/0/0.jpg", "/road/99999999999/0/0.png"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Exchange(services.webPort(), HttpGet, path).status, 404);
  }
}

}  // namespace
}  // namespace Vantir::Demo
