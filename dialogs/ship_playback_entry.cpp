// The toolbar's factory of the single-ship playback panel.
#include "dialogs/ship_playback_entry.h"

#include <utility>

#include "dialogs/toolbar_services.h"
#include "panels/ship_playback.h"

namespace Vantir::UI {

void RegisterShipPlayback() {
  ToolbarServices services = GetToolbarServices();
  services.shipPlayback = [] { return MakeShipPlayback(); };
  SetToolbarServices(std::move(services));
}

}  // namespace Vantir::UI
