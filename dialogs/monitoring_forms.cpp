// Hands the monitoring forms to the toolbar services and the chart's click handling.
#include "dialogs/monitoring_forms.h"

#include <memory>

#include "dialogs/camera_dialog.h"
#include "dialogs/toolbar_services.h"
#include "panels/rule_form.h"

namespace Vantir::UI {

void RegisterMonitoringForms() {
  ToolbarServices services = GetToolbarServices();
  services.openRuleForm = [](uiWindow* window, const std::shared_ptr<Feature>& area) { OpenRuleForm(window, area); };
  SetToolbarServices(std::move(services));
  RegisterCameraDialog();
}

}  // namespace Vantir::UI
