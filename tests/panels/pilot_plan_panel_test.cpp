// The pilot plan panel on a side shelf with the plan document set as the feed sets it: the filter
// acting at once, document refreshes only when due (on the window's clock), the card texts, the selection across refreshes, picks that locate the ship, and the call-sign lookup
// answering from a task worker.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ais/ship_static_lookup.h"
#include "app/app_facade.h"
#include "foundation/task_manager.h"
#include "net/pilot_plan_feed.h"
#include "panels/pilot_plan_panel.h"
#include "panels/pilot_ship_list.h"
#include "panels/search_edit.h"
#include "tests/panels/panel_fixture.h"
#include "tests/support/ship_cache_folder.h"
#include "ui/host/edit_view.h"
#include "ui/core/ui_pack.h"

namespace Vantir::UiTest {
namespace {

using UI::BkPilotPlan;

// [mmsi (or none), nameZH, callSign, dynamic, pilots, startPos, endPos] of one plan.
std::string Plan(int32_t mmsi, const std::string& name, const std::string& callSign, const std::string& dynamic,
                 const std::vector<std::string>& pilots, const std::string& from, const std::string& to) {
  std::string list;
  for (const std::string& p : pilots) list += (list.empty() ? "\"" : ",\"") + p + "\"";
  return std::string("{") + (mmsi == INT_MAX ? "" : "\"mmsi\":" + std::to_string(mmsi) + ",") + "\"nameZH\":\"" +
         name + "\",\"callSign\":\"" + callSign + "\",\"dynamic\":\"" + dynamic + "\",\"pilots\":[" + list +
         "],\"startPos\":\"" + from + "\",\"endPos\":\"" + to + "\",\"planTime\":1714550400}";
}

void SetDocument(const std::vector<std::string>& plans) {
  std::string items;
  for (const std::string& p : plans) items += (items.empty() ? "" : ",") + p;
  ApplyPilotPlanDocument("{\"spaceName\":\"港区\",\"items\":[" + items + "]}");
}

class PilotPlanPanelTest : public PanelTest {
 protected:
  void SetUp() override {
    // Each test starts well after every refresh an earlier test made (the last refresh is shared by
    // every panel of the program).
    static int64_t testNumber = 0;
    clock.Advance(++testNumber * 1'000'000'000);
    SetDocument({Plan(412000001, "远洋一号", "BQA1", "进港", {"张三", "李四"}, "锚地", "3号泊位"),
                 Plan(412000002, "海巡二号", "BQA2", "", {}, "1号泊位", ""),
                 Plan(INT_MAX, "无号船", "BNONE", "移泊", {"王五"}, "A", "B")});
  }
  void TearDown() override {
    window.RemoveView(0, true);
    ApplyPilotPlanDocument("{}");
  }

  BkPilotPlan* OpenPanel() {
    auto* panel = new BkPilotPlan;
    panel->Build();
    return Open(panel);
  }
  static std::vector<std::string> Names(BkPilotPlan* panel) {
    std::vector<std::string> names;
    for (const PilotItem& item : panel->List()->Model().ShownItems()) names.push_back(item.nameZH);
    return names;
  }
  // The row's card in window coordinates.
  RectF RowRect(BkPilotPlan* panel, int32_t row) {
    for (uiPack* p : panel->List()->VisiblePacks()) {
      const RectF r = InWindow(p->Root());
      if (std::abs(r.top - (InWindow(panel->List()).top + 90 * row)) < 0.5f) return r;
    }
    ADD_FAILURE() << "row " << row << " not shown";
    return RectF{};
  }
};

TEST_F(PilotPlanPanelTest, TheFilterActsAtOnceAndTheDocumentAtTheNextDueRefresh) {
  BkPilotPlan* panel = OpenPanel();
  EXPECT_EQ(Names(panel), (std::vector<std::string>{"远洋一号", "海巡二号", "无号船"}));
  Picture("pilot_plans");

  // Each change of the search text filters at once: name, dynamic or one of the pilots.
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  for (const Case& c : {Case{"李四", {"远洋一号"}}, Case{"移泊", {"无号船"}}, Case{"海巡", {"海巡二号"}},
                        Case{"号", {"远洋一号", "海巡二号", "无号船"}}, Case{"BQA1", {}}}) {
    SCOPED_TRACE(c.text);
    panel->Box()->Edit()->SetText(c.text);
    EXPECT_EQ(Names(panel), c.names);
  }
  ClickOn(panel->Pack().FindView(UI::kSearchEditClearId));
  EXPECT_EQ(Names(panel).size(), 3u);

  // A new document shows at the first refresh more than 10 s after the last one.
  SetDocument({Plan(412000009, "新船", "", "", {}, "", "")});
  for (int i = 0; i < 10; ++i) Tick(1000);
  EXPECT_EQ(Names(panel).size(), 3u);
  Tick(1000);
  EXPECT_EQ(Names(panel), (std::vector<std::string>{"新船"}));

  // A panel opened between two refreshes shows the document at once.
  window.RemoveView(0, true);
  shelf = Add<uiShelf>(kShelfRect);
  window.Layout();
  SetDocument({Plan(412000010, "又一船", "", "", {}, "", "")});
  panel = OpenPanel();
  EXPECT_EQ(Names(panel), (std::vector<std::string>{"又一船"}));
}

TEST_F(PilotPlanPanelTest, CardTextsFollowThePlan) {
  std::vector<std::string> pilots, routes;
  SetDocument({Plan(1, "甲", "", "", {"A", "B"}, "锚地", "3号泊位"), Plan(2, "乙", "", "", {}, "1号泊位", "")});
  for (const PilotItem& item : GetPilotPlanSnapshot().items) {
    pilots.push_back(UI::PilotsText(item));
    routes.push_back(UI::RouteText(item));
  }
  EXPECT_EQ(pilots, (std::vector<std::string>{"A,B", "---"}));
  EXPECT_EQ(routes, (std::vector<std::string>{"锚地-3号泊位", "1号泊位"}));
  EXPECT_EQ(UI::PlanTimeText(GetPilotPlanSnapshot().items[0]), "2024-05-01 08:00");  // TZ=UTC
}

TEST_F(PilotPlanPanelTest, TheSelectionLastsWhileTheShownPlansStayTheSame) {
  BkPilotPlan* panel = OpenPanel();
  const RectF second = RowRect(panel, 1);
  Click(second.left + 20, second.bottom - 10);
  Tick(600);
  EXPECT_EQ(panel->List()->Model().Selected(), 1);
  EXPECT_EQ(GetFocusedShip(), 412000002);

  // The same plans: kept. A click in the card's button area (right 15 mm, upper part) only selects.
  SetDocument({Plan(412000001, "远洋一号", "BQA1", "进港", {"张三", "李四"}, "锚地", "3号泊位"),
               Plan(412000002, "海巡二号", "BQA2", "", {}, "1号泊位", ""),
               Plan(INT_MAX, "无号船", "BNONE", "移泊", {"王五"}, "A", "B")});
  Tick(11000);
  EXPECT_EQ(panel->List()->Model().Selected(), 1);
  const RectF first = RowRect(panel, 0);
  Click(first.right - 10, first.top + 15);
  Tick(600);
  EXPECT_EQ(panel->List()->Model().Selected(), 0);
  EXPECT_EQ(GetFocusedShip(), 412000002) << "the button area does not pick";

  // One changed field, or one plan fewer: the selection goes.
  SetDocument({Plan(412000001, "远洋一号", "BQA1", "出港", {"张三", "李四"}, "锚地", "3号泊位"),
               Plan(412000002, "海巡二号", "BQA2", "", {}, "1号泊位", ""),
               Plan(INT_MAX, "无号船", "BNONE", "移泊", {"王五"}, "A", "B")});
  Tick(11000);
  EXPECT_EQ(panel->List()->Model().Selected(), -1);
  panel->List()->Model().SetItems({});
  EXPECT_EQ(panel->List()->Model().Selected(), -1);
}

TEST_F(PilotPlanPanelTest, APlanWithAnOutOfRangeLengthKeepsTheSelectionAcrossRefreshes) {
  const std::vector<std::string> plans = {
      Plan(412000001, "远洋一号", "BQA1", "进港", {}, "锚地", "3号泊位"),
      Plan(412000002, "海巡二号", "BQA2", "", {}, "1号泊位", "").insert(1, R"("length":1e39,"draft":-1e39,)")};
  SetDocument(plans);
  Tick(11000);
  BkPilotPlan* panel = OpenPanel();
  const RectF second = RowRect(panel, 1);
  Click(second.left + 20, second.bottom - 10);
  Tick(600);
  ASSERT_EQ(panel->List()->Model().Selected(), 1);
  SetDocument(plans);
  Tick(11000);
  EXPECT_EQ(panel->List()->Model().Selected(), 1);
}

TEST_F(PilotPlanPanelTest, APickedShipIsCentredOrGivenUpAfterThreeAttempts) {
  BkPilotPlan* panel = OpenPanel();
  // The panel opens with a locate pending, which waits while no ship is focused.
  EXPECT_FALSE(panel->LocateTick());
  EXPECT_FALSE(panel->LocateDone());
  // The attempt count is shared by every pilot plan panel; a locate run to its end resets it.
  panel->OnShipPicked(panel->List()->Model().ShownItems()[1]);
  for (int i = 0; i < 6 && !panel->LocateDone(); ++i) Tick(1000);
  ASSERT_EQ(Toast(), "定位失败");

  panel->OnShipPicked(panel->List()->Model().ShownItems()[0]);
  EXPECT_EQ(GetFocusedShip(), 412000001);
  Tick(1000);
  EXPECT_EQ(Toast(), "定位查找中");
  Tick(1000);
  Tick(1000);
  Tick(1000);
  EXPECT_EQ(Toast(), "定位失败");
  EXPECT_TRUE(panel->LocateDone());

  AddShipAt(412000002);
  panel->OnShipPicked(panel->List()->Model().ShownItems()[1]);
  Tick(1000);
  EXPECT_TRUE(panel->LocateDone());
  Tick();
  EXPECT_EQ(Toast(), "");
}

// The panel's own data folder with a ship cache that knows one call sign.
class PilotLookupTest : public PilotPlanPanelTest {
 protected:
  void SetUp() override {
    PilotPlanPanelTest::SetUp();
    cache_ = std::make_unique<::Vantir::Test::ShipCacheFolder>(
        "pilot", std::vector<CachedShip>{::Vantir::Test::CachedShipRow(1, 413000077, "KNOWN", "BKNOWN")});
    ASSERT_TRUE(cache_->Ready());
  }
  void TearDown() override {
    PilotPlanPanelTest::TearDown();
    cache_.reset();
  }
  // Runs the lookup tasks to their end; then the window's tick takes the answer over.
  static void RunLookups() {
    while (!TaskManager::Instance().IsIdle()) {
      TaskManager::Instance().Tick();
      std::this_thread::yield();
    }
  }
  void FinishLookups() {
    RunLookups();
    Tick();
  }
  std::unique_ptr<::Vantir::Test::ShipCacheFolder> cache_;
};

TEST_F(PilotLookupTest, APlanWithoutMmsiIsFoundByItsCallSignOrReportedAsNotFound) {
  SetDocument({Plan(INT_MAX, "无号船", "BNONE", "", {}, "A", ""), Plan(INT_MAX, "有号船", "BKNOWN", "", {}, "A", "")});
  BkPilotPlan* panel = OpenPanel();
  EXPECT_TRUE(HasCallSignLookupReceiver());
  panel->OnShipPicked(panel->List()->Model().ShownItems()[0]);
  FinishLookups();
  EXPECT_EQ(Toast(), "定位失败");
  EXPECT_EQ(GetFocusedShip(), INT_MAX);

  panel->OnShipPicked(panel->List()->Model().ShownItems()[1]);
  RunLookups();
  EXPECT_EQ(GetFocusedShip(), INT_MAX) << "the worker's answer waits for the user-interface thread";
  Tick();
  EXPECT_EQ(GetFocusedShip(), 413000077);
  EXPECT_FALSE(panel->LocateDone());

  // An answer that comes after the panel has gone is dropped, and the receiver goes with it.
  panel->OnShipPicked(panel->List()->Model().ShownItems()[1]);
  window.RemoveView(0, true);
  EXPECT_FALSE(HasCallSignLookupReceiver());
  FinishLookups();
}

}  // namespace
}  // namespace Vantir::UiTest
