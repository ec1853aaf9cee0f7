// The actions of the main toolbar's entries. Each takes the toolbar (whose window and side shelf
// it works on) and does nothing when the window or, for the panel entries, the side shelf is
// missing. Panels and forms come from the registered ToolbarServices.
//
// UI thread only.
#pragma once

#include <cstdint>

namespace Vantir {
class uiView;
namespace UI {

class ToolbarItem;

// The caption and icon of the display-category entry for a category (1, 2, 3; others as 1).
const char* CategoryCaption(int32_t category);
int32_t CategoryIcon(int32_t category);

namespace ToolbarAction {
void OpenSettings(uiView* toolbar);
void RefreshServerData();
void ToggleRuler();
void NextDisplayCategory(ToolbarItem* entry);
void OpenShipSearch(uiView* toolbar);
void DrawNewArea(uiView* toolbar);
void DeleteSelectedAreas(uiView* toolbar);
void OpenRuleForm(uiView* toolbar);
void OpenShipPlayback(uiView* toolbar);
void OpenRegionPlayback(uiView* toolbar);
void OpenRegionStatistics(uiView* toolbar);
void OpenPilotPlans(uiView* toolbar);
void OpenWatchList(uiView* toolbar);
void ShowShipFilter(uiView* toolbar);
void OpenRegionSaver(uiView* toolbar);
void ShowPlotList(uiView* toolbar);
}  // namespace ToolbarAction

}  // namespace UI
}  // namespace Vantir
