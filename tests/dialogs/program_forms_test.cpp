// Forms and panels of the program's main window as the operator meets them: where the ship
// information form opens.
#include <gtest/gtest.h>

#include <mutex>

#include "ais/ship_store.h"
#include "chartdata/mercator.h"
#include "panels/ship_info_form.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "tests/dialogs/program_window_fixture.h"

namespace Vantir::ProgramTest {
namespace {

constexpr double kFormShipLon = 122.5, kFormShipLat = 31.25;

// At 1:5000 a 300 m ship heading north reaches some 50 mm above its reported point: the form that
// describes it opens beside the whole hull, level with it, and hides none of it.
TEST_F(ProgramWindowTest, ShipInformationFormOpensBesideTheShipNotOverIt) {
  double x = 0, y = 0;
  GetMercator().Forward(kFormShipLon, kFormShipLat, &x, &y);
  MainChart().CenterOn(x, y, false);
  MainChart().SetScaleDenominatorAt(5000, x, y, false);
  const PointF at = PutShip(413000011, kFormShipLon, kFormShipLat);
  {
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    ShipRecord* ship = ShipStore::Instance().FindShip(413000011);
    ship->length = 3000;
    ship->width = 450;
    ship->left = 225;
    ship->trail = 500;
    ship->hdg = 0;
    ship->cog = 0;
  }
  Paint();
  Click(at.x, at.y);
  auto* form = FormOf<UI::ShipInfoForm>(kShipInfoFormId);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->ShownMmsi(), 413000011);

  RectI hull;
  ASSERT_TRUE(ShipStore::Instance().FocusedScreenBox(MainChart().SyncViewport(), GetPixelSizeMm(), GetMercator(), &hull));
  ASSERT_GT(hull.bottom - hull.top, MmToPixels(40));
  const RectF f = form->Frame();
  const bool clear = f.right <= hull.left || f.left >= hull.right || f.bottom <= hull.top || f.top >= hull.bottom;
  EXPECT_TRUE(clear) << "form " << f.left << "," << f.top << "," << f.right << "," << f.bottom << " hull "
                     << hull.left << "," << hull.top << "," << hull.right << "," << hull.bottom;
  EXPECT_LE(f.right, hull.left);
  EXPECT_NEAR((f.top + f.bottom) / 2, (hull.top + hull.bottom) / 2.0, 2);
  Paint();
  Picture("program_ship_info_beside_hull");
}

}  // namespace
}  // namespace Vantir::ProgramTest
