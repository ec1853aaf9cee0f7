// The labelled switch: building its two children and toggling on a click on the switch.
#include "ui/widgets/switch_group.h"

#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Pairs a switch with a label and keeps the group's IsOn equal to what the switch shows. Build
// creates both children once; later changes come from a click, through Toggle, or from code,
// through SetChecked, and both repaint the window.
constexpr float kLabelHeightMm = 6;
constexpr float kLabelTextScale = 0.6f;
constexpr Color kLabelColor{200, 200, 200, 200};

}  // namespace

SwitchGroup::SwitchGroup(int32_t id) : uiGroup(id) {}

SwitchGroup::~SwitchGroup() = default;

void SwitchGroup::Build(const std::string& text) {
  if (Switch || !GetPack()) return;
  const int32_t self = Id();
  auto* sw = new uiSwitch;
  sw->SetXAnchor1(PointAnchor(0, LayoutRef(self, 0)));
  sw->SetXSize(SizeAnchor(LayoutLength::Mm(uiSwitch::kWidthMm)));
  sw->SetYAnchor1(PointAnchor(0.5f, LayoutRef(self, 0.5f)));
  sw->SetYSize(SizeAnchor(LayoutLength::Mm(uiSwitch::kHeightMm)));
  // Takes over a state set before Build.
  sw->on = IsOn;
  sw->onClick = [this](uiView*, float, float) { Toggle(); };
  // A child that was not added still belongs to this method, so it is deleted here.
  if (!AddChild(sw)) {
    delete sw;
    return;
  }
  Switch = sw;

  auto* label = new uiTextView;
  label->SetXAnchor1(PointAnchor(0, LayoutRef(sw, 1)));
  label->SetXAnchor2(PointAnchor(1, LayoutRef(self, 1)));
  label->SetYAnchor1(PointAnchor(0.5f, LayoutRef(self, 0.5f)));
  label->SetYSize(SizeAnchor(LayoutLength::Mm(kLabelHeightMm)));
  label->fontSize = kLabelTextScale;
  label->textColor = kLabelColor;
  label->text = text;
  // If this fails the switch stays in place and works without a label, and a further Build returns
  // at once because Switch is set.
  if (!AddChild(label)) {
    delete label;
    return;
  }
  label_ = label;
}

void SwitchGroup::SetChecked(bool on) {
  IsOn = on;
  if (!Switch) return;
  Switch->on = on;
  if (uiWindow* w = GetWindow()) w->Invalidate();
}

void SwitchGroup::SetSwitchEnabled(bool enabled) {
  if (Switch) Switch->enabled = enabled;
}

// Reached only from the switch's click handler, so Switch is set. IsOn is updated before the
// callback, which can therefore read the new state.
void SwitchGroup::Toggle() {
  Switch->on = !Switch->on;
  IsOn = Switch->on;
  if (uiWindow* w = GetWindow()) w->Invalidate();
  if (OnToggled) OnToggled(IsOn);
}

}  // namespace Vantir::UI
