// Start-up registration of the monitoring forms: the main toolbar's rule entry and a double click
// on a monitored area of the chart open the monitoring-rule form (panels/rule_form.h), and clicks
// on camera markers open the camera dialog.
// Called once by the program before the main window is built. UI thread.
#pragma once

namespace Vantir::UI {

void RegisterMonitoringForms();

}  // namespace Vantir::UI
