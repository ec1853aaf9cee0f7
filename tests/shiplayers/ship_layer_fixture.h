// A picture fixture for the ship layer: an empty target store, a 400 x 300 white image with a
// canvas, the embedded presentation library, a fixed target clock, and views centred on a point at
// a chosen scale. Ships are added at longitude/latitude; pixels are read back and classified.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ais/ship_record.h"
#include "chartdata/viewport.h"
#include "foundation/value_types.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/canvas/image.h"
#include "tests/ais/target_fixture.h"

namespace Vantir {

// The white every picture starts from, and the base blue of a ship mark.
inline constexpr Color kPictureWhite{255, 255, 255, 255};
inline constexpr Color kShipBaseBlue{35, 111, 179, 255};

class ShipPictureTest : public TargetTest {
 protected:
  static constexpr int kWidth = 400, kHeight = 300;
  static constexpr int64_t kNow = 1800000000;
  static constexpr double kLon = 121.5, kLat = 31.2;

  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A view of kWidth x kHeight centred on (lon, lat) at the scale 1:n at map point (0, 0).
  static Viewport ViewAt(double n, double lon = kLon, double lat = kLat);
  // A ship at (lon, lat) heading north at speed 0, reported now (a full record only).
  ShipRecord& AddShip(uint32_t mmsi, double lon, double lat);
  void AddPosition(int32_t mmsi, double lon, double lat);
  // The same at a screen point of `view`.
  ShipRecord& AddShipAt(const Viewport& view, uint32_t mmsi, double sx, double sy);
  void AddPositionAt(const Viewport& view, int32_t mmsi, double sx, double sy);
  static void LonLatOf(const Viewport& view, double sx, double sy, double* lon, double* lat);
  PointI ScreenOf(const Viewport& view, double lon, double lat) const;

  void Clear();
  // Writes the picture as <name>.png into the test picture folder.
  void Save(const std::string& name);
  Color At(int x, int y);
  bool White(int x, int y) { return At(x, y) == Color{255, 255, 255, 255}; }
  // Whether any pixel within the rectangle (edges included) satisfies `test`.
  template <class Test>
  bool AnyIn(int x0, int y0, int x1, int y1, Test test) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight && test(At(x, y))) return true;
    return false;
  }
  // Palette colours of the layer.
  static Color Token(const char* token);

  Image image_;
  Canvas canvas_;
  Chart chart_;
};

// Within `tolerance` in each of red, green and blue.
bool NearColour(Color a, Color b, int tolerance = 12);
// Whether `c` is `colour` laid over white at an opacity of at least `minimum` (0..1): what an
// antialiased line of that colour leaves.
bool TintOf(Color c, Color colour, double minimum = 0.35);
// `colour` at `alpha` over white.
Color OverWhite(Color colour, uint8_t alpha);

}  // namespace Vantir
