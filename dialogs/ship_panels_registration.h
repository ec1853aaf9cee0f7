// Hands the ship panels to the shell and the toolbar: a ship picked on the chart (or focused from a
// list) opens the ship information form beside it, the toolbar's "关注船舶" opens the followed-ships
// panel, and the information form's "历史轨迹" opens the toolbar's track playback panel. The
// program calls it once, before the main window opens.
#pragma once

namespace Vantir::UI {

void RegisterShipPanels();

}  // namespace Vantir::UI
