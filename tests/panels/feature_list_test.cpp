// The monitored-area list in a side shelf: grouped rows and their heights, the click selection rule
// (plain, Ctrl, Shift, Ctrl+Shift, headers never), the count box zone, zooming to an area, the
// server-data notifications (refill keeping the selection by id, also with the panel off screen;
// a failed list emptying the rows and told each time, the selection back with the next list) and
// the pixels of the rows, long names ending in an ellipsis.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "panels/area_pick.h"
#include "panels/feature_list.h"
#include "panels/group_list.h"
#include "panels/rule_ship_form.h"
#include "panels/ship_list.h"
#include "render/overlays/assist_data.h"
#include "render/canvas/display_units.h"
#include "render/frame/chart.h"
#include "services/alert_rule.h"
#include "services/area_layers.h"
#include "services/polled_tables.h"
#include "services/rule_tables.h"
#include "services/server_poll.h"
#include "services/service_task.h"
#include "tests/panels/panels_fixture.h"

namespace Vantir::PanelTest {
namespace {

using UI::BkFeatureList;
using UI::GroupListModel;
using UI::uiGroupList;

std::shared_ptr<Rule> AreaRule(int32_t id, int32_t area, Color colour) {
  auto rule = std::make_shared<Rule>();
  rule->id = id;
  rule->color = colour;
  auto clause = std::make_shared<Clause>();
  clause->op = kClauseIn;
  clause->id = area;
  rule->clauses.push_back(clause);
  auto length = std::make_shared<Clause>();  // a rule shows ships only with a condition
  length->op = kClauseAtLeast;
  length->field = kFieldLength;
  length->value.SetUInt32(500);
  rule->clauses.push_back(length);
  return rule;
}

// Two groups and an area without a group: 东港 (11, 12), 北港 (21), then 未分组 (31).
std::vector<std::string> HarbourAreas() {
  return {AreaFeature(12, "锚地", "东港", 121.2, 31.0), AreaFeature(11, "航道", "东港", 121.0, 31.0),
          AreaFeature(21, "码头", "北港", 122.0, 32.0), AreaFeature(31, "外海", "", 123.0, 30.0)};
}

class FeatureListTest : public PanelWindowTest {
 protected:
  void SetUp() override {
    RulesById().clear();
    RuleMatches().clear();
    ShipGroupList().clear();
    AreaRuleIndex().clear();
    RegisterRuleColours();
    RegisterGroupColours();
    SetAreaTables(HarbourAreas());
    // The chart is the part of the window left of the shelf, as in the program: a form placed over
    // the chart (the rule-ships form) leaves the shelf's rows free.
    MainChart().SetSize(480, 600);
  }
  void TearDown() override {
    RulesById().clear();
    RuleMatches().clear();
    ShipGroupList().clear();
    RebuildAreaRuleIndex();
    RebuildRuleColours();
    RebuildGroupColours();
    SelectedAreaIndex() = -1;
  }

  // The panel in a shelf, built, with the first area list applied.
  BkFeatureList* ShowPanel() {
    uiShelf* shelf = AddShelf();
    panel = new BkFeatureList(&window);
    panel->Build();
    EXPECT_TRUE(shelf->GetModel()->Append(panel));
    shelf->Reload();
    window.Layout();
    Tick();
    NotifyServerData(kFeaturesRequest, true);
    Tick();
    return panel;
  }
  uiGroupList* List() { return panel->List(); }
  GroupListModel& Model() { return List()->Model(); }
  // The window rectangle of row i.
  RectF RowRect(int32_t i) {
    const RectF f = List()->Frame();
    const PointF o = List()->GetPack()->offset;
    const float top = o.y + f.top + List()->ItemOffset(i) - List()->Offset();
    float w = 0, h = 0;
    Model().ItemSize(i, w, h);
    return RectF{o.x + f.left, top, o.x + f.right, top + h};
  }
  void ClickRow(int32_t i, KeyModifiers held = {}) {
    const RectF r = RowRect(i);
    keys = held;
    Click(r.left + 10, r.bottom - 5);
    keys = {};
  }
  void ClickCountBox(int32_t i) {
    const RectF box = GroupListModel::CountBox(RowRect(i));
    Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  }
  std::set<int32_t> Selected() { return Model().SelectedIds(); }
  int32_t RowOf(int32_t id) {
    for (int32_t i = 0; i < OP::JsonFeatures::Instance().Count(); ++i)
      if (OP::JsonFeatures::Instance().At(i)->id == id) return i;
    return -1;
  }

  BkFeatureList* panel = nullptr;
};

TEST_F(FeatureListTest, RowsAreGroupedWithHeadersOfTenAndAreasOfFifteenMillimetres) {
  ShowPanel();
  const OP::JsonFeatures& store = OP::JsonFeatures::Instance();
  ASSERT_EQ(store.Count(), 7);
  const std::vector<std::pair<bool, std::string>> rows = {{true, "东港"}, {false, "航道"}, {false, "锚地"},
                                                          {true, "北港"}, {false, "码头"}, {true, "未分组"},
                                                          {false, "外海"}};
  for (int32_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(store.At(i)->isGroupHead, rows[size_t(i)].first);
    EXPECT_EQ(store.At(i)->name, rows[size_t(i)].second);
  }
  EXPECT_EQ(store.At(1)->indexInGroup, 1);
  EXPECT_EQ(store.At(2)->indexInGroup, 2);
  EXPECT_NEAR(List()->ContentLength(), 3 * 50 + 4 * 75, 0.01);  // at 0.2 mm per pixel
  EXPECT_FLOAT_EQ(panel->Height(), 500);                       // the shelf's height
  EXPECT_EQ(SelectedAreaIndex().load(), -1);
}

TEST_F(FeatureListTest, ClicksSelectByTheRuleOfTheModifiers) {
  ShowPanel();
  const KeyModifiers ctrl{.ctrl = true}, shift{.shift = true}, both{.ctrl = true, .shift = true};
  struct Step {
    const char* what;
    int32_t row;
    KeyModifiers held;
    std::set<int32_t> selected;
  };
  const Step steps[] = {
      {"plain click selects one area", 1, {}, {11}},
      {"shift takes the range from the anchor, skipping the header", 4, shift, {11, 12, 21}},
      {"ctrl toggles one row off and moves the anchor", 2, ctrl, {11, 21}},
      {"ctrl+shift adds the range from the new anchor", 6, both, {11, 12, 21, 31}},
      {"a plain click on a header changes nothing", 3, {}, {11, 12, 21, 31}},
      {"shift alone empties first", 4, shift, {12, 21}},
      {"ctrl on a header toggles nothing", 0, ctrl, {12, 21}},
      {"plain click keeps only the clicked area", 6, {}, {31}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ClickRow(s.row, s.held);
    EXPECT_EQ(Selected(), s.selected);
  }
  EXPECT_TRUE(Model().IsSelected(6));
  EXPECT_FALSE(Model().IsSelected(5));
  EXPECT_FALSE(Model().IsSelected(99));
}

TEST_F(FeatureListTest, AreaClickZoomsToTheAreaAndCountBoxClickDoesNot) {
  ShowPanel();
  const std::shared_ptr<Feature> area = OP::JsonFeatures::Instance().At(1);
  const PointD middle{(double(area->bounds[0]) + area->bounds[2]) / 200.0,
                      (double(area->bounds[1]) + area->bounds[3]) / 200.0};
  MainChart().CenterOn(0, 0, false);
  ClickRow(1);
  EXPECT_EQ(SelectedAreaIndex().load(), 1);
  PointD c = MainChart().SyncViewport().GetCenter(false);
  EXPECT_NEAR(c.x, middle.x, 2);
  EXPECT_NEAR(c.y, middle.y, 2);

  // The count zone of another area's row: its index is taken, the chart stays.
  ClickCountBox(4);
  EXPECT_EQ(SelectedAreaIndex().load(), 4);
  c = MainChart().SyncViewport().GetCenter(false);
  EXPECT_NEAR(c.x, middle.x, 2);
  EXPECT_EQ(Selected(), std::set<int32_t>{21});

  // A header neither zooms nor selects.
  MainChart().CenterOn(0, 0, false);
  ClickRow(3);
  EXPECT_NEAR(MainChart().SyncViewport().GetCenter(false).x, 0, 2);
  EXPECT_EQ(SelectedAreaIndex().load(), 3);
}

TEST_F(FeatureListTest, NewAreaListKeepsTheSelectionOnTheSameAreas) {
  ShowPanel();
  ClickRow(2);  // 锚地 (12)
  ASSERT_EQ(SelectedAreaIndex().load(), 2);
  // 航道 (11) leaves and two areas that sort before 12 join 东港: 12 moves from row 2 to row 3.
  std::vector<std::string> next = {AreaFeature(12, "锚地", "东港", 121.2, 31.0),
                                   AreaFeature(5, "引航", "东港", 121.4, 31.0),
                                   AreaFeature(7, "掉头区", "东港", 121.6, 31.0),
                                   AreaFeature(21, "码头", "北港", 122.0, 32.0)};
  SetAreaTables(next);
  NotifyServerData(kFeaturesRequest, true);
  ASSERT_EQ(RowOf(12), 3);
  EXPECT_EQ(Selected(), std::set<int32_t>{12});
  EXPECT_TRUE(Model().IsSelected(3));
  EXPECT_FALSE(Model().IsSelected(2));
  EXPECT_EQ(SelectedAreaIndex().load(), 3);

  // The picked area leaves: nothing stays picked or selected.
  SetAreaTables({AreaFeature(21, "码头", "北港", 122.0, 32.0)});
  NotifyServerData(kFeaturesRequest, true);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(SelectedAreaIndex().load(), -1);
}

TEST_F(FeatureListTest, AnOlderPanelGoingLeavesTheNewerOneItsServerData) {
  auto* older = new BkFeatureList(&window);
  older->Build();
  ShowPanel();
  delete older;
  SetAreaTables({AreaFeature(21, "码头", "北港", 122.0, 32.0)});
  NotifyServerData(kFeaturesRequest, true);
  EXPECT_EQ(Model().Count(), 2);  // the one group's header and its area
}

TEST_F(FeatureListTest, EveryFailedAreaListEmptiesTheListAndTheNextListBringsBackTheSelection) {
  RulesById()[1] = AreaRule(1, 11, Color{255, 255, 0, 255});
  RuleMatches()[1] = {1001, 1002, 1003};
  RebuildAreaRuleIndex();
  ShowPanel();
  ClickRow(1);                             // 航道 (11)
  ClickRow(4, KeyModifiers{.ctrl = true});  // and 码头 (21), picked last
  ASSERT_EQ(SelectedAreaIndex().load(), 4);
  window.OnMove(10, 10);
  const RectF row = RowRect(1);
  const Color listed = PixelAt(row.left + 3, row.bottom - 3);

  // The tables still hold the areas, but the list shows none of them (nor their ship counts), at
  // every failed list, and says so each time.
  for (int failure = 0; failure < 2; ++failure) {
    SCOPED_TRACE(failure);
    NotifyServerData(kFeaturesRequest, false);
    EXPECT_EQ(OP::JsonFeatures::Instance().Count(), 0);
    EXPECT_EQ(List()->GetItemCount(), 0);
    EXPECT_EQ(SelectedAreaIndex().load(), -1);
    Tick();
    EXPECT_EQ(ShownToast(), UI::kAreaListFailedText);
    EXPECT_NE(PixelAt(row.left + 3, row.bottom - 3), listed) << "a row still drawn";
    Tick(3100);
    ASSERT_EQ(ShownToast(), "");
  }

  // The next list fills the rows again with the selection and the picked area of before.
  NotifyServerData(kFeaturesRequest, true);
  Tick();
  EXPECT_EQ(List()->GetItemCount(), 7);
  EXPECT_EQ(Selected(), (std::set<int32_t>{11, 21}));
  EXPECT_EQ(SelectedAreaIndex().load(), 4);
  EXPECT_EQ(ShownToast(), "");

  // A click on the chart during an outage picks nothing and clears the selection: nothing of it
  // comes back.
  NotifyServerData(kFeaturesRequest, false);
  MainChart().CenterOn(0, 0, false);  // far from every area
  UI::PickAreaOnChart(window, 100, 100);
  NotifyServerData(kFeaturesRequest, true);
  EXPECT_EQ(List()->GetItemCount(), 7);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(SelectedAreaIndex().load(), -1);
}

TEST_F(FeatureListTest, FailedAreaAddIsToldAndDropsTheDrawing) {
  ShowPanel();
  AssistData& assist = GetAssistData();
  auto drawnArea = [&] {
    assist.Reset();
    assist.drawing = true;
    assist.tool = AssistData::kArea;
    assist.points = {{0, 0}, {10, 0}, {10, 10}};
    assist.finished = true;
  };
  drawnArea();
  NotifyServerData(kAddFeatureRequest, true);
  Tick();
  EXPECT_EQ(ShownToast(), "");
  EXPECT_TRUE(assist.finished);  // kept until the area comes back in the list
  NotifyServerData(kFeaturesRequest, true);
  EXPECT_FALSE(assist.finished);
  EXPECT_TRUE(assist.points.empty());

  drawnArea();
  NotifyServerData(kAddFeatureRequest, false);
  Tick();
  EXPECT_EQ(ShownToast(), UI::kAddAreaFailedText);
  EXPECT_FALSE(assist.drawing);
  EXPECT_TRUE(assist.points.empty());
}

TEST_F(FeatureListTest, AreasFollowTheServerAlsoWithThePanelOffScreen) {
  BkFeatureList offScreen(&window);
  offScreen.Build();  // in no shelf: no window
  // The area list reaches the feature store off screen (the area layers and the region tools read
  // it): one header per group and its areas.
  NotifyServerData(kFeaturesRequest, true);
  int32_t rows = 0;
  for (const auto& [group, areas] : AreaTables::Instance().Groups()) rows += 1 + int32_t(areas.size());
  ASSERT_GT(rows, 0);
  EXPECT_EQ(OP::JsonFeatures::Instance().Count(), rows);
}

TEST_F(FeatureListTest, CountBoxOpensTheRuleShipsFormWhichUpdatesFollow) {
  RulesById()[1] = AreaRule(1, 11, Color{255, 255, 0, 255});
  RuleMatches()[1] = {1001, 1002, 1003};
  RebuildAreaRuleIndex();
  ShowPanel();
  auto shipsShown = [this]() -> int {
    auto* form = dynamic_cast<UI::RuleShipForm*>(window.FindView(UI::kRuleShipFormId));
    if (!form) return -1;
    auto* list = dynamic_cast<UI::uiShipList*>(form->Pack().FindView(UI::kRuleShipListId));
    return list ? list->Model().Count() : -2;
  };
  // Updates do not open the form.
  NotifyServerData(kRuleMatchesRequest, true);
  EXPECT_EQ(shipsShown(), -1);

  ClickCountBox(1);
  EXPECT_EQ(shipsShown(), 3);
  RuleMatches()[1] = {1001};
  NotifyServerData(kRuleMatchesRequest, true);  // the open form follows the picked area
  EXPECT_EQ(shipsShown(), 1);
  ClickCountBox(2);  // an area without a rule: the same form, no ships
  EXPECT_EQ(shipsShown(), 0);
  ClickCountBox(0);  // a header's zone hands on its negative id: no ships either
  EXPECT_EQ(shipsShown(), 0);
  ClickCountBox(1);
  EXPECT_EQ(shipsShown(), 1);

  ClickRow(4);  // zooming to an area closes the form
  EXPECT_EQ(shipsShown(), -1);
}

// The polls bring the same areas, rules and matches again every few seconds: the window is
// repainted only for a reply after which a row shows something else.
TEST_F(FeatureListTest, OnlyARowThatChangesBringsARepaint) {
  RulesById()[1] = AreaRule(1, 11, Color{255, 255, 0, 255});
  RuleMatches()[1] = {1001, 1002};
  RebuildAreaRuleIndex();
  ShowPanel();
  const int32_t rows = OP::JsonFeatures::Instance().Count();
  window.TakeDirty();

  SetAreaTables(HarbourAreas());
  NotifyServerData(kFeaturesRequest, true);
  NotifyServerData(kRulesRequest, true);
  NotifyServerData(kRuleMatchesRequest, true);
  EXPECT_FALSE(window.TakeDirty()) << "the same areas and counts repainted";

  const struct {
    const char* what;
    int32_t code;
    std::function<void()> change;
  } changes[] = {
      {"a ship count", kRuleMatchesRequest, [] { RuleMatches()[1] = {1001, 1002, 1003}; }},
      {"a rule's colour", kRulesRequest,
       [] {
         RulesById()[1] = AreaRule(1, 11, Color{0, 255, 255, 255});
         RebuildAreaRuleIndex();
       }},
      {"an area's name", kFeaturesRequest,
       [] {
         std::vector<std::string> areas = HarbourAreas();
         areas[1] = AreaFeature(11, "新航道", "东港", 121.0, 31.0);
         SetAreaTables(areas);
       }},
  };
  for (const auto& c : changes) {
    c.change();
    NotifyServerData(c.code, true);
    EXPECT_TRUE(window.TakeDirty()) << c.what << " changed without a repaint";
    NotifyServerData(c.code, true);
    EXPECT_FALSE(window.TakeDirty()) << c.what << ": the same reply again repainted";
  }
  EXPECT_EQ(OP::JsonFeatures::Instance().Count(), rows);
  EXPECT_EQ(OP::JsonFeatures::Instance().At(RowOf(11))->name, "新航道");
}

TEST_F(FeatureListTest, RowsShowHeadersSelectionAndTheShipCountBox) {
  RulesById()[1] = AreaRule(1, 11, Color{255, 255, 0, 255});
  RuleMatches()[1] = {1001, 1002, 1003};
  RebuildAreaRuleIndex();
  ShowPanel();
  ClickRow(2);
  window.OnMove(10, 10);  // the pointer away from the rows
  Tick();

  const RectF header = RowRect(0), area = RowRect(1), selected = RowRect(2);
  const Color h = PixelAt(header.left + 3, header.bottom - 3);
  EXPECT_NEAR(h.r, h.b, 8);  // grey
  EXPECT_GT(h.r, 90);
  const Color s = PixelAt(selected.left + 3, selected.bottom - 3);
  EXPECT_GT(s.b, 200);  // the selected blue
  EXPECT_LT(s.r, 90);
  const Color plain = PixelAt(area.left + 3, area.bottom - 3);
  EXPECT_LT(plain.b, 120);  // the dark row colour

  // Area 11 has three matched ships: the box is outlined in white; area 12 has none.
  const RectF box = GroupListModel::CountBox(area);
  const Color edge = PixelAt(box.left, (box.top + box.bottom) / 2);
  EXPECT_GT(edge.r + edge.g + edge.b, 600);
  const RectF noBox = GroupListModel::CountBox(selected);
  const Color none = PixelAt(noBox.left, (noBox.top + noBox.bottom) / 2);
  EXPECT_GT(none.b, 200);
  Picture("feature_list");
}

// Texts too long for their place keep their beginning and end in "…" short of the row's edge (an
// area's name short of its count box), as the toolkit's labels do: nothing of them reaches the
// margin a short text leaves free.
TEST_F(FeatureListTest, LongNamesAndTextsEndShortOfTheEdgeAndTheCountBox) {
  const std::string longGroup = "东港North Harbour Extended Anchorage东侧延伸警戒监控区域";
  std::string longLast = AreaFeature(21, "码头", longGroup, 122.0, 32.0);
  const std::string stamp = "2026-12-01 08:00:00";
  longLast.replace(longLast.find(stamp), stamp.size(), stamp + " 由值班员修改 North Berth Extended");
  SetAreaTables({AreaFeature(11, "航道", "东港", 121.0, 31.0),
                 AreaFeature(12, "航道North Channel Warning Area东侧边界延伸部分", "东港", 121.2, 31.0), longLast});
  for (int32_t area : {11, 12}) {
    RulesById()[area] = AreaRule(area, area, Color{255, 255, 0, 255});
    RuleMatches()[area] = {1001};
  }
  RebuildAreaRuleIndex();
  ShowPanel();
  ASSERT_EQ(RowOf(21), 4);  // 东港: 航道, the long name; then the long group with 码头
  window.OnMove(10, 10);     // the pointer away from the rows
  Tick();
  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  Picture("feature_list_long_names");

  const float mm = MmToPixels(1);
  // The drawn rectangle of a row (a pixel below its top).
  auto drawn = [&](int32_t i) {
    RectF r = RowRect(i);
    r.top += 1;
    return r;
  };
  enum Line { kHeader, kName, kLastChange };
  // The pixels of a row's line (a header's whole row, an area's line above or below the rule under
  // its name) from `from` to the row's right edge.
  auto band = [&](int32_t row, Line line, float from) {
    const RectF r = drawn(row);
    const float rule = r.top + 0.6f * r.Height();
    const float top = line == kLastChange ? rule : r.top, bottom = line == kName ? rule : r.bottom;
    std::vector<Color> pixels;
    for (int y = int(top) + 1; y < int(bottom) - 1; ++y)
      for (int x = int(from); x < int(r.right); ++x) pixels.push_back(img.At(x, y));
    return pixels;
  };
  struct Text {
    const char* what;
    int32_t row, shortRow;  // the long text's row, and a row of the same kind with a short text
    Line line;
    float end;  // where the text must end
  };
  const RectF area = drawn(1);
  const Text texts[] = {
      {"group name", 3, 0, kHeader, drawn(0).right - 2 * mm},
      {"area name", 2, 1, kName, GroupListModel::CountBox(area).left - mm},
      {"last change", 4, 1, kLastChange, area.right - mm},
  };
  for (const Text& t : texts) {
    SCOPED_TRACE(t.what);
    // Past its end (a pixel of the last glyph's edge aside) the long text's row is drawn as the
    // short one's: the count box alike, no text.
    EXPECT_TRUE(band(t.row, t.line, t.end + 1) == band(t.shortRow, t.line, t.end + 1)) << "the text runs on";
    // Before it, the long text is drawn where the short one has ended.
    EXPECT_FALSE(band(t.row, t.line, t.end - 8 * mm) == band(t.shortRow, t.line, t.end - 8 * mm))
        << "no text drawn up to its end";
  }
}

}  // namespace
}  // namespace Vantir::PanelTest

namespace Vantir::PanelTest {
namespace {

// A chart click on an area selects it on the chart and makes it the panel's only selected row; a
// click on open water clears both.
TEST_F(FeatureListTest, ChartClickPicksTheAreaUnderThePoint) {
  ShowPanel();
  ClickRow(2);  // 锚地 selected from the list first
  const int32_t row = RowOf(21);  // 码头 of 北港
  const std::shared_ptr<Feature> area = OP::JsonFeatures::Instance().At(row);
  MainChart().CenterOn((double(area->bounds[0]) + area->bounds[2]) / 200.0,
                       (double(area->bounds[1]) + area->bounds[3]) / 200.0, false);
  double x = 0, y = 0;
  MainChart().SyncViewport().MapToScreenD(MainChart().SyncViewport().GetCenter(false).x,
                                          MainChart().SyncViewport().GetCenter(false).y, &x, &y);
  UI::PickAreaOnChart(window, float(x), float(y));
  EXPECT_EQ(SelectedAreaIndex().load(), row);
  EXPECT_EQ(Selected(), std::set<int32_t>{21});

  MainChart().CenterOn(0, 0, false);  // far from every area
  UI::PickAreaOnChart(window, float(x), float(y));
  EXPECT_EQ(SelectedAreaIndex().load(), -1);
  EXPECT_TRUE(Selected().empty());
}

}  // namespace
}  // namespace Vantir::PanelTest
