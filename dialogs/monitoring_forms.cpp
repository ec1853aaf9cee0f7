// Hands the monitoring forms to the toolbar services and the chart's click handling.
#include "dialogs/monitoring_forms.h"

#include "dialogs/camera_dialog.h"

namespace Vantir::UI {

void RegisterMonitoringForms() { RegisterCameraDialog(); }

}  // namespace Vantir::UI
