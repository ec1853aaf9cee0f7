// Hands the monitoring forms to the toolbar services and the chart's click and double-click
// handling.
#include "dialogs/monitoring_forms.h"

#include <memory>

#include "app/root_handlers.h"
#include "dialogs/camera_dialog.h"
#include "dialogs/toolbar_services.h"
#include "panels/area_pick.h"
#include "panels/rule_form.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "services/area_picking.h"

namespace Vantir::UI {

// Connects two ways to the monitoring-rule form: the toolbar service passes the area it is given,
// while the chart hook looks one up at the clicked point and does nothing if none is there. Area
// picking and the camera dialog are registered along with them.
void RegisterMonitoringForms() {
  ToolbarServices services = GetToolbarServices();
  services.openRuleForm = [](uiWindow* window, const std::shared_ptr<Feature>& area) { OpenRuleForm(window, area); };
  SetToolbarServices(std::move(services));
  GetRootHandlerHooks().openAreaRules = [](CCorvaneDlg&, uiWindow& root, float x, float y) {
    if (std::shared_ptr<Feature> area = FindAreaAt(MainChart().SyncViewport(), GetPixelSizeMm(), x, y))
      OpenRuleForm(&root, area);
  };
  RegisterAreaPick();
  RegisterCameraDialog();
}

}  // namespace Vantir::UI
