// Where the ship information form opens: 70 mm left of and 100 mm above the ship's point (below it
// near the top of the area it may take, at it near the left edge), and beside the ship whenever the
// form would cover its symbol or hull there or find room neither above nor below it; always inside
// that area.
#include <gtest/gtest.h>

#include "panels/ship_info_place.h"

namespace Vantir::UI {
namespace {

// 3.6 pixels to the millimetre: the form's 100 x 90 mm are 360 x 324 pixels.
constexpr double kMm = 3.6;
constexpr RectD kScreen{0, 0, 1920, 1080};
constexpr PointD kForm{100 * kMm, 90 * kMm};
constexpr RectD kBelowToolbar{0, 60, 1920, 1080};

bool Overlaps(const RectD& a, const RectD& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(ShipInfoPlaceTest, FormOpensAboveTheShipUnlessItWouldHideItThenBesideIt) {
  struct Case {
    const char* name;
    RectD screen;
    ShipOnScreen ship;
    PointD corner;
  };
  const Case cases[] = {
      // A ship drawn as a symbol: 70 mm left of and 100 mm above its point.
      {"symbol", kScreen, {{960, 540}, {942, 522, 978, 558}}, {960 - 70 * kMm, 540 - 100 * kMm}},
      // Near the top: 10 mm below the point; near the left edge: at the point.
      {"top", kScreen, {{960, 28}, {942, 10, 978, 46}}, {960 - 70 * kMm, 28 + 10 * kMm}},
      {"left edge", kScreen, {{120, 520}, {102, 502, 138, 538}}, {120, 520 - 100 * kMm}},
      // A long hull running up under that place: the form goes 10 mm left of the hull's box,
      // level with it.
      {"long hull", kScreen, {{930, 540}, {900, 300, 960, 780}}, {900 - 10 * kMm - kForm.x, 540 - kForm.y / 2}},
      // Too close to the left edge for that side: on the right.
      {"hull, left edge", kScreen, {{120, 520}, {100, 300, 140, 700}}, {140 + 10 * kMm, 500 - kForm.y / 2}},
      // Near the bottom: as far down as keeps the whole form on the screen.
      {"hull, bottom", kScreen, {{960, 1000}, {930, 900, 990, 1080}}, {930 - 10 * kMm - kForm.x, 1080 - kForm.y}},
      // A screen too narrow for either side: above the hull, else below it.
      {"narrow, above", {0, 0, 500, 1080}, {{250, 750}, {230, 600, 270, 900}}, {70, 600 - 10 * kMm - kForm.y}},
      {"narrow, below", {0, 0, 500, 1080}, {{250, 250}, {230, 100, 270, 400}}, {70, 400 + 10 * kMm}},
      // The area below a toolbar 60 pixels high: a ship 100 pixels below it has the form 10 mm
      // below its point; a long hull there has it beside the hull, no higher than the toolbar's edge.
      {"below a toolbar", kBelowToolbar, {{960, 160}, {942, 142, 978, 178}}, {960 - 70 * kMm, 160 + 10 * kMm}},
      {"hull below a toolbar", kBelowToolbar, {{960, 160}, {940, 60, 980, 260}}, {940 - 10 * kMm - kForm.x, 60}},
      // Room neither above nor below the point in a short area: beside the ship, level with it.
      {"short area", {0, 60, 1920, 700}, {{960, 400}, {942, 382, 978, 418}}, {942 - 10 * kMm - kForm.x, 400 - kForm.y / 2}},
      // Near the right edge the form moves left until it is inside.
      {"right edge", kScreen, {{1850, 600}, {1832, 582, 1868, 618}}, {1920 - kForm.x, 600 - 100 * kMm}},
      // A screen too small for the form in either direction: its top-left corner stays inside.
      {"tiny", {0, 60, 300, 300}, {{150, 200}, {140, 190, 160, 210}}, {0, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PointD corner = ShipInfoFormCorner(c.ship, c.screen, kForm, kMm);
    EXPECT_NEAR(corner.x, c.corner.x, 1e-9);
    EXPECT_NEAR(corner.y, c.corner.y, 1e-9);
    const RectD form{corner.x, corner.y, corner.x + kForm.x, corner.y + kForm.y};
    if (form.right - form.left > c.screen.right - c.screen.left) continue;  // "tiny": no place is clear
    EXPECT_FALSE(Overlaps(form, c.ship.box));
    EXPECT_GE(form.left, c.screen.left);
    EXPECT_LE(form.right, c.screen.right);
    EXPECT_GE(form.top, c.screen.top);
    EXPECT_LE(form.bottom, c.screen.bottom);
  }
}

}  // namespace
}  // namespace Vantir::UI
