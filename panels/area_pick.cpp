// The chart's area pick: the selected area of the chart and the monitored-area panel's selection.
#include "panels/area_pick.h"

#include "app/root_handlers.h"
#include "app/root_parts.h"
#include "panels/feature_list.h"
#include "panels/group_list.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "services/area_layers.h"
#include "services/area_picking.h"
#include "ui/forms/side_panel.h"
#include "ui/lists/ui_shelf.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

// Turns a chart click into an area index, stores it as the chart's selection and mirrors it in the
// side shelf's list panel if there is one. Chart and list share the same index, and a negative one
// means no area was hit.
void PickAreaOnChart(uiWindow& root, float x, float y) {
  const int32_t index = PickFeatureAt(MainChart().SyncViewport(), GetPixelSizeMm(), x, y);
  SelectedAreaIndex() = index;
  auto* panel = dynamic_cast<BkFeatureList*>(ShelfBlockOfType(FindSideShelf(&root), kFeatureListTypeId));
  if (!panel || !panel->List()) return;
  GroupListModel& model = panel->List()->Model();
  // Cleared before the index is tested, so a miss also removes the old row selection and a hit
  // leaves a single row.
  model.ClearSelection();
  if (index < 0) {
    root.Layout();
    root.Invalidate();
  } else {
    model.SetSelected(index, true);
  }
  panel->List()->Reload();
  MainChart().Invalidate(false);
}

void RegisterAreaPick() {
  GetRootHandlerHooks().pickArea = [](CCorvaneDlg&, uiWindow& root, float x, float y) { PickAreaOnChart(root, x, y); };
}

}  // namespace Vantir::UI
