// The rule-matched ships form (view 27, "船舶列表"): a small modeless, draggable form that lists the
// ships the rule engine reports as matching the alert rule of one monitored area. The monitored-
// area list opens it when an area is selected and refills it while an area stays selected; a click
// on a ship focuses it, centres the chart on it and opens the ship information form. The form keeps
// no area: every fill names the area again.
//
// UI thread only. The window owns the form once shown; its views belong to its pack. Closed (and
// deleted) only by its title bar's close button.
#pragma once

#include <cstdint>

#include "ui/core/ui_form.h"

namespace Vantir::UI {

class uiShipList;

inline constexpr int32_t kRuleShipFormId = 27;
inline constexpr int32_t kRuleShipListId = 100;

class RuleShipForm : public uiForm {
 public:
  // 60 x 80 mm, draggable, first placed centred over the main chart and raised by a tenth of the
  // chart's height.
  RuleShipForm();
  ~RuleShipForm() override;

  // The title bar and the ship list; once, before the form is shown.
  void Build();
  // Replaces the rows with the ships matched by the rule of the area, in the order the server
  // sent them, each with the name the target store knows now. Area -1 also clears the selection;
  // for any other area ships selected before stay selected while they still match.
  void Fill(int32_t areaId);
  // The same as Fill: the monitored-area list shows an area in the open form this way.
  void ShowArea(int32_t areaId) { Fill(areaId); }

 private:
  uiShipList* ShipList();
};

}  // namespace Vantir::UI
