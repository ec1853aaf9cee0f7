// The chart rotation form: its slider, hint and close button, and applying the angle.
#include "dialogs/rotate_form.h"

#include "app/app_config.h"
#include "foundation/sqlite_base.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "ui/forms/dialog_frame.h"
#include "ui/widgets/form_title.h"
#include "ui/widgets/slider_view.h"
#include "ui/widgets/ui_palette.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Lets the operator turn the chart with a slider and keeps the angle in the configuration. The
// slider works in whole degrees, while chart and store use hundredths of a degree. Dragging turns
// only the chart; releasing the thumb or using a step button also writes the store. On opening,
// the chart's own angle decides where the slider starts.
constexpr float kRotateFormWidthMm = 80;
constexpr float kRotateFormHeightMm = 40;
constexpr float kRotateSliderHeightMm = 15;
constexpr const char* kHint = "快捷键:Ctrl+R—右旋；Ctrl+L—左旋；Ctrl+/—重置";

// The font follows the view's height, so a frame 25 high gives size 10; an empty frame draws
// nothing.
void DrawHint(uiView* v, Canvas* canvas) {
  const RectF f = v->Frame();
  if (f.Width() <= 0 || f.Height() <= 0) return;
  canvas->SetFont("Consolas", 0.4f * f.Height());
  canvas->SetTextColor(UiPalette::lightGray);
  canvas->DrawAlignedText(kHint, f,
                          {.align = Canvas::TextAlign::kLeading,
                           .vAlign = Canvas::TextVAlign::kCentre,
                           .boxed = true,
                           .singleLine = true});
}

}  // namespace

// Integer division drops the fraction: 4599 hundredths give 45 degrees.
int32_t ChartRotationDegrees() { return MainChart().SyncViewport().GetRotation() / 100; }

// The chart wins when the two differ: its angle overwrites the stored one. The result is in
// hundredths of a degree, so callers divide by 100 for degrees.
int32_t SyncStoredRotation() {
  SqliteBase& db = GetConfigDb();
  int32_t stored = db.GetConfigInt(ConfigKey::kMapRotate);
  const int32_t shown = MainChart().SyncViewport().GetRotation();
  if (stored != shown) {
    db.SetConfigInt(ConfigKey::kMapRotate, shown);
    stored = shown;
  }
  return stored;
}

void ApplyChartRotation(float degrees, bool store) {
  // 12.5 degrees become 1250; anything finer than a hundredth is cut off.
  const auto hundredths = static_cast<int32_t>(degrees * 100);
  MainChart().SetRotation(hundredths);
  if (store) GetConfigDb().SetConfigInt(ConfigKey::kMapRotate, hundredths);
}

RotateForm::RotateForm() : uiForm(kViewId) {
  PlaceDialog(this, kRotateFormWidthMm, kRotateFormHeightMm);
  Pack().Root()->onDraw = [](uiView* v, Canvas* canvas) { FillDialogBody(v, canvas); };

  AddClosableTitle(Pack(), "地图旋转", [this] { Close(false); });

  BuildSlider();
  BuildCloseAndHint();
}

RotateForm::~RotateForm() { OnClosed = nullptr; }

void RotateForm::BuildSlider() {
  slider_ = new uiSliderView(kSliderId);
  slider_->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  slider_->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  slider_->SetYAnchor1(PointAnchor(0, LayoutRef(kFormTitleId, 1)));
  slider_->SetYSize(SizeAnchor(LayoutLength::Mm(kRotateSliderHeightMm)));
  slider_->SetStep(1);
  slider_->SetAdjustable(true);
  slider_->SetStepButtonsVisible(true);
  slider_->SetScaleVisible(true);
  slider_->SetValueTipVisible(true);
  slider_->SetRange(0, 360);
  slider_->SetValue(static_cast<float>(SyncStoredRotation() / 100));
  slider_->SetCaption("主窗口");
  slider_->SetWholeNumbers(true);
  // The chart follows the thumb; the store is written once the angle is settled.
  slider_->OnValueChanging = [](float degrees) { ApplyChartRotation(degrees, false); };
  slider_->OnValueReleased = [](float degrees) { ApplyChartRotation(degrees, true); };
  slider_->OnValueStepped = [](float degrees) { ApplyChartRotation(degrees, true); };
  Pack().AddView(slider_);
}

void RotateForm::BuildCloseAndHint() {
  TextView* close = MakeDialogButton(kCloseId, "关闭");
  PlaceBottomRightButton(close, 2);
  close->onClick = [this](uiView*, float, float) { Close(true); };
  Pack().AddView(close);

  auto* hint = new uiView(kHintId);
  // The hint shares the close button's row and ends 1 mm before it, so it follows the button's
  // place and size.
  hint->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Mm(1.5f)));
  hint->SetXAnchor2(PointAnchor(1, LayoutRef(kCloseId, 0), LayoutLength::Mm(1)));
  hint->SetYAnchor1(PointAnchor(0, LayoutRef(kCloseId, 0)));
  hint->SetYAnchor2(PointAnchor(1, LayoutRef(kCloseId, 1)));
  hint->onDraw = DrawHint;
  Pack().AddView(hint);
}

// The close button runs OnClosed, the title's close does not. The window is fetched before the
// callback, and PopForm must stay last because no member may be used once the form is deleted.
// Without a window the form is not popped.
void RotateForm::Close(bool runOnClosed) {
  uiWindow* window = GetWindow();
  if (runOnClosed && OnClosed) OnClosed();
  if (window) window->PopForm();  // deletes this form
}

}  // namespace Vantir::UI
