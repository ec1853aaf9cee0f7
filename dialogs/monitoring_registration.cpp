// Registration of the monitoring panels and the program-information forms.
#include "dialogs/monitoring_registration.h"

#include "app/app_config.h"
#include "app/root_handlers.h"
#include "app/root_parts.h"
#include "app/update_check.h"
#include "dialogs/about_form.h"
#include "dialogs/toolbar_services.h"
#include "dialogs/version_form.h"
#include "panels/feature_list.h"
#include "panels/focused_area_store.h"
#include "panels/focused_areas.h"
#include "panels/group_list.h"
#include "panels/region_saver.h"
#include "services/rule_tables.h"
#include "services/server_poll.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Supplies the shell and toolbar with callbacks that create the monitoring panels on demand, and
// installs the colour tables and the server poll hook. The focused areas are unpacked from the
// configuration into the shared store before their form is built, and the form is reloaded only
// once the window has accepted it.
void AddFocusedAreas(uiWindow& root) {
  const std::vector<uint8_t>& stored = GetAppConfig().focusedAreas;
  UnpackFocusedAreas(stored.data(), stored.size(), &FocusedAreas());
  auto* form = new FocusedArea;
  form->Build();
  if (!root.AddView(form)) return;
  form->Reload();
}

void FillToolbarServices() {
  ToolbarServices services = GetToolbarServices();
  services.featureList = []() -> uiBlock* {
    auto* panel = new BkFeatureList(nullptr);
    panel->Build();
    return panel;
  };
  // False means the block is not a built feature list, and `ids` is then left as it was. On
  // success its old content is replaced by the selection, ascending and without duplicates because
  // it comes from a set; an empty selection still returns true.
  services.selectedAreaIds = [](uiBlock* block, std::vector<int32_t>* ids) {
    auto* panel = dynamic_cast<BkFeatureList*>(block);
    if (!panel || !panel->List()) return false;
    const std::set<int32_t>& selected = panel->List()->Model().SelectedIds();
    ids->assign(selected.begin(), selected.end());
    return true;
  };
  services.makeRegionSaver = []() -> uiForm* { return new RegionSaver; };
  services.buildRegionSaver = [](uiView* view) {
    // A view of another type is ignored.
    if (auto* saver = dynamic_cast<RegionSaver*>(view)) saver->Build();
  };
  SetToolbarServices(std::move(services));
}

}  // namespace

void RegisterMonitoringPanels() {
  FillToolbarServices();
  RegisterRootPart(RootPart::kFocusedAreas, [](CCorvaneDlg&, uiWindow& root) { AddFocusedAreas(root); });
  RegisterRootPart(RootPart::kAgreement,
                   [](CCorvaneDlg&, uiWindow& root) { ShowAboutForm(&root, AboutForm::kAgreement); });
  SetVersionFormOpener(ShowVersionForm);
  RegisterRuleColours();
  RegisterGroupColours();
  GetRootHandlerHooks().pollServerData = PollServerData;
}

}  // namespace Vantir::UI
