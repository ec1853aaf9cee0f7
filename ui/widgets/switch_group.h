// UI::SwitchGroup: a switch followed by its label, placed by forms and side panels wherever they
// need a labelled on/off choice. Only a click on the switch toggles it (the label takes no clicks);
// each toggle updates IsOn and then calls OnToggled with the new state. SetChecked changes the state
// quietly, without calling OnToggled.
//
// The owner gives the group its view id and anchors, adds it to a pack and then calls Build, since
// both children anchor to the group's id. UI thread only; the group and its children belong to the
// owner's pack.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/widgets/switch_view.h"
#include "ui/widgets/text_view.h"
#include "ui/core/ui_view.h"

namespace Vantir::UI {

class SwitchGroup : public uiGroup {
 public:
  explicit SwitchGroup(int32_t id = INT_MAX);
  ~SwitchGroup() override;

  std::function<void(bool)> OnToggled;  // after every click on the switch, with the new state
  bool IsOn = false;
  uiSwitch* Switch = nullptr;  // null until Build

  // Creates the switch (8 mm by 5 mm at the left edge) and the label (UTF-8 text) after it. Does
  // nothing when the group was built already or is in no pack.
  void Build(const std::string& text);
  // Sets IsOn and what the switch shows; no callback.
  void SetChecked(bool on);
  // A disabled switch ignores clicks; nothing without a switch.
  void SetSwitchEnabled(bool enabled);
  uiTextView* Label() const { return label_; }

 private:
  void Toggle();

  uiTextView* label_ = nullptr;
};

}  // namespace Vantir::UI
