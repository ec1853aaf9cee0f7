// The display zoom form: its slider and buttons, and applying a zoom factor.
#include "dialogs/scale_factor_form.h"

#include "app/app_config.h"
#include "app/main_dialog.h"
#include "foundation/sqlite_base.h"
#include "ui/forms/dialog_frame.h"
#include "ui/widgets/form_title.h"
#include "ui/host/host_window.h"
#include "ui/widgets/slider_view.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Lets the operator pick a zoom factor with a slider or a one-click preset and puts it into
// effect. The slider handlers and the preset button all end in Apply, which updates the
// configuration, the database and the host window together. Build has to run after construction,
// because the button handlers use the slider it creates. Both ways of closing go through Close,
// which differs only in whether OnClosed runs.
constexpr float kScaleFactorFormWidthMm = 70;
constexpr float kScaleFactorFormHeightMm = 35;
constexpr float kScaleFactorSliderHeightMm = 15;
constexpr float kMinFactor = 1;
constexpr float kMaxFactor = 3;

CVantirWnd* MainHostWindow() {
  CCorvaneDlg* dialog = GetMainDialog();
  // Null while there is no main dialog; the form can still be built and shown then, and Apply does
  // nothing.
  return dialog ? &dialog->HostWindow() : nullptr;
}

}  // namespace

ScaleFactorForm::ScaleFactorForm() : ScaleFactorForm(MainHostWindow()) {}

ScaleFactorForm::ScaleFactorForm(CVantirWnd* host) : uiForm(kViewId), host_(host) {
  PlaceDialog(this, kScaleFactorFormWidthMm, kScaleFactorFormHeightMm);
  Pack().Root()->onDraw = [](uiView* v, Canvas* canvas) { FillDialogBody(v, canvas); };
}

ScaleFactorForm::~ScaleFactorForm() { OnClosed = nullptr; }

void ScaleFactorForm::Build() {
  if (slider_) return;
  AddClosableTitle(Pack(), "缩放倍数", [this] { Close(false); });

  slider_ = new uiSliderView(kSliderId);
  slider_->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  slider_->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  slider_->SetYAnchor1(PointAnchor(0, LayoutRef(kFormTitleId, 1)));
  slider_->SetYSize(SizeAnchor(LayoutLength::Mm(kScaleFactorSliderHeightMm)));
  slider_->SetAdjustable(true);
  slider_->SetStepButtonsVisible(true);
  slider_->SetScaleVisible(true);
  slider_->SetValueTipVisible(true);
  slider_->SetRange(kMinFactor, kMaxFactor);
  // The range and the current factor are set before the handlers below are attached, so filling in
  // the slider cannot reach Apply.
  slider_->SetValue(GetAppConfig().scaleFactor);
  slider_->OnValueStepped = [this](float v) { Apply(v); };
  slider_->OnValueReleased = [this](float v) { Apply(v); };
  Pack().AddView(slider_);
  BuildButtons();
}

void ScaleFactorForm::BuildButtons() {
  TextView* close = MakeDialogButton(kCloseId, "关闭");
  PlaceBottomRightButton(close, 3);
  close->onClick = [this](uiView*, float, float) { Close(true); };
  Pack().AddView(close);

  TextView* large = MakeDialogButton(kLargeScreenId, "我是大屏幕");
  // The right edge is tied to the left edge of the close button, 2 mm away, so this button follows
  // when the close button moves.
  large->SetXAnchor1(PointAnchor(1, LayoutRef(kCloseId, 0), LayoutLength::Mm(-2)));
  large->SetXSize(SizeAnchor(LayoutLength::Mm(18)));
  large->SetYAnchor1(PointAnchor(0.5f, LayoutRef(kCloseId, 0.5f)));
  large->SetYSize(SizeAnchor(LayoutLength::Mm(6)));
  large->onDoubleClick = [](uiView*, float, float) {};
  large->onClick = [this](uiView*, float, float) {
    // The thumb is moved along with the zoom, so the slider shows 2.5, which lies inside its range
    // of 1 to 3.
    slider_->SetValue(kLargeScreenFactor);
    Apply(kLargeScreenFactor);
  };
  Pack().AddView(large);
}

void ScaleFactorForm::Apply(float factor) {
  // Leaving before the first write keeps the configuration and the store unchanged when there is
  // no window to zoom.
  if (!host_) return;
  GetAppConfig().scaleFactor = factor;
  SqliteBase& db = GetConfigDb();
  if (db.IsOpen()) db.SetConfigFloat(ConfigKey::kScaleFactor, factor, 0, true);
  host_->SetZoom(factor);
}

void ScaleFactorForm::Close(bool runOnClosed) {
  // The window is fetched before OnClosed runs, and nothing of the form may be used after PopForm.
  uiWindow* window = GetWindow();
  if (runOnClosed && OnClosed) OnClosed();
  if (window) window->PopForm();  // deletes this form
}

}  // namespace Vantir::UI
