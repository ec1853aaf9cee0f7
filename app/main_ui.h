// The assembly of the main window's interface around the chart, run once when the host window has
// been created: the unit scale, the root view's handlers, the title bar, the main toolbar, the side
// shelf, the status bar, the stored chart rotation, the interface zoom, the online base map, the
// focused-areas form, the interface palette and, until it has been accepted, the user agreement.
// The widgets of these places come from later subsystems through the registry of root_parts.h.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Vantir {

class CCorvaneDlg;
class uiWindow;

void BuildMainUi(CCorvaneDlg& dialog, uiWindow& root);
// Pushes the user agreement (the registered builder) unless "Agreement" is stored as accepted.
// True when it was asked for.
bool ShowAgreementIfNeeded(CCorvaneDlg& dialog, uiWindow& root);

// The online base map chosen by "OnlineMap": 1 satellite, 0 road map, other values none. Registered
// by the web-map subsystem.
struct OnlineMapChoice {
  std::function<void()> showSatelliteTiles;
  std::function<void()> showRoadTiles;
  std::function<void()> hideWebTiles;
};
OnlineMapChoice& GetOnlineMapChoice();

}  // namespace Vantir
