// The chart click that hit no ship picks the monitored area under the point: it becomes the
// selected area of the chart and, when the side shelf shows the monitored-area panel, that panel's
// only selected row.
// UI thread only.
#pragma once

namespace Vantir {
class uiWindow;
}

namespace Vantir::UI {

// Picks the area at the screen point (x, y) of the main chart for the window `root`.
void PickAreaOnChart(uiWindow& root, float x, float y);

// Installs PickAreaOnChart as the chart's area pick.
void RegisterAreaPick();

}  // namespace Vantir::UI
