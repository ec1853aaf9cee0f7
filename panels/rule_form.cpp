// The monitoring-rule form: layout constants, construction of its rows, filling them from the area
// and its rule, the handlers of its switches, tabs and colour chooser, and the accept steps.
#include "panels/rule_form.h"

#include "panels/color_list.h"
#include "panels/range_editor.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "services/monitored_area.h"
#include "services/server_poll.h"
#include "ui/forms/dialog_frame.h"
#include "ui/host/edit_view.h"
#include "ui/widgets/form_title.h"
#include "ui/forms/number_text.h"
#include "ui/widgets/standard_toast.h"
#include "ui/widgets/switch_group.h"
#include "ui/widgets/tab_header.h"
#include "ui/widgets/text_view.h"
#include "ui/lists/ui_head_tail.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {
namespace {

constexpr float kRuleFormWidthMm = 80;
constexpr float kRuleFormHeightMm = 95;
// Height while the type condition is on; the extra 55 mm make room for the tabs and the type list.
constexpr float kHeightWithTypesMm = 150;
constexpr float kRowMm = 6;
constexpr float kGapMm = 2;
constexpr float kRuleFormLabelWidthMm = 20;
constexpr float kHeadingWidthMm = 40;
constexpr float kTabsHeightMm = 12;
constexpr float kSeparatorLineMm = 0.2f;
constexpr int64_t kColorStepMs = 500;

constexpr Color kRuleFormLabelText{200, 200, 200, 200};
constexpr Color kHeadingText{255, 255, 255, 232};
constexpr Color kRuleFormSeparatorColor{200, 200, 200, 200};

constexpr const char* kRuleFormTitle = "监控设置";
constexpr const char* kUnnamed = "未命名";
constexpr const char* kLengthError = "船长参数设置错误";
constexpr const char* kSpeedError = "船速参数设置错误";
constexpr const char* kPriorityError = "优先级参数设置错误";
constexpr const char* kNoTypeChosen = "请选择船舶类型";
constexpr const char* kUpdateFailed = "更新物标失败";
constexpr const char* kRuleSaveFailed = "规则保存失败";

// View ids of the labels, the separator and its heading.
constexpr int32_t kNameLabelId = 1;
// Rows are anchored to each other by view id, so an id must be unique in the form. Reference 0 in
// the placement helpers is the form's root.
constexpr int32_t kGroupLabelId = 2;
constexpr int32_t kSeparatorId = 3;
constexpr int32_t kHeadingId = 4;
constexpr int32_t kPriorityLabelId = 5;
constexpr int32_t kColorLabelId = 6;

// One selectable ship type: tab is an index into kTabTitles, value is the number the rule stores.
struct ShipTypeRow {
  int32_t tab;
  uint8_t value;
  const char* label;
};

// The tab of a row must agree with ShipTypeTab: 30 to 37 are on tab 1, 50 to 59 on tab 0, the rest
// on tab 2. If they disagreed, ShowRule would open a tab that lacks the stored type and nothing
// could be selected there.
constexpr ShipTypeRow kShipTypes[] = {
    {0, 50, "引航船"}, {0, 51, "搜救船"}, {0, 52, "拖船"}, {0, 53, "港口供应船"}, {0, 54, "防污染作业船"},
    {0, 55, "执法船"}, {0, 56, "备用-留待指配给本地船舶"}, {0, 57, "备用-留待指配给本地船舶"},
    {0, 58, "医疗运输"}, {0, 59, "符合18号决议(Mob-83)的船舶"},
    {1, 30, "渔船"}, {1, 31, "拖船"}, {1, 32, "拖船与拖带长度超过200m或宽度超过25m的船"},
    {1, 33, "疏浚或水下作业"}, {1, 34, "潜水作业"}, {1, 35, "参与军事行动"}, {1, 36, "帆船"}, {1, 37, "游艇"},
    {2, 20, "地效应船"}, {2, 40, "高速船"}, {2, 60, "客船"}, {2, 70, "货船"}, {2, 80, "油船"},
    {2, 90, "其他类型船舶"},
};

// The position is the tab number that kShipTypes and ShipTypeTab use.
constexpr const char* kTabTitles[] = {"特殊", "一般", "其他"};

// ---- placement helpers: lengths in millimetres, references by view id ----
void LeftAt(uiView* v, int32_t ref, float fraction, float offsetMm) {
  // Pins the view's own left edge to a point of the reference: fraction 0 is the reference's left
  // edge, 1 its right edge.
  v->SetXAnchor1(PointAnchor(0, LayoutRef(ref, fraction), LayoutLength::Mm(offsetMm)));
}
void RightAt(uiView* v, int32_t ref, float fraction, float offsetMm) {
  // Positive offsets go to the right, so an inset from the right edge is passed as a negative
  // number.
  v->SetXAnchor2(PointAnchor(1, LayoutRef(ref, fraction), LayoutLength::Mm(offsetMm)));
}
void Width(uiView* v, float mm) { v->SetXSize(SizeAnchor(LayoutLength::Mm(mm))); }
void TopAt(uiView* v, int32_t ref, float fraction, float offsetMm) {
  v->SetYAnchor1(PointAnchor(0, LayoutRef(ref, fraction), LayoutLength::Mm(offsetMm)));
}
void Row(uiView* v) { v->SetYSize(SizeAnchor(LayoutLength::Mm(kRowMm))); }
// Left at root left + 2 mm, 20 mm wide, top `gapMm` below view `above`, one row high.
void PlaceLabelColumn(uiView* v, int32_t above, float gapMm) {
  LeftAt(v, 0, 0, kGapMm);
  Width(v, kRuleFormLabelWidthMm);
  TopAt(v, above, 1, gapMm);
  Row(v);
}
// From `leftOf`'s right + 2 mm to root right − 2 mm, on the row of `rowOf`.
void PlaceFieldColumn(uiView* v, int32_t leftOf, int32_t rowOf) {
  LeftAt(v, leftOf, 1, kGapMm);
  RightAt(v, 0, 1, -kGapMm);
  TopAt(v, rowOf, 0, 0);
  Row(v);
}

uiTextView* MakeLabel(int32_t id, const char* text, Color colour) {
  auto* label = new uiTextView(id);
  label->text = std::string(text);
  label->textColor = colour;
  label->fontSize = 0.6f;
  return label;
}

uiEditView* MakeField(int32_t id, const std::string& text) {
  auto* field = new uiEditView(id);
  StyleDialogField(field);
  field->SetText(text);
  // The fixed false means this field is never tinted as invalid; BuildRuleRows replaces the
  // handler for the priority field, which can be.
  field->onDraw = [](uiView* v, Canvas* canvas) { DrawDialogField(canvas, static_cast<uiEditView*>(v), false); };
  return field;
}

// Draws the line in two halves and leaves 10 mm free on each side of the centre for the heading.
// In the 80 mm form the separator runs from 2 to 78 mm, so the halves are 2 to 30 mm and 50 to 78
// mm.
void DrawHeadingSeparator(const uiView* v, Canvas* canvas) {
  const RectF f = v->Frame();
  const float px = GetPixelSizeMm();
  const float y = (f.top + f.bottom) / 2;
  const float centre = (f.left + f.right) / 2;
  const float gap = 10 / px;
  canvas->SetStrokeColor(kRuleFormSeparatorColor);
  canvas->SetStrokeWidth(kSeparatorLineMm / px);
  canvas->DrawLine(f.left, y, centre - gap, y);
  canvas->DrawLine(centre + gap, y, f.right, y);
}

// The priority typed, into *priority (0 when the field is empty); false when the text is not a
// whole number that the rule's 32-bit priority holds.
bool ReadPriority(const std::string& text, int32_t* priority) {
  *priority = 0;
  return text.empty() || ParseWholeNumber(text, priority);
}

}  // namespace

// Keeps the table's order, which is the order shown. The values become floats for the list; a
// float holds every 8-bit number exactly, so ReadRule gets the same type back. A tab without rows
// gives an empty list.
std::vector<OP::SelectionItem> ShipTypeRows(int32_t tab) {
  std::vector<OP::SelectionItem> rows;
  for (const ShipTypeRow& row : kShipTypes)
    if (row.tab == tab) rows.emplace_back(row.label, float(row.value));
  return rows;
}

// Decides by the leading digit: 35 gives 3 and tab 1, 52 gives 5 and tab 0, 70 gives 7 and tab 2.
// Numbers below 10 divide to 0 and those from 100 up use their hundreds, at most 2, so both end on
// tab 2.
int32_t ShipTypeTab(uint8_t type) {
  const int32_t firstDigit = type >= 100 ? type / 100 : type / 10;
  if (firstDigit == 3) return 1;
  if (firstDigit == 5) return 0;
  return 2;
}

RuleAttribute::RuleAttribute(std::shared_ptr<Feature> area) : uiForm(kRuleFormId), area_(std::move(area)) {
  SetXAnchor1(PointAnchor(0.5f, LayoutRef(0, 0.5f)));
  SetXSize(SizeAnchor(LayoutLength::Mm(kRuleFormWidthMm)));
  // The form's middle stays at 40 % of the reference's height, so a change of height moves both
  // the upper and the lower edge.
  SetYAnchor1(PointAnchor(0.5f, LayoutRef(0, 0.4f)));
  SetYSize(SizeAnchor(LayoutLength::Mm(kRuleFormHeightMm)));
  Pack().Root()->onDraw = [](uiView* v, Canvas* canvas) { FillDialogBody(v, canvas); };
}

RuleAttribute::~RuleAttribute() = default;

// Creates the rows from top to bottom, since each is anchored to one before it, and fills them
// only when all exist, because FillFromArea and ShowRule use the controls without null checks.
void RuleAttribute::Build() {
  // The name field doubles as the mark that the form is built, so a second call adds nothing.
  if (nameEdit_ || !area_) return;
  BuildTitle();
  BuildAreaRows();
  BuildSeparator();
  BuildRuleRows();
  BuildConditionRows();
  BuildTypeChoice();
  BuildButtons();
  FillFromArea();
  Pack().Layout();
}

void RuleAttribute::BuildTitle() {
  // Closing from the title goes straight to Close, so the edits are dropped just as with the
  // cancel button.
  AddClosableTitle(Pack(), kRuleFormTitle, [this] { Close(); });
}

void RuleAttribute::BuildAreaRows() {
  uiTextView* nameLabel = MakeLabel(kNameLabelId, "名称", kRuleFormLabelText);
  PlaceLabelColumn(nameLabel, kFormTitleId, kGapMm);
  Pack().AddView(nameLabel);
  nameEdit_ = MakeField(kNameId, kUnnamed);
  // The label takes 2 to 22 mm, which leaves the field 24 to 78 mm of the 80 mm form.
  PlaceFieldColumn(nameEdit_, kNameLabelId, kNameLabelId);
  Pack().AddView(nameEdit_);

  uiTextView* groupLabel = MakeLabel(kGroupLabelId, "分组", kRuleFormLabelText);
  PlaceLabelColumn(groupLabel, kNameId, kGapMm);
  Pack().AddView(groupLabel);
  // Starts empty; FillFromArea puts in the group of the area.
  groupEdit_ = MakeField(kGroupId, std::string());
  PlaceFieldColumn(groupEdit_, kGroupLabelId, kGroupLabelId);
  Pack().AddView(groupEdit_);
}

void RuleAttribute::BuildSeparator() {
  auto* separator = new uiView(kSeparatorId);
  LeftAt(separator, 0, 0, kGapMm);
  RightAt(separator, 0, 1, -kGapMm);
  TopAt(separator, kGroupId, 1, kGapMm);
  Row(separator);
  separator->onDraw = [](uiView* v, Canvas* canvas) { DrawHeadingSeparator(v, canvas); };
  Pack().AddView(separator);

  uiTextView* heading = MakeLabel(kHeadingId, kRuleFormTitle, kHeadingText);
  // Centred on the separator in both directions, so that the text falls into the gap between the
  // two halves of the line.
  heading->SetXAnchor1(PointAnchor(0.5f, LayoutRef(kSeparatorId, 0.5f)));
  Width(heading, kHeadingWidthMm);
  heading->SetYAnchor1(PointAnchor(0.5f, LayoutRef(kSeparatorId, 0.5f)));
  Row(heading);
  Pack().AddView(heading);
}

void RuleAttribute::BuildRuleRows() {
  uiTextView* priorityLabel = MakeLabel(kPriorityLabelId, "优先级", kRuleFormLabelText);
  PlaceLabelColumn(priorityLabel, kHeadingId, kGapMm);
  Pack().AddView(priorityLabel);
  priorityEdit_ = MakeField(kPriorityId, "0");
  // Restricting the field to digits does not bound the number: 2147483648 can be typed but does
  // not fit the 32-bit priority, hence the check in the draw handler.
  priorityEdit_->digitsOnly = true;
  // A number too large for the rule's priority is tinted as the range fields tint theirs.
  priorityEdit_->onDraw = [](uiView* v, Canvas* canvas) {
    auto* field = static_cast<uiEditView*>(v);
    int32_t ignored = 0;
    // The same test that ReadRule makes, repeated at each draw, so a tinted priority is one that
    // would be refused.
    DrawDialogField(canvas, field, !ReadPriority(field->Text(), &ignored));
  };
  PlaceFieldColumn(priorityEdit_, kPriorityLabelId, kPriorityLabelId);
  Pack().AddView(priorityEdit_);

  uiTextView* colorLabel = MakeLabel(kColorLabelId, "颜色", kRuleFormLabelText);
  PlaceLabelColumn(colorLabel, kPriorityLabelId, kGapMm);
  Pack().AddView(colorLabel);
  colorChooser_ = new ColorList(kColorId);
  colorChooser_->orientation = uiList::kHorizontal;
  colorChooser_->paging = true;
  colorChooser_->head = std::make_shared<uiHeadTail>();
  // The chooser begins where the priority field begins, which keeps the right column aligned.
  LeftAt(colorChooser_, kPriorityId, 0, 0);
  Width(colorChooser_, kRuleFormLabelWidthMm);
  colorChooser_->SetYAnchor1(PointAnchor(0.5f, LayoutRef(kColorLabelId, 0.5f)));
  Row(colorChooser_);
  // The clicked index is ignored: a click anywhere on the chooser steps on to the next colour.
  colorChooser_->onItemClick = [this](int32_t) { OnColorClick(); };
  Pack().AddView(colorChooser_);
}

// Builds the length and the speed condition from one table, then the type switch, whose choice
// views BuildTypeChoice adds later.
void RuleAttribute::BuildConditionRows() {
  struct Condition {
    // Address of the form's member that receives the new switch at the end of the loop; range
    // works likewise.
    SwitchGroup** toggle;
    RangeGroup** range;
    // The id in above names the view this row hangs under: length under the colour chooser, speed
    // under the length switch.
    int32_t switchId, rangeId, above;
    const char* label;
    double stepsPerUnit;  // what the rule engine keeps a limit in
  };
  const Condition conditions[] = {
      {&lengthSwitch_, &lengthRange_, kLengthSwitchId, kLengthRangeId, kColorId, "船长", kRuleLengthStepsPerMetre},
      {&speedSwitch_, &speedRange_, kSpeedSwitchId, kSpeedRangeId, kLengthSwitchId, "速度", kRuleSpeedStepsPerKnot},
  };
  for (const Condition& c : conditions) {
    auto* toggle = new SwitchGroup(c.switchId);
    PlaceLabelColumn(toggle, c.above, kGapMm);
    Pack().AddView(toggle);
    toggle->Build(c.label);
    auto* range = new RangeGroup(c.rangeId);
    LeftAt(range, kPriorityId, 0, 0);
    RightAt(range, kPriorityId, 1, 0);
    TopAt(range, c.switchId, 0, 0);
    Row(range);
    Pack().AddView(range);
    // Has to follow AddView, because RangeGroup::Build refuses to work while the group is in no
    // pack.
    range->Build();
    // A limit the rule cannot keep as typed is refused, not sent rounded or cut.
    range->SetStepsPerUnit(c.stepsPerUnit);
    // The fields start disabled and follow the switch from here on. Switching off only disables
    // them; the typed texts stay.
    toggle->OnToggled = [range](bool on) { range->SetEnabled(on); };
    *c.toggle = toggle;
    *c.range = range;
  }
  typeSwitch_ = new SwitchGroup(kTypeSwitchId);
  // The speed range shares its row with the speed switch, so hanging below either gives the same
  // place.
  PlaceLabelColumn(typeSwitch_, kSpeedRangeId, kGapMm);
  Pack().AddView(typeSwitch_);
  typeSwitch_->Build("类型");
  typeSwitch_->OnToggled = [this](bool on) { OnTypeToggled(on); };
}

// Adds the tabs and the list of the selected tab. The list is filled here directly, since
// tabChanged only reports later changes.
void RuleAttribute::BuildTypeChoice() {
  typeTabs_ = new uiTabHeader(kTypeTabsId);
  LeftAt(typeTabs_, 0, 0, kGapMm);
  RightAt(typeTabs_, 0, 1, -kGapMm);
  TopAt(typeTabs_, kTypeSwitchId, 1, kGapMm);
  typeTabs_->SetYSize(SizeAnchor(LayoutLength::Mm(kTabsHeightMm)));
  for (const char* title : kTabTitles) typeTabs_->AddTab(title);
  Pack().AddView(typeTabs_);
  typeTabs_->Build();
  typeTabs_->tabChanged = [this](int32_t tab) { FillTypeList(tab); };

  typeList_ = new uiSelectionList(kTypeListId);
  LeftAt(typeList_, kTypeTabsId, 0, kGapMm);
  RightAt(typeList_, kTypeTabsId, 1, -kGapMm);
  TopAt(typeList_, kTypeTabsId, 1, 0);
  // The lower edge follows the form's lower edge and leaves 6 mm for the buttons, so the list
  // grows when the form is made taller.
  typeList_->SetYAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-kRowMm)));
  Pack().AddView(typeList_);
  FillTypeList(typeTabs_->GetSelected());
  // FillFromArea has not read the area's rule yet; ShowRule makes the selection again with the
  // stored type.
  SelectType(settings_.shipType);
}

void RuleAttribute::BuildButtons() {
  TextView* cancel = MakeChoiceButton(kCancelId, "取消");
  LeftAt(cancel, 0, 0.5f, 0);
  RightAt(cancel, 0, 1, 0);
  // The lower edge of the button on the lower edge of the form: both buttons keep to the bottom
  // when the height changes.
  cancel->SetYAnchor1(PointAnchor(1, LayoutRef(0, 1)));
  Row(cancel);
  cancel->onClick = [this](uiView*, float, float) { Close(); };
  Pack().AddView(cancel);

  TextView* ok = MakeChoiceButton(kOkId, "确定");
  LeftAt(ok, 0, 0, 0);
  RightAt(ok, 0, 0.5f, 0);
  ok->SetYAnchor1(PointAnchor(1, LayoutRef(0, 1)));
  Row(ok);
  ok->onClick = [this](uiView*, float, float) { Accept(); };
  Pack().AddView(ok);
}

void RuleAttribute::FillTypeList(int32_t tab) {
  // The tab handler is installed before the list exists, so a call that early is ignored.
  if (!typeList_) return;
  uiSelectionModel& model = typeList_->Model();
  model.TextAlign = 0;
  // No type has the value -1, so this drops the selection, which would otherwise refer to a row of
  // the previous tab. After changing tabs the operator has to pick a type again.
  model.SelectByValue(-1);
  model.Items = ShipTypeRows(tab);
  // The rows were assigned straight to the model, so the list is told to rebuild.
  typeList_->Reload();
}

// Looks the type up by value among the rows now loaded, so FillTypeList must have run for its tab:
// 70 is found only on tab 2, as the fourth row.
void RuleAttribute::SelectType(uint8_t type) {
  typeList_->Model().SelectByValue(float(type));
  ScrollToChosenType();
}

void RuleAttribute::ScrollToChosenType() {
  const int32_t selected = typeList_->Model().Selected;
  // With nothing selected the list goes back to its top.
  typeList_->SetScrollOffset(selected < 0 ? 0 : typeList_->ItemOffset(selected), true);
}

void RuleAttribute::FillFromArea() {
  nameEdit_->SetText(area_->name);
  groupEdit_->SetText(area_->group);
  // On success settings_ holds the rule as stored; ReadRule and Accept later compare and complete
  // the edited rule from it.
  if (ReadAreaRule(area_->id, settings_)) {
    ShowRule();
    return;
  }
  // Without a stored rule all conditions start off with priority 0. The form keeps the low height
  // set by the constructor, so only the type choice has to be hidden.
  lengthSwitch_->SetChecked(false);
  speedSwitch_->SetChecked(false);
  typeSwitch_->SetChecked(false);
  priorityEdit_->SetText("0");
  ShowTypeChoice(false);
}

// Shows the rule in settings_. The order matters around the type list: height and rows first, then
// the layout, then the scroll to the chosen row.
void RuleAttribute::ShowRule() {
  priorityEdit_->SetText(std::to_string(settings_.priority));
  lengthSwitch_->SetChecked(settings_.lengthOn);
  // Set directly, so the fields are right whether or not SetChecked reports a change through
  // OnToggled.
  lengthRange_->SetEnabled(settings_.lengthOn);
  // The limits of a condition that is off are not shown; the fields keep their "0" and ReadRule
  // takes the stored limits.
  if (settings_.lengthOn) lengthRange_->SetValues(settings_.minLength, settings_.maxLength);
  typeSwitch_->SetChecked(settings_.typeOn);
  if (settings_.typeOn) {
    SetHeightMm(kHeightWithTypesMm);
    const int32_t tab = ShipTypeTab(settings_.shipType);
    // The tab is set by hand and its rows are loaded by the next call. A stored type 52 opens tab
    // 0 and selects its third row.
    typeTabs_->selected = tab;
    FillTypeList(tab);
    SelectType(settings_.shipType);
  } else {
    SetHeightMm(kRuleFormHeightMm);
    ShowTypeChoice(false);
  }
  if (uiWindow* window = GetWindow()) window->Layout();
  // The list knows its rows' places once laid out at its new size.
  Pack().Layout();
  // Repeats the scroll SelectType already made, because that one used row places from before the
  // layout.
  if (settings_.typeOn) ScrollToChosenType();
  speedSwitch_->SetChecked(settings_.speedOn);
  speedRange_->SetEnabled(settings_.speedOn);
  if (settings_.speedOn) speedRange_->SetValues(settings_.minSpeed, settings_.maxSpeed);
  colorChooser_->Model().SelectColor(settings_.color);
}

// Shows or hides the tabs and the list together. It leaves the form's height alone, so a caller
// that changes the state sets the height as well.
void RuleAttribute::ShowTypeChoice(bool shown) {
  for (uiView* v : {static_cast<uiView*>(typeTabs_), static_cast<uiView*>(typeList_)}) {
    if (shown) {
      v->Show(false);
    } else {
      v->Hide(true);
    }
  }
}

// Only changes the anchor; the new height shows after the next layout, which the callers start.
void RuleAttribute::SetHeightMm(float heightMm) { SetYSize(SizeAnchor(LayoutLength::Mm(heightMm))); }

void RuleAttribute::OnTypeToggled(bool on) {
  SetHeightMm(on ? kHeightWithTypesMm : kRuleFormHeightMm);
  // The switch gets its handler before the tabs and the list are created, hence the test.
  if (typeTabs_ && typeList_) ShowTypeChoice(on);
  Pack().Layout();
  if (uiWindow* window = GetWindow()) window->Layout();
}

void RuleAttribute::OnColorClick() {
  ColorList* chooser = colorChooser_;
  const uiWindow* window = GetWindow();
  // A click is ignored while the pointer is still down or a scroll is running, because the current
  // index may then lie between two colours.
  if (!chooser->paging || (window && window->IsPointerDown()) || chooser->IsScrollAnimating()) return;
  const int32_t count = chooser->GetItemCount();
  // Also keeps the remainder below from dividing by zero.
  if (count <= 0) return;
  // Wraps round at the end: with 5 colours, index 4 is followed by 0.
  const int32_t next = (int32_t(chooser->CurrentIndex()) + 1) % count;
  chooser->ScrollTo(chooser->ItemOffset(next), kColorStepMs / 1000.0f);
  // The colour that counts is the one on the page shown.
  chooser->Model().SetSelectedIndex(-1);
}

// Collects the rule from the controls and stops at the first problem with one message. On false
// *rule may be partly written and must not be used. The area and settings_ are left unchanged.
bool RuleAttribute::ReadRule(RuleSettings* rule) {
  int32_t priority = 0;
  if (!ReadPriority(priorityEdit_->Text(), &priority)) {
    ShowStandardToast(this, kPriorityError);
    return false;
  }
  // A bad text matters only while its condition is on; when it is off the fields are not read at
  // all.
  if (lengthSwitch_->IsOn && lengthRange_->HasInvalid()) {
    ShowStandardToast(this, kLengthError);
    return false;
  }
  if (speedSwitch_->IsOn && speedRange_->HasInvalid()) {
    ShowStandardToast(this, kSpeedError);
    return false;
  }
  rule->shipType = 0;
  if (typeSwitch_->IsOn) {
    const float value = typeList_->Model().GetSelectedItem().Value;
    // Zero, negative and NaN all count as no choice, so the cast below sees only a positive value
    // from the type table.
    if (!(value > 0)) {
      ShowStandardToast(this, kNoTypeChosen);
      return false;
    }
    rule->shipType = uint8_t(value);
  }
  // The rule keeps its id, so an unchanged rule compares equal and is not sent again.
  rule->ruleId = settings_.ruleId;
  rule->typeOn = typeSwitch_->IsOn;
  rule->priority = priority;
  rule->color = colorChooser_->Model().SelectedColor();
  // The limits of a condition that is off are not part of the rule: they stay as read, so that
  // an unchanged rule compares equal.
  rule->lengthOn = lengthSwitch_->IsOn;
  rule->minLength = settings_.minLength;
  rule->maxLength = settings_.maxLength;
  // An empty field passes the check above and reads as 0, so clearing the minimum sets it to 0.
  if (rule->lengthOn) lengthRange_->GetValues(rule->minLength, rule->maxLength);
  rule->speedOn = speedSwitch_->IsOn;
  rule->minSpeed = settings_.minSpeed;
  rule->maxSpeed = settings_.maxSpeed;
  if (rule->speedOn) speedRange_->GetValues(rule->minSpeed, rule->maxSpeed);
  return true;
}

// Checks first, then updates the area, then saves the rule if it differs from the one read. The
// rule is not sent when the area update was refused.
void RuleAttribute::Accept() {
  RuleSettings rule;
  // The only exit that keeps the form open, so that the input can be corrected.
  if (!ReadRule(&rule)) return;
  // Only a checked form touches the shared area; a refused update puts its texts back.
  const std::string oldName = area_->name;
  const std::string oldGroup = area_->group;
  // The request takes the area itself, so the new texts must be in it before the call. An empty
  // name becomes the unnamed text.
  area_->name = nameEdit_->Text().empty() ? std::string(kUnnamed) : nameEdit_->Text();
  area_->group = groupEdit_->Text();
  if (!UpdateFeatureRequest(area_)) {
    area_->name = oldName;
    area_->group = oldGroup;
    ShowStandardToast(this, kUpdateFailed);
  } else if (RuleSettingsDiffer(rule, settings_) && !SaveAreaRule(area_->id, rule)) {
    // At this point the area update has been accepted, so the new name and group stay even though
    // the rule was not saved.
    ShowStandardToast(this, kRuleSaveFailed);
  }
  // Reached after success and after either failed request alike.
  Close();
}

void RuleAttribute::Close() {
  // The pop deletes this form: nothing of it is touched afterwards.
  if (uiWindow* window = GetWindow()) window->PopForm();
}

// Returns the open form, or null when there is no window, no area or the window refuses it. The
// pointer holds only until the form is popped.
RuleAttribute* OpenRuleForm(uiWindow* window, const std::shared_ptr<Feature>& area) {
  if (!window || !area) return nullptr;
  auto* form = new RuleAttribute(area);
  if (!window->PushForm(form, kDialogMaskColor, false)) {
    // A refused form was not taken over by the window, so it is deleted here; an accepted one is
    // deleted by the pop.
    delete form;
    return nullptr;
  }
  // Built after the push so that ShowRule already finds the window it has to lay out.
  form->Build();
  return form;
}

}  // namespace Vantir::UI
