// The monitoring-rule form in a host window against the services fixture: what an area without a
// rule and one with a rule open with, the check table of "确定" (nothing of the area changes and
// nothing is sent while a field is wrong), what is sent for an accepted form, the refused update
// that is undone and reported, the failed rule save that is reported, the type switch and tabs,
// the colour chooser stepping through its colours, and limits and priorities typed that the rule
// could not keep as typed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chartdata/geojson.h"
#include "foundation/task_manager.h"
#include "panels/color_list.h"
#include "panels/range_editor.h"
#include "panels/rule_form.h"
#include "platform/sdl_video.h"
#include "services/alert_rule.h"
#include "services/monitored_area.h"
#include "services/rule_tables.h"
#include "services/server_poll.h"
#include "services/service_task.h"
#include "tests/panels/panel_host_fixture.h"
#include "tests/services/services_test_env.h"
#include "tests/ui/toast_text.h"
#include "ui/widgets/form_title.h"
#include "ui/widgets/switch_group.h"
#include "ui/widgets/tab_header.h"
#include "ui/core/ui_toast.h"

namespace Vantir::UiTest {
namespace {

using UI::RuleAttribute;

constexpr int32_t kAreaId = 7;
constexpr float kPxPerMm = 5;  // at 0.2 mm per pixel

// Builds a new feature on every call, because an accepted form writes its name and group into the
// area it was opened on. The names set here are what tests expect to find again after a refusal or
// a cancel. The ring is a triangle whose first point is repeated at the end, as GeoJSON polygon
// rings require.
std::shared_ptr<Feature> MakeArea(int32_t id) {
  auto area = std::make_shared<Feature>();
  area->id = id;
  area->name = "东港";
  area->group = "港区";
  area->source = std::make_shared<GeoJson::FT>();
  auto polygon = std::make_shared<GeoJson::PG>();
  polygon->lists.push_back({{122, 30}, {122.1, 30}, {122.1, 30.1}, {122, 30}});
  area->source->geometry = polygon;
  return area;
}

// A rule of the area with the given id, priority, colour and further clauses (JSON texts).
std::shared_ptr<Rule> MakeRule(int32_t id, int32_t priority, const std::vector<std::string>& clauses) {
  // The leading "in" clause is the one part of the rule that names the area, so a rule made here
  // belongs to kAreaId. It takes index 0, which moves the clauses passed in to index 1 and up. The
  // colour is fixed, and the stored-rule test looks for the same green in the chooser.
  std::string text = R"({"id":)" + std::to_string(id) + R"(,"priority":)" + std::to_string(priority) +
                     R"(,"color":[0,255,0,255],"clauses":[{"op":"in","id":)" + std::to_string(kAreaId) + "}";
  for (const std::string& c : clauses) text += "," + c;
  text += "]}";
  auto rule = std::make_shared<Rule>();
  // A failed parse marks the test as failed but still returns the rule: the fatal ASSERT form
  // cannot be used in a function that returns a value.
  EXPECT_TRUE(rule->Parse(Json::parse(text)));
  return rule;
}

// The value is in the rule's own units, not those of the form: decimetres for ais.length,
// millimetres per second for ais.sog, the plain type code for ais.type. Clause(">=", "ais.length",
// 127) is therefore a minimum that the form shows as 12.7.
std::string Clause(const char* op, const char* field, int value) {
  return std::string(R"({"op":")") + op + R"(","field":")" + field + R"(","value":)" + std::to_string(value) + "}";
}

class RuleFormTest : public PanelHostTest {
 protected:
  // With the type list shown the form is 150 mm high, which is 750 pixels at 5 pixels per mm, so
  // the window is made 900 high to hold all of it.
  RuleFormTest() : PanelHostTest(800, 900) {}
  void SetUp() override {
    ASSERT_TRUE(env.Start());
    // Every edit path answers with success. The tests that expect a failure therefore arrange it
    // on the client side, with an area or a rule that has no server id.
    for (const char* path : {"/features/upd", "/rules/add", "/rules/upd", "/rules/del"})
      env.fixture.SetBody(path, R"({"result":true})");
    // The rule tables are shared by the whole program, so they are emptied before and after each
    // test; a rule left behind would make a form open with conditions already on.
    RulesById().clear();
    AreaRuleIndex().clear();
    area = MakeArea(kAreaId);
  }
  void TearDown() override {
    // Some tests end with their form still open, so the views are removed before the tables are
    // emptied.
    root().RemoveView(0, true);
    RulesById().clear();
    AreaRuleIndex().clear();
  }
  // The index by area is a table separate from RulesById and has to be rebuilt after a rule is put
  // in. A rule with an id already present replaces the earlier one.
  void GiveRule(const std::shared_ptr<Rule>& rule) {
    RulesById()[rule->id] = rule;
    RebuildAreaRuleIndex();
  }
  // Opens on whatever `area` points to now, so a test that wants a fresh area assigns it first.
  // The tick runs the window once before frames are read or clicked. The pointer is for use while
  // the form is open; IsOpen looks the form up by id instead and can be asked after it closed.
  RuleAttribute* Open() {
    RuleAttribute* form = UI::OpenRuleForm(&root(), area);
    EXPECT_NE(form, nullptr);
    Tick(10);
    return form;
  }
  bool IsOpen() { return root().FindView(UI::kRuleFormId) != nullptr; }
  // The window rectangle of a view of the form.
  RectF InWindow(RuleAttribute* form, const uiView* v) {
    // Frames of the form's views are relative to the form, so the offset of its pack in the window
    // is added to all four edges.
    const PointF o = form->Pack().offset;
    const RectF f = v->Frame();
    return RectF{f.left + o.x, f.top + o.y, f.right + o.x, f.bottom + o.y};
  }
  void ClickOn(RuleAttribute* form, const uiView* v) {
    const RectF r = InWindow(form, v);
    ClickAt(PointF{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  // The id must belong to a view of this form, since the view found is used at once to work out
  // where to click.
  void ClickView(RuleAttribute* form, int32_t id) { ClickOn(form, form->Pack().FindView(id)); }
  // Clicks the switch rather than setting IsOn, so the form reacts as it does for an operator.
  // Each call flips the state: calling it twice brings the first state back.
  void Toggle(RuleAttribute* form, UI::SwitchGroup* group) { ClickOn(form, group->Switch); }
  // A click on row `index` of the type list scrolled to its start (rows are 8 mm high).
  void ClickTypeRow(RuleAttribute* form, int index) {
    // Aims at the middle of the row: row 0 is hit 20 pixels below the top of the list (0.5 * 8 *
    // 5), row 1 at 60. The type list must be shown, and a scrolled list would put another row
    // under the click.
    const RectF list = InWindow(form, form->TypeList());
    ClickAt(PointF{(list.left + list.right) / 2, list.top + (index + 0.5f) * 8 * kPxPerMm});
  }
  std::string ToastText() {
    // The window runs once before the toast is read, so one raised by the last click is seen. An
    // empty result means that no toast is shown.
    Tick(10);
    return UiTest::ShownToastText(root());
  }
  float HeightMm(RuleAttribute* form) { return form->Frame().Height() / kPxPerMm; }
  bool Shown(const uiView* v) { return v->visibility == uiView::kShown; }
  // Waits until `count` edit replies of the kind have come.
  void WaitFor(int32_t kind, int count) {
    // Replies of both outcomes are counted from the start of the test, so `count` is a running
    // total and not a number of further replies. On a timeout the ASSERT leaves this helper alone;
    // the test itself goes on.
    ASSERT_TRUE(env.PumpUntil([&] { return env.Count(kind, true) + env.Count(kind, false) >= count; }));
  }
  // Presses "确定" and waits for the feature update it sends.
  void AcceptAndWait(RuleAttribute* form) {
    // Read before the click, so that the reply to an earlier update is not taken for this one: the
    // first call in a test waits for reply 1, the second for reply 2.
    const int before = env.Count(kUpdateFeatureRequest, true);
    ClickView(form, RuleAttribute::kOkId);
    WaitFor(kUpdateFeatureRequest, before + 1);
  }

  ServicesTestEnv env;
  std::shared_ptr<Feature> area;
};

TEST_F(RuleFormTest, AnAreaWithoutARuleOpensWithEveryConditionOff) {
  RuleAttribute* form = Open();
  EXPECT_EQ(form->NameEdit()->Text(), "东港");
  EXPECT_EQ(form->GroupEdit()->Text(), "港区");
  EXPECT_EQ(form->PriorityEdit()->Text(), "0");
  EXPECT_TRUE(form->PriorityEdit()->digitsOnly);
  for (UI::SwitchGroup* s : {form->LengthSwitch(), form->SpeedSwitch(), form->TypeSwitch()}) EXPECT_FALSE(s->IsOn);
  for (UI::RangeGroup* r : {form->LengthRange(), form->SpeedRange()}) {
    EXPECT_EQ(r->MinEdit()->Text(), "0");
    EXPECT_EQ(r->MaxEdit()->Text(), "0");
    EXPECT_FALSE(r->MinEdit()->enabled);
  }
  EXPECT_EQ(form->TypeTabs()->visibility, uiView::kCollapsed);
  EXPECT_EQ(form->TypeList()->visibility, uiView::kCollapsed);
  // 95 mm is the height with the type tabs and list collapsed; turning the type condition on adds
  // 55 mm.
  EXPECT_NEAR(HeightMm(form), 95, 0.01);
  EXPECT_NEAR(form->Frame().Width() / kPxPerMm, 80, 0.01);
  // Id 0 stands for settings that come from no stored rule; the next test sees the rule's own id
  // here.
  EXPECT_EQ(form->Settings().ruleId, 0);
  Picture("rule_form_no_rule");
}

TEST_F(RuleFormTest, AStoredRuleIsShownWithItsTypeOnItsTab) {
  // Each type code must lead to the right tab as well as the right row. The cases cover one type
  // of tab 0, two of tab 1 and all six of tab 2.
  struct Case {
    int type;
    int32_t tab;
    const char* label;
  };
  const Case cases[] = {{52, 0, "拖船"}, {37, 1, "游艇"}, {30, 1, "渔船"}, {20, 2, "地效应船"},
                        {40, 2, "高速船"}, {60, 2, "客船"}, {70, 2, "货船"}, {80, 2, "油船"}, {90, 2, "其他类型船舶"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    RulesById().clear();
    // Lengths are stored in decimetres: 127 must come back as 12.7 and 2000 as 200, without a
    // trailing decimal place.
    GiveRule(MakeRule(3, 4, {Clause(">=", "ais.length", 127), Clause("<=", "ais.length", 2000),
                             Clause("=", "ais.type", c.type)}));
    RuleAttribute* form = Open();
    EXPECT_EQ(form->Settings().ruleId, 3);
    EXPECT_EQ(form->PriorityEdit()->Text(), "4");
    EXPECT_TRUE(form->LengthSwitch()->IsOn);
    EXPECT_TRUE(form->LengthRange()->MinEdit()->enabled);
    EXPECT_EQ(form->LengthRange()->MinEdit()->Text(), "12.7") << "limits are shown exactly";
    EXPECT_EQ(form->LengthRange()->MaxEdit()->Text(), "200");
    EXPECT_FALSE(form->SpeedSwitch()->IsOn);
    EXPECT_FALSE(form->SpeedRange()->MinEdit()->enabled);
    EXPECT_TRUE(form->TypeSwitch()->IsOn);
    EXPECT_NEAR(HeightMm(form), 150, 0.01);
    EXPECT_TRUE(Shown(form->TypeTabs()));
    EXPECT_EQ(form->TypeTabs()->GetSelected(), c.tab);
    const UI::uiSelectionModel& model = form->TypeList()->Model();
    EXPECT_EQ(model.GetSelectedItem().Label, c.label);
    // A row near the end of the list cannot be brought to the top, so the expected offset is held
    // at the furthest the list can scroll.
    EXPECT_EQ(form->TypeList()->Offset(), std::min(form->TypeList()->ItemOffset(model.Selected),
                                                   form->TypeList()->MaxOffset()))
        << "the chosen type is scrolled to the top";
    EXPECT_EQ(form->ColorChooser()->Model().SelectedColor(), (Color{0, 255, 0, 255}));
    if (c.type == 52) Picture("rule_form_type_52");
    // Closed here so that the next case opens a new form from its own rule.
    ASSERT_TRUE(root().PopForm());
  }
}

TEST_F(RuleFormTest, AWrongFieldKeepsTheFormOpenAndChangesNothing) {
  // A range is judged only while its switch is on, so "1.2.3" passes in the second row. With
  // several wrong fields the first in form order is reported: "both wrong" gives the length
  // message. The two accepted rows differ in what follows: with all conditions off the area alone
  // is sent, with conditions on a rule is added too.
  struct Case {
    const char* name;
    bool lengthOn;
    const char* lengthMax;
    bool speedOn;
    const char* speedMin;
    bool typeOn;
    bool chooseType;
    const char* toast;  // nullptr: accepted
  };
  const Case cases[] = {
      {"length wrong", true, "1.2.3", false, "0", false, false, "船长参数设置错误"},
      {"length wrong but off", false, "1.2.3", false, "0", false, false, nullptr},
      {"speed half typed", false, "0", true, "-", false, false, "船速参数设置错误"},
      {"both wrong: length first", true, "x", true, "1e+", false, false, "船长参数设置错误"},
      {"type on, none chosen", false, "0", false, "0", true, false, "请选择船舶类型"},
      {"type on and chosen", true, "300", true, "2.5", true, true, nullptr},
  };
  int accepted = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root().HideToast();
    area = MakeArea(kAreaId);
    RuleAttribute* form = Open();
    if (c.lengthOn) Toggle(form, form->LengthSwitch());
    if (c.speedOn) Toggle(form, form->SpeedSwitch());
    if (c.typeOn) Toggle(form, form->TypeSwitch());
    ASSERT_EQ(form->LengthSwitch()->IsOn, c.lengthOn);
    // Text is written straight into the field, which works on a disabled one too; the "wrong but
    // off" case depends on that.
    form->LengthRange()->MaxEdit()->SetText(c.lengthMax);
    form->SpeedRange()->MinEdit()->SetText(c.speedMin);
    if (c.chooseType) ClickTypeRow(form, 0);
    // Both texts are changed in every case, so a form that wrote to the area before its checks
    // were done would show in the name and group compared below.
    form->NameEdit()->SetText("西港");
    form->GroupEdit()->SetText("");
    const size_t sentBefore = env.fixture.AllRequests().size();
    ClickView(form, RuleAttribute::kOkId);
    if (c.toast) {
      EXPECT_TRUE(IsOpen());
      EXPECT_EQ(ToastText(), c.toast);
      EXPECT_EQ(area->name, "东港") << "the area is touched only by a checked form";
      EXPECT_EQ(area->group, "港区");
      EXPECT_EQ(env.fixture.AllRequests().size(), sentBefore);
      EXPECT_EQ(form->LengthRange()->MaxEdit()->Text(), c.lengthMax) << "the fields stay as typed";
      ASSERT_TRUE(root().PopForm());
    } else {
      EXPECT_FALSE(IsOpen());
      EXPECT_EQ(ToastText(), "");
      EXPECT_EQ(area->name, "西港");
      EXPECT_EQ(area->group, "");
      WaitFor(kUpdateFeatureRequest, ++accepted);
      // An accepted update asks for the area list again: that request reaches the server before
      // the next case counts what was sent.
      ASSERT_TRUE(env.PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
    }
  }
  // The accepted form with every condition: one rule added with the chosen type.
  WaitFor(kAddRuleRequest, 1);
  const auto adds = env.fixture.Requests("/rules/add");
  ASSERT_EQ(adds.size(), 1u);
  const Json rule = Json::parse(adds[0].body)["rules"][0];
  // The six clauses are the area, minimum and maximum length, minimum and maximum speed, and the
  // type, in that order; the indices below rely on it. A range that is on sends both of its
  // limits, even one left at 0.
  ASSERT_EQ(rule["clauses"].size(), 6u);
  EXPECT_EQ(rule["clauses"][2]["value"], 3000);  // 300 m in decimetres
  EXPECT_EQ(rule["clauses"][5]["value"], 50);    // the first type of tab 0
}

TEST_F(RuleFormTest, LimitsAndThePriorityTakeOnlyWhatTheRuleKeepsAsTyped) {
  enum Field { kLengthMin, kLengthMax, kSpeedMin, kSpeedMax, kPriority };
  // Each row is typed into one field and, if accepted, followed to the request and back into a new
  // form. Limits must fit a signed 32-bit count after conversion: 214748364.7 m is 2147483647
  // decimetres, the largest, and one decimetre more is refused. Speeds are multiplied by 1852 /
  // 3.6: 12.34 knots is 6348.2 and is sent as 6348, which reads back as 12.34.
  struct Case {
    Field field;
    const char* typed;
    const char* toast;  // nullptr: accepted
    int64_t sent;       // the clause value (decimetres, mm/s) or the priority sent
    const char* shown;  // the field when the form opens on the saved rule
  };
  const Case cases[] = {
      {kLengthMin, "", nullptr, 0, "0"},
      {kLengthMin, "-1", nullptr, -10, "-1"},
      {kLengthMin, "1e9", "船长参数设置错误", 0, nullptr},
      {kLengthMin, "abc", "船长参数设置错误", 0, nullptr},
      {kLengthMin, "-214748364.7", nullptr, -2147483647, "-214748364.7"},
      {kLengthMin, "-214748364.8", "船长参数设置错误", 0, nullptr},
      {kLengthMax, "", nullptr, 0, "0"},
      {kLengthMax, "-1", nullptr, -10, "-1"},
      {kLengthMax, "1e9", "船长参数设置错误", 0, nullptr},
      {kLengthMax, "abc", "船长参数设置错误", 0, nullptr},
      {kLengthMax, "214748364.7", nullptr, 2147483647, "214748364.7"},
      {kLengthMax, "214748364.8", "船长参数设置错误", 0, nullptr},
      {kLengthMax, "12.3", nullptr, 123, "12.3"},
      {kLengthMax, "12.34", "船长参数设置错误", 0, nullptr},  // decimetres keep one place
      {kSpeedMin, "", nullptr, 0, "0"},
      {kSpeedMin, "-1", nullptr, -514, "-1"},
      {kSpeedMin, "1e9", "船速参数设置错误", 0, nullptr},
      {kSpeedMin, "abc", "船速参数设置错误", 0, nullptr},
      {kSpeedMin, "-4174374.26", nullptr, -2147483647, "-4174374.26"},
      {kSpeedMin, "-4174374.27", "船速参数设置错误", 0, nullptr},
      {kSpeedMax, "", nullptr, 0, "0"},
      {kSpeedMax, "-1", nullptr, -514, "-1"},
      {kSpeedMax, "1e9", "船速参数设置错误", 0, nullptr},
      {kSpeedMax, "abc", "船速参数设置错误", 0, nullptr},
      {kSpeedMax, "4174374.26", nullptr, 2147483647, "4174374.26"},
      {kSpeedMax, "4174374.27", "船速参数设置错误", 0, nullptr},
      {kSpeedMax, "12", nullptr, 6173, "12"},
      {kSpeedMax, "12.34", nullptr, 6348, "12.34"},
      {kSpeedMax, "12.345", "船速参数设置错误", 0, nullptr},  // millimetres per second keep two places of knots
      {kPriority, "", nullptr, 0, "0"},
      {kPriority, "-1", nullptr, 1, "1"},  // the field takes digits only
      {kPriority, "1e9", nullptr, 19, "19"},
      {kPriority, "abc", nullptr, 0, "0"},
      {kPriority, "2147483647", nullptr, 2147483647, "2147483647"},
      {kPriority, "2147483648", "优先级参数设置错误", 0, nullptr},
  };
  int added = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " \"" + c.typed + '"');
    // The previous accepted case left its rule in the tables. With it there, the form would open
    // with the condition already on, the toggle below would turn it off, and the save would be an
    // update rather than an add.
    RulesById().clear();
    AreaRuleIndex().clear();
    root().HideToast();
    area = MakeArea(kAreaId);
    RuleAttribute* form = Open();
    const bool speed = c.field == kSpeedMin || c.field == kSpeedMax;
    // The priority cases turn the length condition on as well, because a form with every condition
    // off sends no rule and there would be no priority to look at.
    Toggle(form, speed ? form->SpeedSwitch() : form->LengthSwitch());
    UI::RangeGroup* range = speed ? form->SpeedRange() : form->LengthRange();
    // Takes the form as an argument because the same field is read again later in a second form.
    auto fieldOf = [&](RuleAttribute* f) {
      UI::RangeGroup* r = speed ? f->SpeedRange() : f->LengthRange();
      if (c.field == kPriority) return f->PriorityEdit();
      return c.field == kLengthMin || c.field == kSpeedMin ? r->MinEdit() : r->MaxEdit();
    };
    uiEditView* field = fieldOf(form);
    // As the operator does: a click into the field, Ctrl+A, then the text typed or Backspace.
    ClickOn(form, field);
    ASSERT_TRUE(field->IsEditing());
    // Selecting everything makes the typed text replace the "0" the field opens with instead of
    // being added to it. For an empty case Backspace then deletes the selection.
    host.OnKeyDown('A', true, false);
    if (*c.typed) {
      host.OnTextInput(c.typed);
    } else {
      host.OnKeyDown(Platform::kVkBack, false, false);
    }
    const size_t sentBefore = env.fixture.AllRequests().size();
    ClickView(form, RuleAttribute::kOkId);
    if (c.toast) {
      EXPECT_EQ(ToastText(), c.toast);
      if (!IsOpen()) {
        ADD_FAILURE() << "the form took the text and closed";
        // A form that closed against expectation has sent a rule. Its reply is awaited and
        // counted, so `added` still matches the server's requests and the later cases are judged
        // on their own.
        WaitFor(kAddRuleRequest, ++added);
        ASSERT_TRUE(env.PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
        continue;
      }
      EXPECT_EQ(env.fixture.AllRequests().size(), sentBefore) << "nothing is sent";
      EXPECT_EQ(field->Text(), c.typed) << "the field stays as typed";
      // The press on "确定" has to end the editing first, since the tint is drawn outside editing.
      ASSERT_FALSE(field->IsEditing());
      if (c.field != kPriority) {
        EXPECT_TRUE(range->HasInvalid());
      }
      // The field is tinted dark red.
      const RectF f = InWindow(form, field);
      const Color tint = PixelAt(PointF{f.right - 3, f.top + 4});
      EXPECT_GT(tint.r, tint.g + 40);
      ASSERT_TRUE(root().PopForm());
      continue;
    }
    EXPECT_EQ(ToastText(), "");
    EXPECT_FALSE(IsOpen());
    WaitFor(kAddRuleRequest, ++added);
    ASSERT_TRUE(env.PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
    const auto adds = env.fixture.Requests("/rules/add");
    // Exactly one add for each accepted case so far, which makes the last request the one of this
    // case.
    ASSERT_EQ(adds.size(), size_t(added));
    Json rule = Json::parse(adds.back().body)["rules"][0];
    if (c.field == kPriority) {
      EXPECT_EQ(rule.value("priority", 0), c.sent) << "a priority of 0 is left out";
    } else {
      const bool minimum = c.field == kLengthMin || c.field == kSpeedMin;
      // Clauses of other fields or the other limit are passed over, so the matches are counted:
      // without that a missing clause would go unnoticed. The area clause has no field, which is
      // why a default is given when reading it.
      int found = 0;
      for (const Json& clause : rule["clauses"]) {
        if (clause.value("field", "") != (speed ? "ais.sog" : "ais.length") ||
            clause.value("op", "") != (minimum ? ">=" : "<="))
          continue;
        EXPECT_EQ(clause["value"], c.sent);
        ++found;
      }
      EXPECT_EQ(found, 1);
    }
    // The rule as the server then keeps it, shown back in a new form as it was typed.
    rule["id"] = 40 + added;
    auto kept = std::make_shared<Rule>();
    ASSERT_TRUE(kept->Parse(rule));
    GiveRule(kept);
    RuleAttribute* again = Open();
    EXPECT_EQ(fieldOf(again)->Text(), c.shown);
    ASSERT_TRUE(root().PopForm());
  }
}

TEST_F(RuleFormTest, AnUnchangedRuleIsNotSentAgainButAChangedOneIs) {
  GiveRule(MakeRule(3, 4, {Clause(">=", "ais.length", 127), Clause("<=", "ais.length", 2000)}));
  RuleAttribute* form = Open();
  // Only the name is changed, so the area has to be sent while the rule, which reads back equal to
  // the stored one, does not.
  form->NameEdit()->SetText("");
  AcceptAndWait(form);
  EXPECT_FALSE(IsOpen());
  EXPECT_EQ(area->name, "未命名") << "an empty name becomes the default name";
  const auto updates = env.fixture.Requests("/features/upd");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(Json::parse(updates[0].body)["features"][0]["properties"][kAreaNameKey], "未命名");
  EXPECT_TRUE(env.fixture.Requests("/rules/upd").empty()) << "the same rule, with its id, is not saved";
  EXPECT_TRUE(env.fixture.Requests("/rules/add").empty());

  form = Open();
  form->PriorityEdit()->SetText("9");
  form->LengthRange()->MinEdit()->SetText("15");
  AcceptAndWait(form);
  WaitFor(kUpdateRuleRequest, 1);
  const auto rules = env.fixture.Requests("/rules/upd");
  ASSERT_EQ(rules.size(), 1u);
  const Json rule = Json::parse(rules[0].body)["rules"][0];
  EXPECT_EQ(rule["id"], 3);
  EXPECT_EQ(rule["priority"], 9);
  // Index 0 is the area clause, so 1 is the minimum, 15 m as 150 decimetres, and 2 the untouched
  // maximum.
  EXPECT_EQ(rule["clauses"][1]["value"], 150);
  EXPECT_EQ(rule["clauses"][2]["value"], 2000) << "the stored 200 m comes back unchanged";
}

TEST_F(RuleFormTest, ARefusedUpdateIsUndoneOnTheAreaAndReported) {
  area->id = 0;  // not stored on the server: the update is refused
  RuleAttribute* form = Open();
  // Gives the form a rule to save; otherwise the check below that no rule is sent would pass for
  // any form.
  Toggle(form, form->SpeedSwitch());
  form->NameEdit()->SetText("西港");
  ClickView(form, RuleAttribute::kOkId);
  EXPECT_EQ(ToastText(), "更新物标失败");
  EXPECT_FALSE(IsOpen());
  EXPECT_EQ(area->name, "东港");
  EXPECT_EQ(area->group, "港区");
  EXPECT_TRUE(env.fixture.AllRequests().empty()) << "neither the area nor the rule is sent";
}

TEST_F(RuleFormTest, AFailedRuleSaveIsReported) {
  // The area's rules end with one the server never numbered: its update cannot be prepared.
  auto numbered = MakeRule(3, 1, {Clause(">=", "ais.sog", 0)});
  auto unnumbered = MakeRule(0, 9, {Clause(">=", "ais.sog", 0)});
  // Written straight into the index and not through GiveRule, so that the order of the two rules
  // is fixed here.
  AreaRuleIndex()[kAreaId] = {numbered, unnumbered};
  RuleAttribute* form = Open();
  // The priority must differ from the stored one, since an unchanged rule is not saved and no
  // failure would be reported.
  form->PriorityEdit()->SetText("2");
  ClickView(form, RuleAttribute::kOkId);
  EXPECT_EQ(ToastText(), "规则保存失败");
  EXPECT_FALSE(IsOpen());
}

TEST_F(RuleFormTest, CancelAndTheCloseBoxSaveNothing) {
  // Both ways out are tried with a changed name and a condition on, so that either would have
  // something to send if it saved.
  for (int32_t id : {RuleAttribute::kCancelId, UI::kFormTitleCloseId}) {
    RuleAttribute* form = Open();
    form->NameEdit()->SetText("西港");
    Toggle(form, form->LengthSwitch());
    ClickView(form, id);
    EXPECT_FALSE(IsOpen()) << id;
  }
  EXPECT_EQ(area->name, "东港");
  EXPECT_TRUE(env.fixture.AllRequests().empty());
}

TEST_F(RuleFormTest, TheTypeSwitchAndTabsShowAndRefillTheTypeList) {
  RuleAttribute* form = Open();
  Toggle(form, form->TypeSwitch());
  EXPECT_NEAR(HeightMm(form), 150, 0.01);
  ASSERT_TRUE(Shown(form->TypeTabs()));
  ASSERT_TRUE(Shown(form->TypeList()));
  UI::uiSelectionModel& model = form->TypeList()->Model();
  ASSERT_EQ(model.Items.size(), 10u);
  EXPECT_EQ(model.Items[2].Label, "拖船");
  ClickTypeRow(form, 1);
  // The value is the type code, not the row: tab 0 starts at 50, so row 1 is 51.
  EXPECT_EQ(model.GetSelectedItem().Value, 51);

  // Off and on again: the list is as it was.
  Toggle(form, form->TypeSwitch());
  EXPECT_NEAR(HeightMm(form), 95, 0.01);
  EXPECT_EQ(form->TypeList()->visibility, uiView::kCollapsed);
  Toggle(form, form->TypeSwitch());
  // Turning the condition off merely hides the list; the choice made before is still there.
  EXPECT_EQ(model.GetSelectedItem().Value, 51);

  // A click on a tab, even the one shown, refills the list and drops the choice.
  const RectF tabs = InWindow(form, form->TypeTabs());
  // The three tabs share the width equally, so the middle of the first is at half a tab width and
  // that of the third at two and a half.
  const float tabWidth = tabs.Width() / 3;
  ClickAt(PointF{tabs.left + tabWidth / 2, (tabs.top + tabs.bottom) / 2});
  EXPECT_EQ(model.Selected, -1);
  ClickAt(PointF{tabs.left + tabWidth * 2.5f, (tabs.top + tabs.bottom) / 2});
  EXPECT_EQ(form->TypeTabs()->GetSelected(), 2);
  ASSERT_EQ(model.Items.size(), 6u);
  EXPECT_EQ(model.Items[3].Label, "货船");
  // The choice is dropped with the old rows; a row number kept across the refill would point at a
  // different type.
  EXPECT_EQ(model.Selected, -1);
  Picture("rule_form_type_tabs");
}

TEST_F(RuleFormTest, TheColourChooserStepsThroughItsColoursAndWraps) {
  RuleAttribute* form = Open();
  UI::ColorList* chooser = form->ColorChooser();
  const auto& colours = UI::ColorListModel::Colors();
  EXPECT_EQ(chooser->Model().SelectedColor(), colours[0]);
  // One click moves on by one colour. The last step has index kColorCount % kColorCount = 0, so
  // the chooser must be back at the first colour. Each scroll is left to finish before the colour
  // is read and the next click is made.
  for (int step = 1; step <= UI::ColorListModel::kColorCount; ++step) {
    ClickOn(form, chooser);
    while (chooser->IsScrollAnimating()) Tick(50);
    EXPECT_EQ(chooser->Model().SelectedColor(), colours[step % UI::ColorListModel::kColorCount]) << step;
  }
  // The colour shown is the one saved.
  ClickOn(form, chooser);
  while (chooser->IsScrollAnimating()) Tick(50);
  // A condition has to be on for a rule to be sent at all.
  Toggle(form, form->SpeedSwitch());
  AcceptAndWait(form);
  WaitFor(kAddRuleRequest, 1);
  const Json rule = Json::parse(env.fixture.Requests("/rules/add").at(0).body)["rules"][0];
  // After the full round one further click was made, which leaves the second colour chosen. It is
  // sent as red, green, blue, alpha, the same order MakeRule uses.
  const Color c = colours[1];
  EXPECT_EQ(rule["color"], Json::array({c.r, c.g, c.b, c.a}));
}

}  // namespace
}  // namespace Vantir::UiTest
