// The ship picture fixture.
#include "tests/shiplayers/ship_layer_fixture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "ais/ship_store.h"
#include "ais/target_clock.h"
#include "presentation/display_settings.h"
#include "presentation/presentation_library.h"
#include "render/geometry/chart_projection.h"
#include "tests/support/centred_view.h"

namespace Vantir {

// Sets up a picture a test can draw ships into, then reads its pixels back as colours. The
// presentation library is loaded once and shared, while the image, clock and settings are set anew
// for each test. Ships go in by longitude and latitude or by screen point, both ending in the same
// projected coordinates. A draw stays open on the canvas from SetUp to TearDown, with Save closing
// it briefly to write the file.
void ShipPictureTest::SetUpTestSuite() {
  if (ProcessPresentationLibrary()) return;
  auto library = std::make_unique<PresentationLibrary>();
  ASSERT_TRUE(LoadEmbeddedPresentationLibrary(*library));
  SetProcessPresentationLibrary(std::move(library));
}

void ShipPictureTest::SetUp() {
  TargetTest::SetUp();
  ASSERT_TRUE(image_.Create(kWidth, kHeight, 1));
  ASSERT_TRUE(canvas_.BindImage(&image_));
  // Needs the bound image, since it also begins the draw that TearDown ends.
  Clear();
  TargetReplayClock().second = kNow;
  TargetReplayClock().running = true;
  // The settings are one shared instance, so setting them here keeps a value changed by an earlier
  // test from reaching this one.
  ShipSettings& s = ShipSettings::Instance();
  s.headLine = true;
  s.vecLine = true;
  s.vecPeriod = 360;
  s.pastTrack = true;
  s.labelType = 1;
}

void ShipPictureTest::TearDown() {
  canvas_.EndDraw();
  TargetReplayClock().running = false;
  TargetTest::TearDown();
}

Viewport ShipPictureTest::ViewAt(double n, double lon, double lat) {
  return TestSupport::CentredView(lon, lat, n, kWidth, kHeight);
}

ShipRecord& ShipPictureTest::AddShip(uint32_t mmsi, double lon, double lat) {
  // The lock ends with this call; a caller that changes the returned record afterwards does so
  // without it.
  std::lock_guard<std::mutex> lock(store.mutex);
  ShipRecord* ship = store.FindOrAddShip(mmsi);
  // Stored in millionths of a degree, so 121.5 becomes 121500000; rounding keeps a product just
  // under a whole number from losing one.
  ship->lon = int32_t(std::lround(lon * 1e6));
  ship->lat = int32_t(std::lround(lat * 1e6));
  ship->pos_time = kNow;
  ChartProjection().Forward(lon, lat, &ship->x, &ship->y);
  ship->hdg = 0;
  ship->cog = 0;
  ship->sog = 0;
  return *ship;
}

void ShipPictureTest::AddPosition(int32_t mmsi, double lon, double lat) {
  std::lock_guard<std::mutex> lock(store.mutex);
  ShipPosition* p = store.FindOrAddPosition(mmsi);
  p->time = kNow;
  p->lon = int32_t(std::lround(lon * 1e6));
  p->lat = int32_t(std::lround(lat * 1e6));
  ChartProjection().Forward(lon, lat, &p->x, &p->y);
}

// The reverse of ScreenOf: screen to map through the view, then map to longitude and latitude
// through the projection.
void ShipPictureTest::LonLatOf(const Viewport& view, double sx, double sy, double* lon, double* lat) {
  double x, y;
  view.ScreenToMap(sx, sy, &x, &y);
  ChartProjection().Inverse(x, y, lon, lat);
}

ShipRecord& ShipPictureTest::AddShipAt(const Viewport& view, uint32_t mmsi, double sx, double sy) {
  double lon, lat;
  LonLatOf(view, sx, sy, &lon, &lat);
  return AddShip(mmsi, lon, lat);
}

void ShipPictureTest::AddPositionAt(const Viewport& view, int32_t mmsi, double sx, double sy) {
  double lon, lat;
  LonLatOf(view, sx, sy, &lon, &lat);
  AddPosition(mmsi, lon, lat);
}

PointI ShipPictureTest::ScreenOf(const Viewport& view, double lon, double lat) const {
  double x, y;
  ChartProjection().Forward(lon, lat, &x, &y);
  PointI s;
  view.MapToScreen(x, y, &s.x, &s.y);
  return s;
}

void ShipPictureTest::Clear() {
  canvas_.BeginDraw();
  canvas_.Clear(Color{255, 255, 255, 255});
}

void ShipPictureTest::Save(const std::string& name) {
  // The draw is ended before the surface is read, and begun again below so that the test can go on
  // drawing over the same picture.
  canvas_.EndDraw();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "corvane_ship_pictures";
  std::filesystem::create_directories(dir);
  cairo_surface_write_to_png(image_.Pixels(), (dir / (name + ".png")).c_str());
  canvas_.BeginDraw();
}

Color ShipPictureTest::At(int x, int y) {
  ImageLock lock;
  EXPECT_TRUE(lock.Lock(&image_));
  return lock.PixelAt(x, y);
}

Color ShipPictureTest::Token(const char* token) {
  // Relies on SetUpTestSuite having installed the library; without a palette the result is a
  // default Color, which callers can tell by its alpha.
  const Palette* palette =
      ProcessPresentationLibrary()->colourTables.GetPalette(DisplaySettings::Instance().GetPaletteId());
  return palette ? palette->ColourByToken(token) : Color{};
}

// The tolerance is inclusive and alpha is not compared.
bool NearColour(Color a, Color b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

bool TintOf(Color c, Color colour, double minimum) {
  // The opacity from the channel that differs most from white, checked against the other two.
  const int spans[3] = {255 - colour.r, 255 - colour.g, 255 - colour.b};
  const int seen[3] = {255 - c.r, 255 - c.g, 255 - c.b};
  // The widest span gives the finest measure of opacity. For {35, 111, 179} the spans are 220, 144
  // and 76, so red decides: a pixel {145, 183, 217} has seen 110, 72 and 38, an opacity of 0.5
  // that fits all three.
  const int widest = int(std::max_element(spans, spans + 3) - spans);
  // White over white shows no opacity, and dividing by its zero span must be avoided.
  if (spans[widest] == 0) return false;
  const double opacity = double(seen[widest]) / spans[widest];
  if (opacity < minimum || opacity > 1.05) return false;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(seen[i] - opacity * spans[i]) > 16) return false;
  }
  return true;
}

Color OverWhite(Color colour, uint8_t alpha) {
  // For example, 35 at alpha 160 gives 255 - 220 * 160 / 255, rounded to 117.
  auto mix = [alpha](uint8_t c) { return uint8_t(std::lround(255 + (c - 255) * (alpha / 255.0))); };
  return Color{mix(colour.r), mix(colour.g), mix(colour.b), 255};
}

}  // namespace Vantir
