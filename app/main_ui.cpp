// Building the main window's interface.
#include "app/main_ui.h"

#include "app/app_config.h"
#include "app/main_dialog.h"
#include "app/map_view.h"
#include "app/root_handlers.h"
#include "app/root_parts.h"
#include "app/update_check.h"
#include "foundation/sqlite_base.h"
#include "render/frame/chart.h"
#include "ui/core/ui_window.h"

namespace Vantir {
namespace {

void ApplyStoredRotation() {
  const int32_t rotation = GetConfigDb().GetConfigInt(ConfigKey::kMapRotate);
  MainChart().SetRotation(rotation);
}

void ApplyOnlineMap() {
  bool found = false;
  const int32_t choice = GetConfigDb().GetConfigInt(ConfigKey::kOnlineMap, &found);
  // With nothing stored the base map stays as it is. The number must not be used then, because any
  // value selects one of the three actions below.
  if (!found) return;
  const OnlineMapChoice& hooks = GetOnlineMapChoice();
  const std::function<void()>& action =
      choice == 1 ? hooks.showSatelliteTiles : choice == 0 ? hooks.showRoadTiles : hooks.hideWebTiles;
  // An action is empty until the web-map subsystem has registered it; the choice then has no
  // effect here.
  if (action) action();
}

}  // namespace

OnlineMapChoice& GetOnlineMapChoice() {
  static OnlineMapChoice choice;
  return choice;
}

// Runs from the host window's onCreated callback, while the dialog is still inside Create. The
// unit scale is set before any part is built, the stored rotation, zoom and base map follow once
// the bars and the shelf have been asked for, and the agreement comes last, after all the other
// parts.
void BuildMainUi(CCorvaneDlg& dialog, uiWindow& root) {
  root.SetUnitScale(GetAppConfig().mmPerPixel);
  InstallRootHandlers(dialog, root);
  BuildRootPart(RootPart::kTitleBar, dialog, root);
  BuildRootPart(RootPart::kMainToolbar, dialog, root);
  BuildRootPart(RootPart::kSideShelf, dialog, root);
  BuildRootPart(RootPart::kStatusBar, dialog, root);
  CheckForUpdate(&root, GetAppVersion());
  ApplyStoredRotation();
  dialog.HostWindow().SetZoom(GetAppConfig().scaleFactor);
  ApplyOnlineMap();
  BuildRootPart(RootPart::kFocusedAreas, dialog, root);
  BuildRootPart(RootPart::kUiPalette, dialog, root);
  ShowAgreementIfNeeded(dialog, root);
}

// The agreement is skipped only when the store is open and holds an accepted entry. A closed
// store, a missing entry and a stored refusal all ask for it. The result is that of the part
// builder, so it can be false although the agreement was due.
bool ShowAgreementIfNeeded(CCorvaneDlg& dialog, uiWindow& root) {
  bool show = true;
  SqliteBase& db = GetConfigDb();
  bool found = false;
  if (db.IsOpen()) {
    const bool accepted = db.GetConfigBool(ConfigKey::kAgreement, &found);
    if (found) show = !accepted;
  }
  if (!show) return false;
  return BuildRootPart(RootPart::kAgreement, dialog, root);
}

}  // namespace Vantir
