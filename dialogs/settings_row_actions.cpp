// The actions of the settings rows: the dialogs they open, the values they write and apply.
#include "dialogs/settings_row_actions.h"

#include "app/app_config.h"
#include "app/app_facade.h"
#include "app/main_dialog.h"
#include "app/map_view.h"
#include "app/update_check.h"
#include "dialogs/about_form.h"
#include "dialogs/refresh_settings_form.h"
#include "dialogs/rotate_form.h"
#include "dialogs/scale_factor_form.h"
#include "dialogs/screen_size_bounds.h"
#include "dialogs/settings_page.h"
#include "dialogs/settings_pages.h"
#include "foundation/sqlite_base.h"
#include "net/remote_settings.h"
#include "services/online_map_presets.h"
#include "ui/forms/dialog_frame.h"
#include "ui/forms/input_form.h"
#include "ui/forms/selection_form.h"
#include "ui/forms/settings_rows.h"
#include "ui/widgets/standard_toast.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Where a typed value goes and how the input dialog asks for it.
struct ScaleSetting {
  const char* title;
  const char* prompt;
  const char* key;
  // A member pointer, so that one dialog routine can write either scale: the accept handler in
  // OpenScale assigns through it.
  float AppConfig::*field;
  // Called with the accepted value after the configuration has it and the open store was written.
  void (*apply)(float);
};

// The accept handler in OpenScale keeps a reference to this object after OpenScale has returned,
// so it must outlive the dialog. A local or temporary ScaleSetting would leave that reference
// dangling.
const ScaleSetting kSymbolScale{"设置符号比例", "符号比例", ConfigKey::kSymbolScale, &AppConfig::symbolScale,
                                SetSymbolScale};
const ScaleSetting kFontScale{"设置文字比例", "文字比例", ConfigKey::kFontScale, &AppConfig::fontScale, SetFontScale};

// Gives null when the window does not take the form, so callers must test the result before
// setting OnAccept. PushForm returns while the dialog is still open, which is why the handler can
// be attached afterwards.
InputForm* PushNumberInput(uiWindow* window, const char* title, const char* prompt, const std::string& text,
                           const char* placeholder) {
  auto* form = new InputForm;
  form->Build();
  form->NumericOnly = true;
  form->SetPlaceholder(placeholder);
  form->SetTitle(title);
  form->SetPrompt(prompt);
  form->SetText(text);
  if (!window->PushForm(form, kDialogMaskColor, false)) return nullptr;
  return form;
}

void OpenScale(StNormalItem* row, const ScaleSetting& setting) {
  uiWindow* window = row->Pack().Root()->GetWindow();
  if (!window) return;
  InputForm* form = PushNumberInput(window, setting.title, setting.prompt, row->ValueText, "范围是(0.0，5.0]");
  if (!form) return;
  // The row is held by plain pointer, so it has to stay alive until the dialog is done with this
  // handler.
  form->OnAccept = [row, &setting](const std::string& text) {
    float v = 0;
    std::string rounded;
    // Rounding comes before the range check: "5.04" becomes 5.0 and passes, while "0.04" becomes
    // 0.0 and is refused. A refused text changes neither the configuration nor the row.
    if (!ParseDisplayScale(text, &v, &rounded)) return false;
    GetAppConfig().*setting.field = v;
    SqliteBase& db = GetConfigDb();
    if (db.IsOpen()) db.SetConfigFloat(setting.key, v, 0, true);
    setting.apply(v);
    row->ValueText = rounded;
    return true;
  };
}

// The row's value text again, and a repaint.
void Refresh(StNormalItem* row, std::string text) {
  row->ValueText = std::move(text);
  if (uiWindow* w = row->Pack().Root()->GetWindow()) w->Invalidate();
}

// Inverts a flag of the configuration, writes it under `key` when the store is open and shows it.
bool ToggleStoredFlag(StSwitchItem* row, bool AppConfig::*field, const char* key) {
  AppConfig& config = GetAppConfig();
  // The new state comes from the configuration, not from the switch, so a switch that disagreed
  // with it is brought back in line by the click.
  const bool on = !(config.*field);
  config.*field = on;
  SqliteBase& db = GetConfigDb();
  if (db.IsOpen()) db.SetConfigBool(key, on);
  row->Switch->on = on;
  if (uiWindow* w = row->Pack().Root()->GetWindow()) w->Invalidate();
  return on;
}

void ApplyShipVectors() {
  // The five options travel in one call, so changing one flag sends the other four again as they
  // are. Callers must flip their flag first, since the values are read from the configuration
  // here.
  const AppConfig& c = GetAppConfig();
  SetShipVectorOptions(c.headLine, c.vecLine, c.vectorPeriod, c.pastTrack, c.trackRecordTime);
}

}  // namespace

std::string ScreenSizeText() { return OneDecimal(GetAppConfig().GetScreenSizeInches()) + "英寸"; }

std::string ScaleFactorText() { return OneDecimal(GetAppConfig().scaleFactor) + "倍"; }

// The rotation is kept in hundredths of a degree and the division drops the fraction: 35990 gives
// "359°".
std::string RotationText() { return std::to_string(SyncStoredRotation() / 100) + "°"; }

void FollowChartRotation(StNormalItem* row) {
  uiView* root = row->Pack().Root();
  // The capture copies the root's former draw handler before the assignment replaces it, and the
  // wrapper calls that copy after setting the text, so the same repaint shows the new angle. Each
  // call adds another layer, so call it once per row.
  root->onDraw = [row, draw = root->onDraw](uiView* v, Canvas* canvas) {
    row->ValueText = std::to_string(ChartRotationDegrees()) + "°";
    if (draw) draw(v, canvas);
  };
}

std::string WorkspaceText() { return ReadWorkspaceName(); }

void OpenSymbolScale(StNormalItem* row) { OpenScale(row, kSymbolScale); }

void OpenFontScale(StNormalItem* row) { OpenScale(row, kFontScale); }

void OpenScreenSize(StNormalItem* row) {
  uiWindow* window = row->Pack().Root()->GetWindow();
  if (!window) return;
  // The dialog starts from the bare number, as the row's own text carries the unit.
  InputForm* form = PushNumberInput(window, "设置屏幕尺寸", "屏幕尺寸", OneDecimal(GetAppConfig().GetScreenSizeInches()),
                                    "尺寸为13～200");
  if (!form) return;
  form->OnAccept = [row](const std::string& text) {
    // Text that starts with no number reads as 0 and fails the next test, which in its negated
    // form turns away NaN as well.
    const float v = LeadingNumber(text);
    // A size of 0 or less would give no pixel size at all.
    if (!(v > 0)) return false;
    AppConfig& config = GetAppConfig();
    // One that put the way back to this row out of reach would lock the operator out, also after a
    // restart: it is refused, and the operator told which sizes work.
    if (const std::string refusal = ScreenSizeRefusal(v, config.scaleFactor); !refusal.empty()) {
      if (uiWindow* w = row->Pack().Root()->GetWindow()) ShowStandardToast(w, refusal);
      return false;
    }
    config.screenSize = v;
    SqliteBase& db = GetConfigDb();
    if (db.IsOpen()) db.SetConfigFloat(ConfigKey::kScreenSize, v, 0, true);
    // This must follow the new screenSize and precede the uses of mmPerPixel below, which would
    // otherwise pass on the old pixel size.
    config.UpdateUnitScale();
    ApplyUnitScale(config.mmPerPixel);
    SetSymbolScale(config.symbolScale);
    if (uiWindow* w = row->Pack().Root()->GetWindow()) {
      w->SetUnitScale(config.mmPerPixel);
      // Layout comes after the new unit scale and before the repaint, so the window is drawn with
      // the new geometry.
      w->Layout();
      w->Invalidate();
    }
    row->ValueText = ScreenSizeText();
    return true;
  };
}

void OpenScaleFactor(StNormalItem* row) {
  if (uiWindow* window = row->Pack().Root()->GetWindow()) {
    auto* form = new ScaleFactorForm;
    form->Build();
    // Set before the push, so the handler is in place however early the form closes. It brings the
    // value chosen in the form into the row; the Refresh at the end of the function runs while the
    // form may still be open.
    form->OnClosed = [row] { Refresh(row, ScaleFactorText()); };
    window->PushForm(form, kDialogMaskColor, false);
  }
  Refresh(row, ScaleFactorText());
}

void OpenRotation(StNormalItem* row) {
  if (uiWindow* window = row->Pack().Root()->GetWindow()) {
    auto* form = new RotateForm;
    // The form is touched after the push only if the window took it.
    if (window->PushForm(form, kDialogMaskColor, false)) form->OnClosed = [row] { Refresh(row, RotationText()); };
  }
  Refresh(row, RotationText());
}

void OpenShipDisplayPage(StNormalItem* row) {
  uiWindow* window = row->Pack().Root()->GetWindow();
  if (!window) return;
  // The page root is in the pack of the settings block, which holds the shelf of this row.
  uiShelf* page = row->GetShelf();
  uiPack* blockPack = page ? page->GetPack() : nullptr;
  // The cast gives null when the view found under this id is not a PageRoot, and the click then
  // does nothing.
  auto* pages = blockPack ? dynamic_cast<PageRoot*>(blockPack->FindView(kPageRootId)) : nullptr;
  // Deletes this row's page: nothing of the row is touched afterwards.
  if (pages) pages->PushPage(kSettingsShipPage, "船舶设置");
}

void CheckVersion(StNormalItem* row) {
  if (uiWindow* window = row->Pack().Root()->GetWindow()) ShowStandardToast(window, "检测新版本,请稍候");
  // The check hangs on the main dialog, not on the row's window, so it starts even when no toast
  // could be shown.
  if (CCorvaneDlg* main = GetMainDialog()) CheckForUpdate(&main->Root(), GetAppVersion());
}

// Labels are compared exactly with those listed in OpenOnlineMapChoice; one that matches neither
// test, "关闭" included, hides the tiles. The returned numbers must equal the item values there,
// because the stored number is used to preselect an item.
int32_t ApplyOnlineMapChoice(const std::string& label) {
  if (label == "地图") {
    ShowRoadTiles();
    return 0;
  }
  if (label == "卫星影像") {
    ShowSatelliteTiles();
    return 1;
  }
  HideWebTiles();
  return 2;
}

void OpenOnlineMapChoice(StNormalItem* row) {
  auto* form = new SelectionForm(false);
  form->SetItems({{"地图", 0}, {"卫星影像", 1}, {"关闭", 2}});
  bool found = false;
  const int32_t stored = GetConfigDb().GetConfigInt(ConfigKey::kOnlineMap, &found);
  // With no stored choice nothing is preselected here.
  if (found) form->SelectByValue(static_cast<float>(stored));
  uiWindow* window = row->Pack().Root()->GetWindow();
  if (!window) {
    // The form has not been handed to a window yet, so it is still this function's to delete.
    delete form;
    return;
  }
  form->OnSelect = [](const OP::SelectionItem& item) {
    // The inner call switches the tiles first; the number it returns is then stored.
    GetConfigDb().SetConfigInt(ConfigKey::kOnlineMap, ApplyOnlineMapChoice(item.Label));
  };
  window->ShowModeless(form, false);
}

void OpenRefreshSettings(StNormalItem* row) {
  auto* form = new ServerForm;
  uiWindow* window = row->Pack().Root()->GetWindow();
  if (!window) {
    delete form;
    return;
  }
  window->PushForm(form, kDialogMaskColor, false);
  window->Invalidate();
}

void OpenAbout(StNormalItem* row) {
  if (uiWindow* window = row->Pack().Root()->GetWindow()) ShowAboutForm(window, AboutForm::kAbout);
}

void ToggleMouseTracking(StSwitchItem* row) {
  ToggleStoredFlag(row, &AppConfig::mouseTracking, ConfigKey::kMouseTracking);
}

void ToggleAisService(StSwitchItem* row) {
  const bool on = ToggleStoredFlag(row, &AppConfig::aisEnabled, ConfigKey::kAisEnabled);
  // Targets are cleared on switching off alone, while ApplyAisEnabled runs both ways. It takes no
  // argument, so the flag has to be flipped before it.
  if (!on) ClearTargets();
  GetAppConfig().ApplyAisEnabled();
}

void ToggleCourseVector(StSwitchItem* row) {
  ToggleStoredFlag(row, &AppConfig::vecLine, ConfigKey::kVecLine);
  ApplyShipVectors();
}

void TogglePastTrack(StSwitchItem* row) {
  ToggleStoredFlag(row, &AppConfig::pastTrack, ConfigKey::kPastTrack);
  ApplyShipVectors();
}

void ToggleHeadingLine(StSwitchItem* row) {
  ToggleStoredFlag(row, &AppConfig::headLine, ConfigKey::kHeadLine);
  ApplyShipVectors();
}

void ToggleShipNames(StSwitchItem* row) {
  AppConfig& config = GetAppConfig();
  // labelType is a number, so ToggleStoredFlag does not fit. 0 becomes 1 and any other value
  // becomes 0, so a 2 switches the names off. After this line it is 0 or 1, which keeps the stored
  // flag and the switch in agreement.
  config.labelType = config.labelType == 0 ? 1 : 0;
  SqliteBase& db = GetConfigDb();
  if (db.IsOpen()) db.SetConfigBool(ConfigKey::kLabelType, config.labelType == 1);
  SetShipLabelType(config.labelType);
  row->Switch->on = config.labelType != 0;
  if (uiWindow* w = row->Pack().Root()->GetWindow()) w->Invalidate();
}

}  // namespace Vantir::UI
