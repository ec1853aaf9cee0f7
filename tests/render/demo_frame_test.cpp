// Whole frames of the demo harbour through the headless renderer (the real chart view, render
// thread and frame renderer): land and the depth-area bands where the chart puts them, at three
// scales, rotated and not, by day and by night; the scale bar and the north arrow on top.
#include <gtest/gtest.h>

#include <cmath>

#include "chartdata/mercator.h"
#include "presentation/colour_tables.h"
#include "presentation/display_settings.h"
#include "presentation/presentation_library.h"
#include "render/frame/headless_frame.h"
#include "render/canvas/image.h"
#include "tests/render/chart_view_fixture.h"

namespace Vantir {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kDemoFrameWidth = 1200, kDemoFrameHeight = 900;
constexpr double kPixelSizeMm = 0.2;

// Distances west of the island's centre (metres) that lie in the middle of each band of the demo
// chart on its west side: land, drying, 0-5 m, 5-10 m, 10-20 m, deeper.
struct Band {
  const char* token;
  double metresWest;
};
constexpr Band kBands[] = {{"LANDA", 600},  {"DEPIT", 940},  {"DEPVS", 1310},
                           {"DEPMS", 2020}, {"DEPMD", 3200}, {"DEPDW", 4300}};

class DemoFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestSupport::LoadDemoHarbour(); }
  static void TearDownTestSuite() { TestSupport::UnloadDemoHarbour(); }
  // A headless frame makes its palette the display's: the tests after these get back the one they left.
  void SetUp() override { paletteBefore_ = DisplaySettings::Instance().paletteId; }
  void TearDown() override { DisplaySettings::Instance().paletteId = paletteBefore_; }
  void Render(double scale, int32_t rotation, uint8_t palette) {
    request.longitude = 124.5;
    request.latitude = 29.0;
    request.scaleDenominator = scale;
    request.width = kDemoFrameWidth;
    request.height = kDemoFrameHeight;
    request.rotation = rotation;
    request.palette = palette;
    std::string error;
    ASSERT_TRUE(RenderHeadlessFrame(request, &picture, &error)) << error;
  }
  // The pixel `east`, `north` metres from the island's centre on the rotated, scaled picture.
  Color At(double east, double north) {
    const double k = 1000.0 / (kPixelSizeMm * request.scaleDenominator);
    const double t = request.rotation / 100.0 * kPi / 180.0;
    const double x = kDemoFrameWidth / 2.0 + k * (east * std::cos(t) - north * std::sin(t));
    const double y = kDemoFrameHeight / 2.0 - k * (east * std::sin(t) + north * std::cos(t));
    return TestSupport::PixelOf(picture, static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)));
  }
  // A picture of `width` x `height` centred on (lon, lat) at 1:scale, by day.
  void RenderAt(double lon, double lat, double scale, int32_t width, int32_t height) {
    request = HeadlessFrameRequest{};
    request.longitude = lon;
    request.latitude = lat;
    request.scaleDenominator = scale;
    request.width = width;
    request.height = height;
    std::string error;
    ASSERT_TRUE(RenderHeadlessFrame(request, &picture, &error)) << error;
  }
  // The pixel of (lon, lat) on that picture: the scale holds at the centre's latitude.
  Color AtLonLat(double lon, double lat, int32_t dy = 0) {
    const Mercator mercator;
    double cx, cy, x, y;
    mercator.Forward(request.longitude, request.latitude, &cx, &cy);
    mercator.Forward(lon, lat, &x, &y);
    const double k = mercator.ParallelRadius(request.latitude) / mercator.semiMajorAxis;
    const double pixelsPerMetre = k * 1000.0 / (kPixelSizeMm * request.scaleDenominator);
    const double px = request.width / 2.0 + (x - cx) * pixelsPerMetre;
    const double py = request.height / 2.0 - (y - cy) * pixelsPerMetre;
    return TestSupport::PixelOf(picture, int32_t(std::lround(px)), int32_t(std::lround(py)) + dy);
  }
  Color Token(const char* name) {
    return ProcessPresentationLibrary()->colourTables.GetPalette(request.palette)->ColourByToken(name);
  }

  HeadlessFrameRequest request;
  Image picture;
  uint8_t paletteBefore_ = 0;
};

TEST_F(DemoFrameTest, DepthBandsAndLandAtThreeScalesRotatedAndNot) {
  struct Case {
    double scale;
    int32_t rotation;
    uint8_t palette;
  } cases[] = {
      {10000, 0, 0}, {50000, 0, 0}, {200000, 0, 0}, {50000, 9000, 0}, {50000, 3000, 2},
  };
  for (const Case& c : cases) {
    Render(c.scale, c.rotation, c.palette);
    // West lies along the picture's width unrotated, along its height rotated by 90 degrees.
    const double pixelsPerMetre = 1000.0 / (kPixelSizeMm * c.scale);
    const double reach = 0.9 * (c.rotation == 0 ? kDemoFrameWidth : kDemoFrameHeight) / 2 / pixelsPerMetre;
    for (const Band& band : kBands) {
      if (band.metresWest > reach) continue;
      EXPECT_EQ(At(-band.metresWest, 0), Token(band.token))
          << "1:" << c.scale << " rotated " << c.rotation / 100 << " palette " << int(c.palette) << " " << band.token;
    }
  }
}

TEST_F(DemoFrameTest, WorldAtSmallScaleHasItsSeaAndLandAndNoBandAcrossIt) {
  // The world between 108 W and 108 E, pole to pole.
  RenderAt(0, 0, 1e8, 1200, 2100);
  const Color sea = Token("DEPDW"), land = Token("LANDA");
  // Land that crosses the 180th meridian (Fiji at 16.5 S, Chukotka from 65 to 69 N, Wrangel
  // Island at 71 N) lies at the far side of the world; on this side these latitudes are open sea.
  struct Probe {
    const char* what;
    double lon, lat;
  };
  const Probe seaProbes[] = {{"South Atlantic", -20, -16.5}, {"off Angola", 5, -16.5}, {"Norwegian Sea", 0, 66.5},
                             {"Norwegian Sea", 0, 68.5},     {"Greenland Sea", 0, 71.3}};
  for (const Probe& p : seaProbes) {
    for (int32_t dy = -1; dy <= 1; ++dy) EXPECT_EQ(AtLonLat(p.lon, p.lat, dy), sea) << p.what << " " << dy;
  }
  // Antarctica is land down to the map's edge, not a ring open at 84 S.
  const Probe landProbes[] = {{"Congo", 20, 0}, {"Siberia", 100, 60}, {"United States", -100, 40},
                              {"Antarctica", 0, -84.8}, {"Antarctica", -90, -84.9}};
  for (const Probe& p : landProbes) EXPECT_EQ(AtLonLat(p.lon, p.lat), land) << p.what;
}

TEST_F(DemoFrameTest, SeaGoesOnBeyondTheHarbourChartsEdge) {
  // 1:191,863 centred on the overview cell's east edge, 40 km east of the island on the map.
  const double edgeLon = 124.5 + 40000 / 111319.49079327357;
  RenderAt(edgeLon, 29.0, 191863, 1200, 900);
  const Color sea = Token("DEPDW");
  EXPECT_EQ(AtLonLat(edgeLon - 0.1, 29.0), sea) << "in the harbour chart";
  EXPECT_EQ(AtLonLat(edgeLon + 0.1, 29.0), sea) << "beyond it, in the world chart";
}

TEST_F(DemoFrameTest, ScaleBarAndNorthArrowSitWhereTheyBelong) {
  struct Case {
    double scale;
    const char* lowest;
  } cases[] = {{50000, "SCLBR"}, {200000, "SNDG2"}};
  for (const Case& c : cases) {
    Render(c.scale, 0, 0);
    const int32_t x = static_cast<int32_t>(3.0 / kPixelSizeMm + 0.5);
    const int32_t bottom = static_cast<int32_t>(kDemoFrameHeight - 6.0 / kPixelSizeMm + 0.5);
    EXPECT_EQ(TestSupport::PixelOf(picture, x, bottom - 3), Token(c.lowest)) << c.scale;
  }
  // The north arrow's pivot 12 mm from the left, 9 mm from the top: the arrow's ink is around it.
  const int32_t ax = static_cast<int32_t>(12.0 / kPixelSizeMm), ay = static_cast<int32_t>(9.0 / kPixelSizeMm);
  const Color water = TestSupport::PixelOf(picture, ax + 120, ay);
  int inked = 0;
  for (int y = ay - 30; y <= ay + 30; ++y)
    for (int x = ax - 30; x <= ax + 30; ++x) inked += !(TestSupport::PixelOf(picture, x, y) == water);
  EXPECT_GT(inked, 30);
}

}  // namespace
}  // namespace Vantir
