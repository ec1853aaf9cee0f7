// Registration of the ship information form and the followed-ships panel.
#include "dialogs/ship_panels_registration.h"

#include <utility>

#include "app/root_handlers.h"
#include "dialogs/toolbar_services.h"
#include "panels/followed_ships.h"
#include "panels/ship_info_form.h"

namespace Vantir::UI {

void RegisterShipPanels() {
  GetRootHandlerHooks().openShipInfo = [](CCorvaneDlg&, uiWindow& root, PointD point, const RectD& ship) {
    ShowShipInfoNear(root, ShipOnScreen{point, ship});
  };
  // The toolbar's playback panel is looked up when asked, so the order of the registrations does
  // not matter.
  SetShipPlaybackPanelMaker([]() -> uiBlock* {
    const PanelFactory& make = GetToolbarServices().shipPlayback;
    return make ? make() : nullptr;
  });
  ToolbarServices services = GetToolbarServices();
  services.watchList = []() -> uiBlock* { return new BkWatchList; };
  SetToolbarServices(std::move(services));
}

}  // namespace Vantir::UI
