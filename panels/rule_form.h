// UI::RuleAttribute: the modal form "监控设置" in which the operator edits one monitored area: its
// name and group, and the alert rule bound to it (priority, colour, and up to three conditions on
// the ships inside the area: a length range in metres, a speed range in knots and one AIS ship
// type). It reads the area's rule when built; "确定" checks every field first and changes
// nothing while one is wrong (the toast says which), then sends the area's new name and group and,
// when the rule differs from the one read, saves the rule; a refused request is reported and
// undone on the area. "取消" and the close box leave everything as it was.
//
// Calling order: construct with the area, push on the window (kDialogMaskColor, no closing on a
// mask click), Build once. UI thread only. The root window owns the form from the push until its
// pop, which deletes it; the form's pack owns its views. The form shares the area with the area
// store, so an accepted name and group are seen by every holder. Every handler the form installs
// sits on its own views and goes with them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/rule_tables.h"
#include "ui/lists/selection_list.h"
#include "ui/core/ui_form.h"

namespace Vantir {
class uiEditView;
class uiTabHeader;
class uiWindow;
struct Feature;
}  // namespace Vantir

namespace Vantir::UI {

class ColorList;
class RangeGroup;
class SwitchGroup;

inline constexpr int32_t kRuleFormId = 1011;

// The ship types a rule can name, by tab: 0 "特殊", 1 "一般", 2 "其他"; no rows for another tab.
std::vector<OP::SelectionItem> ShipTypeRows(int32_t tab);
// The tab that offers a ship type code: 1 for codes 30 to 39, 0 for 50 to 59, 2 for any other.
int32_t ShipTypeTab(uint8_t type);

class RuleAttribute : public uiForm {
 public:
  explicit RuleAttribute(std::shared_ptr<Feature> area);
  ~RuleAttribute() override;

  // Creates the views, fills them from the area and its rule, and lays the form out. Once, right
  // after the push.
  void Build();
  // Refills the type list with the types of the tab; the chosen type is dropped.
  void FillTypeList(int32_t tab);

  uiEditView* NameEdit() const { return nameEdit_; }
  uiEditView* GroupEdit() const { return groupEdit_; }
  uiEditView* PriorityEdit() const { return priorityEdit_; }
  ColorList* ColorChooser() const { return colorChooser_; }
  RangeGroup* LengthRange() const { return lengthRange_; }
  RangeGroup* SpeedRange() const { return speedRange_; }
  SwitchGroup* LengthSwitch() const { return lengthSwitch_; }
  SwitchGroup* SpeedSwitch() const { return speedSwitch_; }
  SwitchGroup* TypeSwitch() const { return typeSwitch_; }
  uiTabHeader* TypeTabs() const { return typeTabs_; }
  uiSelectionList* TypeList() const { return typeList_; }
  const std::shared_ptr<Feature>& Area() const { return area_; }
  // The rule as read when the form was built.
  const RuleSettings& Settings() const { return settings_; }

  // View ids of the form's own views (the title bar is kFormTitleId).
  static constexpr int32_t kNameId = 21;
  static constexpr int32_t kGroupId = 22;
  static constexpr int32_t kPriorityId = 23;
  static constexpr int32_t kColorId = 24;
  static constexpr int32_t kLengthSwitchId = 25;
  static constexpr int32_t kLengthRangeId = 26;
  static constexpr int32_t kSpeedSwitchId = 27;
  static constexpr int32_t kSpeedRangeId = 28;
  static constexpr int32_t kTypeSwitchId = 29;
  static constexpr int32_t kTypeTabsId = 30;
  static constexpr int32_t kTypeListId = 31;
  static constexpr int32_t kCancelId = 32;
  static constexpr int32_t kOkId = 33;

 private:
  void BuildTitle();
  void BuildAreaRows();
  void BuildSeparator();
  void BuildRuleRows();
  void BuildConditionRows();
  void BuildTypeChoice();
  void BuildButtons();
  void FillFromArea();
  void ShowRule();
  void SelectType(uint8_t type);
  void ScrollToChosenType();
  void ShowTypeChoice(bool shown);
  void SetHeightMm(float heightMm);
  void OnColorClick();
  void OnTypeToggled(bool on);
  // The rule the fields describe; false, with the toast said, when a field is wrong.
  bool ReadRule(RuleSettings* rule);
  void Accept();
  void Close();

  std::shared_ptr<Feature> area_;
  RuleSettings settings_;
  uiTabHeader* typeTabs_ = nullptr;
  uiSelectionList* typeList_ = nullptr;
  uiEditView* nameEdit_ = nullptr;
  uiEditView* groupEdit_ = nullptr;
  uiEditView* priorityEdit_ = nullptr;
  ColorList* colorChooser_ = nullptr;
  RangeGroup* lengthRange_ = nullptr;
  RangeGroup* speedRange_ = nullptr;
  SwitchGroup* lengthSwitch_ = nullptr;
  SwitchGroup* speedSwitch_ = nullptr;
  SwitchGroup* typeSwitch_ = nullptr;
};

// Pushes the rule form of the area on the window and builds it; nothing without a window or an
// area. Returns the form (owned by the window), or null.
RuleAttribute* OpenRuleForm(uiWindow* window, const std::shared_ptr<Feature>& area);

}  // namespace Vantir::UI
