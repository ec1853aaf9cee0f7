// The rule-matched ships form: its first place over the chart, filling from the rule matches of an
// area (server order, store names, unknown areas), the selection across refills, a ship click
// focusing and centring on the ship, and closing only by its own close button.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "panels/rule_ship_form.h"
#include "panels/ship_list.h"
#include "render/frame/chart.h"
#include "services/alert_rule.h"
#include "services/polled_tables.h"
#include "services/rule_tables.h"
#include "services/server_poll.h"
#include "tests/panels/ship_panels_fixture.h"
#include "ui/widgets/form_title.h"

namespace Vantir::PanelTest {
namespace {

using UI::RuleShipForm;
using UI::uiShipList;

constexpr int32_t kArea = 4;
constexpr int32_t kRule = 11;

class RuleShipFormTest : public ShipPanelTest {
 protected:
  RuleShipFormTest() {
    MainChart().SetSize(800, 600);
    // Area 4 has a rule with a condition; the server matched three ships to it.
    auto rule = std::make_shared<Rule>();
    rule->id = kRule;
    auto in = std::make_shared<Clause>();
    in->op = kClauseIn;
    in->id = kArea;
    rule->clauses.push_back(in);
    auto longer = std::make_shared<Clause>();
    longer->op = kClauseAtLeast;
    longer->field = kFieldLength;
    longer->value.SetUInt32(500);
    rule->clauses.push_back(longer);
    RulesById()[kRule] = rule;
    RebuildAreaRuleIndex();
    RuleMatches()[kRule] = {3003, 1001, 2002};
  }
  ~RuleShipFormTest() override {
    RulesById().clear();
    RuleMatches().clear();
    AreaRuleIndex().clear();
  }

  RuleShipForm* Open(int32_t area) {
    auto* form = new RuleShipForm;
    form->Build();
    window.ShowModeless(form, false);
    form->Fill(area);
    Tick();
    return form;
  }
  static uiShipList* ListOf(RuleShipForm* form) {
    return dynamic_cast<uiShipList*>(form->Pack().FindView(UI::kRuleShipListId));
  }
  static std::vector<int32_t> Mmsis(RuleShipForm* form) {
    std::vector<int32_t> out;
    for (const TargetShip& s : ListOf(form)->Model().Ships) out.push_back(s.Mmsi);
    return out;
  }
  // The middle of row `row` in window pixels (the list starts under the 8 mm title bar).
  static PointF RowPoint(RuleShipForm* form, int row) {
    const RectF f = form->Frame();
    return PointF{f.left + 150, f.top + 40 + 50.0f * float(row) + 25};
  }
};

TEST_F(RuleShipFormTest, FirstShownCentredOverTheChartAndRaisedByATenthOfItsHeight) {
  RuleShipForm* form = Open(kArea);
  ASSERT_EQ(window.FindView(UI::kRuleShipFormId), form);
  // 60 x 80 mm at 0.2 mm per pixel; chart 800 x 600: left 400 - 150, top 300 - 200 - 60.
  const RectF f = form->Frame();
  EXPECT_FLOAT_EQ(f.left, 250);
  EXPECT_FLOAT_EQ(f.top, 40);
  EXPECT_FLOAT_EQ(f.Width(), 300);
  EXPECT_FLOAT_EQ(f.Height(), 400);
  Picture("rule_ship_form");
}

TEST_F(RuleShipFormTest, FillListsTheMatchedShipsInServerOrderWithTheNamesTheStoreKnows) {
  AddShip(1001, "ALPHA");
  RuleShipForm* form = Open(kArea);
  ASSERT_EQ(Mmsis(form), (std::vector<int32_t>{3003, 1001, 2002}));
  const auto& ships = ListOf(form)->Model().Ships;
  EXPECT_EQ(ships[0].Name, "");
  EXPECT_EQ(ships[1].Name, "ALPHA");
  EXPECT_EQ(ListOf(form)->VisiblePacks().size(), 3u);
  // An area without rule, or a rule without matches, gives the empty list.
  form->Fill(99);
  EXPECT_TRUE(Mmsis(form).empty());
  RuleMatches().erase(kRule);
  form->Fill(kArea);
  EXPECT_TRUE(Mmsis(form).empty());
}

TEST_F(RuleShipFormTest, RefillsKeepTheShipsStillMatchedSelectedAndAreaMinusOneClearsAll) {
  RuleShipForm* form = Open(kArea);
  uiShipList* list = ListOf(form);
  list->Model().SelectedMmsis = {1001, 2002};
  RuleMatches()[kRule] = {2002, 4004};
  form->Fill(kArea);
  EXPECT_EQ(Mmsis(form), (std::vector<int32_t>{2002, 4004}));
  EXPECT_TRUE(list->Model().IsSelected(0));
  EXPECT_FALSE(list->Model().IsSelected(1));
  form->Fill(-1);
  EXPECT_TRUE(Mmsis(form).empty());
  EXPECT_TRUE(list->Model().SelectedMmsis.empty());
}

TEST_F(RuleShipFormTest, ClickingAShipFocusesItAndCentresTheChartOnIt) {
  AddShip(1001, "ALPHA", 121.5, 30.5);
  RuleShipForm* form = Open(kArea);
  const PointF p = RowPoint(form, 1);
  Click(p.x, p.y);
  Tick(600);
  EXPECT_EQ(GetFocusedShip(), 1001);
  EXPECT_TRUE(ListOf(form)->Model().IsSelected(1));
  double x = 0, y = 0;
  GetMercator().Forward(121.5, 30.5, &x, &y);
  const PointD centre = MainChart().SyncViewport().GetCenter(false);
  EXPECT_NEAR(centre.x, x, 1.0);
  EXPECT_NEAR(centre.y, y, 1.0);
  // A ship the store does not hold is focused all the same; the form stays open.
  const PointF q = RowPoint(form, 0);
  Click(q.x, q.y);
  Tick(600);
  EXPECT_EQ(GetFocusedShip(), 3003);
  EXPECT_EQ(window.FindView(UI::kRuleShipFormId), form);
}

TEST_F(RuleShipFormTest, OnlyItsCloseButtonClosesIt) {
  RuleShipForm* form = Open(kArea);
  Click(700, 560);  // outside the form
  Tick(600);
  ASSERT_EQ(window.FindView(UI::kRuleShipFormId), form);
  uiView* close = form->Pack().FindView(UI::kFormTitleCloseId);
  ASSERT_NE(close, nullptr);
  const RectF c = close->Frame();
  Click(form->Frame().left + (c.left + c.right) / 2, form->Frame().top + (c.top + c.bottom) / 2);
  Tick(600);
  EXPECT_EQ(window.FindView(UI::kRuleShipFormId), nullptr);
}

}  // namespace
}  // namespace Vantir::PanelTest
