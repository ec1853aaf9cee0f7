// The save-focused-area form: its views and the save steps.
#include "panels/region_saver.h"

#include <algorithm>

#include "panels/focused_area_store.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "services/engine_geodesy.h"
#include "ui/host/edit_view.h"
#include "ui/core/gesture_recognizers.h"
#include "ui/widgets/standard_toast.h"
#include "ui/widgets/text_view.h"
#include "ui/core/ui_window.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UI {

namespace {

constexpr float kRegionSaverWidthMm = 60;
constexpr float kRegionSaverHeightMm = 24;
constexpr float kMarginMm = 4;
constexpr float kRegionSaverLabelWidthMm = 8;
constexpr float kRegionSaverRowHeightMm = 6;
constexpr float kEditFontMm = 4.32f;
constexpr float kEditOutlineMm = 0.2f;
constexpr float kEditTextInsetMm = 1;
constexpr Color kRegionSaverFormFill{75, 73, 59, 200};
constexpr Color kRegionSaverLabelText{200, 200, 200, 200};
constexpr Color kRegionSaverLightText{255, 255, 255, 232};
constexpr Color kButtonFill{80, 73, 119, 232};

void DrawNameEdit(uiEditView* edit, Canvas* canvas) {
  const RectF& r = edit->Frame();
  if (r.Width() <= 0 || r.Height() <= 0) return;
  // While the field is being edited this handler leaves out the outline; the text below is drawn
  // in both states.
  if (!edit->IsEditing()) {
    canvas->SetStrokeColor(kRegionSaverLightText);
    canvas->SetStrokeWidth(kEditOutlineMm / GetPixelSizeMm());
    canvas->DrawRect(r, Canvas::DrawMode::kStroke);
  }
  if (edit->Text().empty()) return;
  canvas->SetTextColor(kRegionSaverLightText);
  canvas->SetFont("Consolas", edit->fontSize / ViewUnitScale(edit));
  canvas->DrawAlignedText(edit->Text(), RectF{r.left + kEditTextInsetMm / GetPixelSizeMm(), r.top, r.right, r.bottom},
                          {.align = Canvas::TextAlign::kLeading,
                           .vAlign = Canvas::TextVAlign::kCentre,
                           .boxed = true,
                           .singleLine = true});
}

// The current view of the main chart as a focused area.
OP::AreaItem CurrentView(const std::string& name) {
  const Viewport& viewport = MainChart().SyncViewport();
  const PointD centre = viewport.GetCenter(false);
  const Mercator& mercator = EngineMercator();
  OP::AreaItem area;
  area.name = name;
  area.rotation = viewport.GetRotation();
  // The scale of a Mercator chart changes with latitude, so it is taken at the very point that is
  // stored as the area's centre.
  area.scale = viewport.ScaleDenominatorAt(centre.x, centre.y, mercator, GetPixelSizeMm());
  // The viewport's centre is in projected coordinates; the area keeps longitude and latitude.
  mercator.Inverse(centre.x, centre.y, &area.lon, &area.lat);
  return area;
}

}  // namespace

// Sets only the size and the background. Position and views wait for Build.
RegionSaver::RegionSaver() : uiForm(kRegionSaverViewId) {
  SetXSize(SizeAnchor(LayoutLength::Mm(kRegionSaverWidthMm)));
  SetYSize(SizeAnchor(LayoutLength::Mm(kRegionSaverHeightMm)));
  Pack().Root()->onDraw = [](uiView* v, Canvas* canvas) {
    canvas->SetFillColor(kRegionSaverFormFill);
    canvas->DrawRect(v->Frame(), Canvas::DrawMode::kFill);
  };
}

RegionSaver::~RegionSaver() = default;

void RegionSaver::Build() {
  // The form's own middle is placed on the middle of its reference: in a window 200 mm wide the 60
  // mm form starts at 70 mm.
  SetXAnchor1(PointAnchor(0.5f, LayoutRef(0, 0.5f)));
  SetYAnchor1(PointAnchor(0.5f, LayoutRef(0, 0.5f)));
  CreateViews();
}

// Each view is created only while its pointer is null, so a repeated call leaves existing views
// alone and tries again those the pack did not accept. The label comes before the field because
// the field is anchored to it.
void RegionSaver::CreateViews() {
  if (!NameLabel) AddNameLabel();
  if (!NameEdit) AddNameEdit();
  if (!CancelButton) CancelButton = AddButton("取消", 0.5f, 1);
  if (!OkButton) OkButton = AddButton("确定", 0, 0.5f);
  if (CancelButton) CancelButton->onClick = [this](uiView*, float, float) {
    // The window is looked up at the click and not captured.
    if (uiWindow* w = GetWindow()) w->CloseModeless(kRegionSaverViewId);
  };
  if (OkButton) OkButton->onClick = [this](uiView*, float, float) { Save(); };
  // Lets the anchors set by Build and the new views take effect.
  if (uiWindow* w = GetWindow()) w->Layout();
}

void RegionSaver::AddNameLabel() {
  auto* label = new uiTextView;
  label->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Mm(kMarginMm)));
  label->SetXSize(SizeAnchor(LayoutLength::Mm(kRegionSaverLabelWidthMm)));
  label->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Mm(kMarginMm)));
  label->SetYSize(SizeAnchor(LayoutLength::Mm(kRegionSaverRowHeightMm)));
  label->text = std::string("名称");
  label->textColor = kRegionSaverLabelText;
  // The member is set only once the pack has accepted the view, so a non-null pointer means an
  // attached label.
  if (Pack().AddView(label)) NameLabel = label;
}

void RegionSaver::AddNameEdit() {
  if (!NameLabel) return;
  auto* edit = new uiEditView;
  // The label ends at 4 + 8 = 12 mm, so the field runs from 16 mm to 56 mm in the 60 mm form.
  edit->SetXAnchor1(PointAnchor(0, LayoutRef(NameLabel, 1), LayoutLength::Mm(kMarginMm)));
  edit->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-kMarginMm)));
  edit->SetYAnchor1(PointAnchor(0.5f, LayoutRef(NameLabel, 0.5f)));
  edit->SetYSize(SizeAnchor(LayoutLength::Mm(kRegionSaverRowHeightMm)));
  edit->fontFace = "Consolas";
  edit->fontSize = kEditFontMm;
  edit->onDraw = [](uiView* v, Canvas* canvas) { DrawNameEdit(static_cast<uiEditView*>(v), canvas); };
  if (Pack().AddView(edit)) NameEdit = edit;
}

// The two fractions are parts of the form's width: 0.5 to 1 is the stretch from 30 to 60 mm. The
// button's lower edge sits on the form's lower edge. Returns null when the pack refuses the view,
// so callers test the result before they set a click handler.
uiTextView* RegionSaver::AddButton(const char* text, float fromFraction, float toFraction) {
  auto* button = new uiTextView;
  button->SetXAnchor1(PointAnchor(0, LayoutRef(0, fromFraction)));
  button->SetXAnchor2(PointAnchor(1, LayoutRef(0, toFraction)));
  button->SetYAnchor1(PointAnchor(1, LayoutRef(0, 1)));
  button->SetYSize(SizeAnchor(LayoutLength::Mm(kRegionSaverRowHeightMm)));
  button->text = std::string(text);
  button->textColor = kRegionSaverLightText;
  button->backgroundColor = kButtonFill;
  button->hoverBackgroundColor = ChromeColor::buttonHover;
  button->pressedBackgroundColor = ChromeColor::buttonPressed;
  return Pack().AddView(button) ? button : nullptr;
}

// Both name checks come before the list is touched, and a refusal returns with the form still open
// so that the name can be corrected. After that the order is append, store, notify, close.
void RegionSaver::Save() {
  uiWindow* window = GetWindow();
  if (!window || !NameEdit) return;
  const std::string name = NameEdit->Text();
  if (name.empty()) {
    ShowStandardToast(window, kNameEmptyText);
    return;
  }
  // A reference to the shared list, not a copy: the append below is what the store writes and what
  // the other form finds.
  std::vector<OP::AreaItem>& areas = FocusedAreas();
  // The comparison is exact: "Port" and "port" count as two names, and so do names that differ by
  // a blank.
  if (std::any_of(areas.begin(), areas.end(), [&](const OP::AreaItem& a) { return a.name == name; })) {
    ShowStandardToast(window, kNameTakenText);
    return;
  }
  // The view is read at this moment, so moving the chart while the form is open changes what is
  // kept.
  areas.push_back(CurrentView(name));
  // The list in memory has the area either way; the operator hears when it is not stored.
  if (!SaveFocusedAreas()) ShowStandardToast(window, kFocusedAreasNotSavedText);
  // The first call tests whether a callback is set, the second fetches it and runs it. It runs
  // even when storing failed, since the list in memory has changed.
  if (FocusedAreasChanged()) FocusedAreasChanged()();
  // Comes last because the window owns this form; no member is used after it.
  window->CloseModeless(kRegionSaverViewId);
}

}  // namespace Vantir::UI
