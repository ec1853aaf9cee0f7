// The registration of the ship panels: the shell's ship pick opens the ship information form, the
// toolbar's "关注船舶" makes the followed-ships panel, and the information form's "历史轨迹" takes
// the toolbar's playback panel.
#include <gtest/gtest.h>

#include <mutex>

#include "ais/ship_store.h"
#include "app/engine_tick.h"
#include "app/main_dialog.h"
#include "app/root_handlers.h"
#include "app/root_parts.h"
#include "dialogs/ship_panels_registration.h"
#include "dialogs/toolbar_services.h"
#include "panels/followed_ships.h"
#include "panels/ship_info_form.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "tests/ui/ui_fixture.h"
#include "ui/widgets/form_text_view.h"
#include "ui/lists/ui_shelf.h"

namespace Vantir::UI {
namespace {

class ShipPanelsRegistrationTest : public UiTest::WindowTest {
 protected:
  ~ShipPanelsRegistrationTest() override {
    window.RemoveView(0, true);
    GetRootHandlerHooks().openShipInfo = nullptr;
    SetShipPlaybackPanelMaker(nullptr);
    SetToolbarServices({});
  }
};

TEST_F(ShipPanelsRegistrationTest, ThePickTheToolbarAndTheHistoryButtonReachTheShipPanels) {
  int playbackPanels = 0;
  ToolbarServices services;
  services.shipPlayback = [&playbackPanels]() -> uiBlock* {
    ++playbackPanels;
    return nullptr;
  };
  SetToolbarServices(services);
  RegisterShipPanels();
  // What another subsystem registered stays.
  ASSERT_TRUE(GetToolbarServices().shipPlayback);

  ASSERT_TRUE(GetToolbarServices().watchList);
  uiBlock* panel = GetToolbarServices().watchList();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->TypeId(), kWatchListBlockType);
  delete panel;

  // A focused ship with a position: the shell's opener shows the form 70 mm left of and 100 mm
  // above the ship's point on the chart.
  {
    ShipStore& store = ShipStore::Instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    ShipRecord* ship = store.FindOrAddShip(412000001);
    ship->lon = 122500000;
    ship->lat = 31250000;
    GetMercator().Forward(122.5, 31.25, &ship->x, &ship->y);
    store.SetFocused(412000001);
  }
  SetPixelSizeMm(0.2f);
  MainChart().SetSize(1600, 1000);
  double x = 0, y = 0;
  GetMercator().Forward(122.5, 31.25, &x, &y);
  MainChart().CenterOn(x, y, false);
  CCorvaneDlg dialog;
  dialog.Root().Root()->SetFrame(RectF{0, 0, 1600, 1000});
  OpenShipInfo(dialog);
  uiView* form = dialog.Root().FindView(kShipInfoFormId);
  ASSERT_NE(dynamic_cast<ShipInfoForm*>(form), nullptr);
  double sx = 0, sy = 0;
  MainChart().SyncViewport().MapToScreenD(x, y, &sx, &sy);
  EXPECT_NEAR(form->Frame().left, sx - 350, 1);
  EXPECT_NEAR(form->Frame().top, sy - 500, 1);

  // Its "历史轨迹" asks the toolbar's playback panel for the side shelf.
  auto* shelf = new uiShelf(kSideShelfId);
  ASSERT_TRUE(dialog.Root().AddView(shelf));
  for (const auto& [id, view] : static_cast<ShipInfoForm*>(form)->Pack().Registry()) {
    auto* button = dynamic_cast<TextView*>(view);
    if (button && button->Text == "历史轨迹") button->onClick(button, 0, 0);
  }
  EXPECT_EQ(playbackPanels, 1);
  dialog.Root().RemoveView(0, true);
  ShipStore::Instance().Clear();
  std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
  ShipStore::Instance().SetFocused(int32_t(kNoMmsi));
}

}  // namespace
}  // namespace Vantir::UI
