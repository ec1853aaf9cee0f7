// Hands the monitoring panels and the program-information forms to the shell: the monitored-area
// list as the side shelf's first panel (with its selection for the toolbar's delete), the
// save-focused-area form of the toolbar, the focused-areas form, the user agreement at start-up,
// the new-version form of the update check, the ship colour tables of the ship layer and the
// server data poll of the root tick. The program calls it once, before the main window opens.
#pragma once

namespace Vantir::UI {

void RegisterMonitoringPanels();

}  // namespace Vantir::UI
