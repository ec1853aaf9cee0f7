// The toolbar factories of the ship panels.
#include "dialogs/ship_search_registration.h"

#include "dialogs/toolbar_services.h"
#include "panels/pilot_plan_panel.h"
#include "panels/ship_filter_panel.h"
#include "panels/ship_search_panel.h"

namespace Vantir::UI {

void RegisterShipSearchPanels() {
  ToolbarServices services = GetToolbarServices();
  // Each factory makes a new panel per call, so nothing is created at registration. The pilot plan
  // panel alone also has its Build run here before it is handed over.
  services.shipSearch = []() -> uiBlock* { return new AIS; };
  services.shipFilter = []() -> uiBlock* { return new BkShipSetting; };
  services.pilotPlans = []() -> uiBlock* {
    auto* panel = new BkPilotPlan;
    panel->Build();
    return panel;
  };
  SetToolbarServices(std::move(services));
}

}  // namespace Vantir::UI
