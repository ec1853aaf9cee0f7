// Registration of the region tools.
#include "dialogs/region_tools.h"

#include "dialogs/region_area.h"
#include "dialogs/region_playback.h"
#include "dialogs/region_statistics.h"
#include "dialogs/toolbar_services.h"

namespace Vantir::UI {

// Gives the toolbar services factories that create and build a fresh region panel on each call,
// then registers region drawing. The current services are copied, changed and set again, so their
// other entries are kept.
void RegisterRegionTools() {
  ToolbarServices services = GetToolbarServices();
  services.regionPlayback = []() -> uiBlock* {
    auto* panel = new BkRegionPlayback();
    panel->Build();
    return panel;
  };
  services.regionStatistics = []() -> uiBlock* {
    auto* panel = new BkRegionSta();
    panel->Build();
    return panel;
  };
  SetToolbarServices(std::move(services));
  RegisterRegionDrawing();
}

}  // namespace Vantir::UI
