// The shared rows of the region panels.
#include "dialogs/region_panel_rows.h"

#include "dialogs/region_area.h"
#include "foundation/clock.h"
#include "panels/time_panel.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/widgets/switch_group.h"
#include "ui/core/ui_pack.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Builds the period and area rows that the region panels put in their own packs, and keeps the
// draw button in step with the shared custom-area mode. The switch's handler sets that mode and
// then refreshes the button; a panel calls the picker variants when a picker covers the rows and
// again when it goes. Views are looked up by id on each call, and one that is not found is
// skipped. The installed handlers hold the pack by reference, so it must outlive them.
constexpr float kRegionPanelRowMm = 6;
constexpr float kTimeRowMm = 12;

void GiveDrawLook(TextView* v) {
  v->Text = kDrawRegionText;
  v->TextScale = 0.5f;
  v->BorderColor = Color{255, 255, 255, 255};
  v->TextColor = Color{255, 255, 255, 232};
  v->BackColor = Color{75, 73, 59, 200};
  v->HoverColor = Color{0, 162, 232, 200};
  v->PressedColor = Color{0, 120, 232, 200};
}

void Repaint(uiPack& pack) {
  if (uiWindow* w = pack.Window()) w->Invalidate();
}

}  // namespace

// For example, id 0, fraction 1, offset -2 and self 1 put a view's right edge 2 mm inside the
// root's right edge.
PointAnchor AnchorAt(int32_t id, float fraction, float offsetMm, float self) {
  return PointAnchor(self, LayoutRef(id, fraction), LayoutLength::Mm(offsetMm));
}

PointAnchor AnchorAt(uiView* view, float fraction, float offsetMm, float self) {
  return PointAnchor(self, LayoutRef(view, fraction), LayoutLength::Mm(offsetMm));
}

SizeAnchor SizeMm(float mm) { return SizeAnchor(LayoutLength::Mm(mm)); }

void SpanRoot(uiView* view) {
  view->SetXAnchor1(AnchorAt(0, 0));
  view->SetXAnchor2(AnchorAt(0, 1, 0, 1));
}

void AddPeriodRows(uiPack& pack, int32_t startId, int32_t endId, TimePanel** start, TimePanel** end) {
  *start = new TimePanel(startId);
  SpanRoot(*start);
  (*start)->SetYAnchor1(AnchorAt(kFormTitleId, 1));
  (*start)->SetYSize(SizeMm(kTimeRowMm));
  pack.AddView(*start);
  *end = new TimePanel(endId);
  SpanRoot(*end);
  (*end)->SetYAnchor1(AnchorAt(startId, 1, 1));
  (*end)->SetYSize(SizeMm(kTimeRowMm));
  pack.AddView(*end);
  SetDefaultPeriod(**start, **end, Time::FromSeconds(NowSeconds()));
}

void AddAreaRow(uiPack& pack, int32_t aboveId, int32_t switchId, int32_t drawId) {
  auto* area = new SwitchGroup(switchId);
  area->SetXAnchor1(AnchorAt(aboveId, 0, 2, 0));
  area->SetXAnchor2(AnchorAt(aboveId, 0.6f, 0, 1));
  area->SetYAnchor1(AnchorAt(aboveId, 1, 2, 0));
  area->SetYSize(SizeMm(kRegionPanelRowMm));
  pack.AddView(area);
  area->Build(kCustomAreaText);
  // Set before OnToggled is installed below, so this cannot reach the handler and change the
  // shared mode.
  area->SetChecked(false);

  auto* draw = new TextView(drawId);
  GiveDrawLook(draw);
  draw->SetXAnchor1(AnchorAt(switchId, 1, 2, 0));
  draw->SetXAnchor2(AnchorAt(0, 1, -2, 1));
  // The button's middle sits on the switch's middle, so the two stay aligned even if their heights
  // come to differ.
  draw->SetYAnchor1(AnchorAt(switchId, 0.5f, 0, 0.5f));
  draw->SetYSize(SizeMm(kRegionPanelRowMm));
  pack.AddView(draw);
  draw->Hide(true);
  draw->onClick = [&pack](uiView*, float, float) {
    StartRegionDrawing();
    Repaint(pack);
  };
  area->OnToggled = [&pack, drawId](bool on) {
    // The mode must be set first, because ShowDrawButtonForMode reads it to choose between showing
    // and collapsing.
    CustomAreaMode() = on;
    ShowDrawButtonForMode(pack, drawId);
  };
}

void ShowDrawButtonForMode(uiPack& pack, int32_t drawId) {
  uiView* draw = pack.FindView(drawId);
  if (!draw) return;
  if (CustomAreaMode()) {
    draw->Show(false);
  } else {
    draw->Hide(true);
  }
  // Collapsing or restoring the button changes the arrangement, so the layout runs before the
  // repaint.
  pack.Layout();
  Repaint(pack);
}

void ShowDrawButtonUnderPicker(uiPack& pack, int32_t drawId, bool show) {
  ShowModeViewUnderPicker(pack, drawId, show, true);
}

void ShowModeViewUnderPicker(uiPack& pack, int32_t id, bool show, bool customMode) {
  uiView* view = pack.FindView(id);
  if (!view) return;
  // While the picker is open the view is hidden in either mode. Afterwards, with custom mode off,
  // a view passed with `customMode` false returns and the draw button, passed with true, is
  // collapsed.
  if (!show) {
    view->Hide(false);
  } else if (CustomAreaMode() == customMode) {
    view->Show(true);
  } else {
    view->Hide(true);
  }
}

void SetAreaRowEnabled(uiPack& pack, int32_t switchId, int32_t drawId, bool enabled) {
  // The cast gives null for a missing view as well as for one of another type, and both are
  // skipped.
  if (auto* area = dynamic_cast<SwitchGroup*>(pack.FindView(switchId))) area->SetSwitchEnabled(enabled);
  if (uiView* draw = pack.FindView(drawId)) draw->enabled = enabled;
}

}  // namespace Vantir::UI
