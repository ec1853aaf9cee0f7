// The ship search panel on a side shelf, with the object search served by the services fixture: the
// history until the position service answers, the four searches and their de-duplicated cards,
// replies of a superseded refresh or for a closed panel dropped, picks kept in the stored history,
// clearing the history, the feed check after typing, and the locate attempts on the title's tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "app/app_facade.h"
#include "foundation/sqlite_base.h"
#include "foundation/task_manager.h"
#include "panels/search_edit.h"
#include "panels/search_item_view.h"
#include "panels/ship_search_panel.h"
#include "tests/panels/panel_fixture.h"
#include "tests/services/services_test_env.h"
#include "ui/host/edit_view.h"
#include "ui/widgets/form_title.h"
#include "ui/lists/ui_view_list.h"

namespace Vantir::UiTest {
namespace {

using Test::FixtureReply;
using Test::FixtureRequest;
using Test::ServiceFault;
using UI::AIS;
using UI::SearchItemView;

// One object-search reply row: [.., mmsi, .., .., .., .., name, call sign, imo].
std::string Row(int32_t mmsi, const std::string& name, const std::string& callSign, int32_t imo) {
  return "[0," + std::to_string(mmsi) + ",0,0,0,0,\"" + name + "\",\"" + callSign + "\"," + std::to_string(imo) + "]";
}

class ShipSearchPanelTest : public PanelTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(env.Start());
    GetAppConfig().searchHistory.clear();
  }
  void TearDown() override {
    window.RemoveView(0, true);  // the panel goes before the fixture stops
    GetAppConfig().searchHistory.clear();
    std::vector<std::string> none;
    RunShipSearch("", &none);
    TakePositionServiceUpdate();
  }

  AIS* OpenPanel() {
    auto* panel = Open(new AIS);
    panel->openShipInfo = [this] { ++infoForms; };
    return panel;
  }
  // The rows of the result list: the card's ship name, or "#clear" for the clear-history row.
  static std::vector<std::string> Rows(AIS* panel) {
    std::vector<std::string> rows;
    uiViewList* list = panel->ResultList();
    for (int32_t i = 0; i < static_cast<int32_t>(list->items.size()); ++i) {
      auto* card = dynamic_cast<SearchItemView*>(list->ItemViews(i).front());
      rows.push_back(card ? card->Item().name : "#clear");
    }
    return rows;
  }
  // Types the text as the operator does (every change reaches the box).
  static void Type(AIS* panel, const std::string& text) { panel->Box()->Edit()->SetText(text); }
  // The position service answers the search; the box's next tick refreshes.
  void Answer() {
    ShowFeedStatus(0);
    Tick();
  }
  // Serves every query kind from the table (kind -> rows).
  void Serve(std::map<int, std::string> bodies) {
    env.fixture.SetHandler("/query", [bodies](const FixtureRequest& r) {
      FixtureReply reply;
      const size_t at = r.target.find("t=");
      const int kind = at == std::string::npos ? -1 : r.target[at + 2] - '0';
      auto it = bodies.find(kind);
      reply.body = it == bodies.end() ? "[]" : "[" + it->second + "]";
      return reply;
    });
  }
  void PumpUntilRequests(size_t n) {
    ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] {
      return env.fixture.Requests("/query").size() >= n && TaskManager::Instance().IsIdle();
    }));
    Tick();
  }
  static std::string StoredHistory() {
    return GetConfigDb().GetConfigText(kSearchHistoryKey);
  }

  ServicesTestEnv env;
  int infoForms = 0;
};

TEST_F(ShipSearchPanelTest, TypingKeepsTheHistoryUntilTheServiceAnswersThenListsEachShipOnce) {
  GetAppConfig().searchHistory = {Ship(7, "OLD ONE"), Ship(8, "OLD TWO")};
  AIS* panel = OpenPanel();
  EXPECT_EQ(Rows(panel), (std::vector<std::string>{"OLD ONE", "OLD TWO", "#clear"}));
  EXPECT_TRUE(panel->Box()->HistoryShown());
  Picture("ship_search_history");

  Serve({{0, Row(1, "HAI YI", "BQ1", 11) + "," + Row(2, "", "BQ2", 22)},
         {1, Row(1, "HAI YI", "BQ1", 11) + "," + Row(1, "HAI ER", "BQ1", 11)},
         {2, Row(2, "", "BQ2", 22) + "," + Row(3, "HAI SAN", "", 33)}});
  Type(panel, "hai");
  Tick(100);
  EXPECT_FALSE(panel->Box()->HistoryShown());
  EXPECT_EQ(ShipSearchText(), "HAI");
  EXPECT_EQ(Rows(panel).size(), 3u) << "the history stays until the position service answers";
  EXPECT_TRUE(env.fixture.Requests("/query").empty());

  Answer();
  PumpUntilRequests(4);
  std::vector<std::string> targets;
  for (const FixtureRequest& r : env.fixture.Requests("/query")) targets.push_back(r.target);
  std::sort(targets.begin(), targets.end());
  EXPECT_EQ(targets, (std::vector<std::string>{"/query?t=0&k=HAI&c=50", "/query?t=1&k=HAI&c=50",
                                                "/query?t=2&k=HAI&c=50", "/query?t=3&k=HAI&c=50"}));
  // One card per distinct (MMSI, name): the nameless ship ("---") once, the renamed one twice; the
  // replies arrive in any order.
  std::vector<std::string> rows = Rows(panel);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"---", "HAI ER", "HAI SAN", "HAI YI"}));
  Picture("ship_search_results");

  // Emptying the text returns to the history at once; a late answer then changes nothing.
  Type(panel, "");
  Tick();
  EXPECT_EQ(Rows(panel), (std::vector<std::string>{"OLD ONE", "OLD TWO", "#clear"}));
  Answer();
  EXPECT_EQ(Rows(panel).size(), 3u);
  EXPECT_EQ(env.fixture.Requests("/query").size(), 4u);
}

TEST_F(ShipSearchPanelTest, RepliesOfASupersededRefreshOrForAClosedPanelAreDropped) {
  AIS* panel = OpenPanel();
  // Every kind answers with the ship named after the searched text.
  env.fixture.SetHandler("/query", [](const FixtureRequest& r) {
    FixtureReply reply;
    const bool first = r.target.find("k=FIRST") != std::string::npos;
    reply.body = "[" + (first ? Row(1, "FIRST", "", 1) : Row(2, "SECOND", "", 2)) + "]";
    return reply;
  });
  env.fixture.SetFault("/query", ServiceFault::Stall);
  Type(panel, "FIRST");
  Answer();
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return env.fixture.StalledCount("/query") == 4; }));

  // A second answer refreshes again before the first refresh's replies are in; they arrive after
  // the list was emptied for the second one and must not join it.
  env.fixture.SetFault("/query", ServiceFault::None);
  Type(panel, "SECOND");
  Answer();
  env.fixture.ReleaseStalls();
  PumpUntilRequests(8);
  EXPECT_EQ(Rows(panel), (std::vector<std::string>{"SECOND"}));

  // The panel closes while its searches are held: their replies find nobody.
  env.fixture.SetFault("/query", ServiceFault::Stall);
  Type(panel, "THIRD");
  Answer();
  ASSERT_TRUE(ServicesTestEnv::PumpUntil([&] { return env.fixture.StalledCount("/query") == 4; }));
  window.RemoveView(0, true);
  env.fixture.ReleaseStalls();
  EXPECT_TRUE(ServicesTestEnv::PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
}

TEST_F(ShipSearchPanelTest, PickedResultsAreKeptNewestFirstAndStoredButHistoryPicksAreNotMoved) {
  AIS* panel = OpenPanel();
  Serve({{0, Row(412000001, "YUAN YANG", "BQAB", 9123456) + "," + Row(413000002, "HAI XUN", "", 0)}});
  Type(panel, "A");
  Answer();
  PumpUntilRequests(4);
  ASSERT_EQ(Rows(panel).size(), 2u);
  auto card = [&](int i) { return panel->ResultList()->ItemViews(i).front(); };
  // Cards stand in 15 mm slots, each 1 mm below its slot's top.
  const RectF first = InWindow(card(0)), second = InWindow(card(1));
  EXPECT_NEAR(second.top - first.top, 75, 0.01);
  EXPECT_NEAR(first.Height(), 70, 0.01);
  EXPECT_NEAR(first.top - InWindow(panel->ResultList()).top, 5, 0.01);

  ClickOn(card(0));
  ClickOn(card(1));
  ClickOn(card(0));
  EXPECT_EQ(GetFocusedShip(), 412000001);
  EXPECT_EQ(StoredHistory(),
            "[{\"callsgn\":\"BQAB\",\"imo\":9123456,\"mmsi\":412000001,\"name\":\"YUAN YANG\"},"
            "{\"callsgn\":\"\",\"imo\":0,\"mmsi\":413000002,\"name\":\"HAI XUN\"}]");
  EXPECT_EQ(GetAppConfig().searchHistoryJson, StoredHistory());

  // Back in the history: picking its second entry focuses that ship and leaves the order alone.
  Type(panel, "");
  Tick();
  ASSERT_EQ(Rows(panel), (std::vector<std::string>{"YUAN YANG", "HAI XUN", "#clear"}));
  ClickOn(card(1));
  EXPECT_EQ(GetFocusedShip(), 413000002);
  EXPECT_EQ(GetAppConfig().searchHistory.front().mmsi, 412000001);
  EXPECT_FALSE(panel->LocateDone());
}

// A press on the first card is held while replies arrive, then let go on it: the click picks the
// ship when the card is still there (the list rebuilt its rows around it, or the same search came
// back with it), and nothing when the card left the list. A refresh's rows stay until its first
// reply that lists ships, or until all four replies came with none.
TEST_F(ShipSearchPanelTest, APressHeldWhileRepliesArriveClicksTheCardWhenItStays) {
  const std::string first = Row(412000001, "HAI YI", "", 1), second = Row(412000002, "HAI ER", "", 2);
  struct Case {
    const char* name;
    std::function<void(AIS*)> meanwhile;
    std::vector<std::string> rows;  // afterwards
    int32_t picked;
  };
  size_t requests = 0;
  // The same text searched again, the object search now answering kind 0 with `rows`: until the
  // replies are in, the old rows stay.
  const auto searchedAgain = [&](const std::string& rows) {
    return [&, rows](AIS* panel) {
      Serve({{0, rows}});
      Answer();
      EXPECT_EQ(Rows(panel), (std::vector<std::string>{"HAI YI", "HAI ER"})) << "rows gone before the replies";
      PumpUntilRequests(requests += 4);
    };
  };
  const Case cases[] = {
      {"another reply lists one more ship", [](AIS* panel) { panel->AddResults({Ship(412000003, "HAI SAN")}); },
       {"HAI YI", "HAI ER", "HAI SAN"}, 412000001},
      {"the same search comes back with the ship", searchedAgain(first + "," + second), {"HAI YI", "HAI ER"},
       412000001},
      {"the same search comes back without it", searchedAgain(second), {"HAI ER"}, INT_MAX},
      {"the same search comes back empty", searchedAgain(""), {}, INT_MAX},
  };
  AIS* panel = OpenPanel();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FocusShip(INT_MAX);
    Type(panel, "");
    Serve({{0, first + "," + second}});
    Type(panel, "HAI");
    Answer();
    PumpUntilRequests(requests += 4);
    ASSERT_EQ(Rows(panel), (std::vector<std::string>{"HAI YI", "HAI ER"}));

    const RectF card = InWindow(panel->ResultList()->ItemViews(0).front());
    const float x = card.left + 20, y = (card.top + card.bottom) / 2;
    window.OnMove(x, y);
    Tick();
    window.OnDown(x, y);
    Tick();
    c.meanwhile(panel);
    Tick();
    window.OnMove(x + 2, y + 1);
    Tick();
    window.OnUp(x + 2, y + 1);
    Tick(600);
    EXPECT_EQ(Rows(panel), c.rows);
    EXPECT_EQ(GetFocusedShip(), c.picked);
  }
}

TEST_F(ShipSearchPanelTest, ClearingTheHistoryStoresAnEmptyListAndLeavesOnlyTheClearRow) {
  GetAppConfig().searchHistory = {Ship(7, "OLD ONE")};
  AIS* panel = OpenPanel();
  ClickOn(panel->ResultList()->ItemViews(1).front());
  Tick();
  EXPECT_TRUE(GetAppConfig().searchHistory.empty());
  EXPECT_EQ(StoredHistory(), "[]");
  EXPECT_TRUE(Rows(panel).empty());
  // Showing the history again gives the clear row alone.
  Type(panel, "X");
  Type(panel, "");
  Tick();
  EXPECT_EQ(Rows(panel), (std::vector<std::string>{"#clear"}));

  // Without a configuration store nothing is written and the history in memory is still cleared.
  GetConfigDb().Close();
  GetAppConfig().searchHistory = {Ship(9, "NINE")};
  panel->Box()->ClearHistory();
  EXPECT_TRUE(GetAppConfig().searchHistory.empty());
}

TEST_F(ShipSearchPanelTest, TheAisFeedIsCheckedTwoSecondsAfterEachTypedText) {
  // The feed client is registered at an address where nothing answers (and the I/O thread of the
  // test program may not even run): not connected, whatever earlier tests did with it.
  RegisterServerFeed("127.0.0.1", 9);
  AIS* panel = OpenPanel();
  Type(panel, "A");
  Type(panel, "AB");
  Tick(1900);
  EXPECT_EQ(Toast(), "");
  Tick(150);
  EXPECT_EQ(Toast(), "船位服务未连接");
  EXPECT_TRUE(env.fixture.Requests("/query").empty()) << "no answer, no object search";
  // Emptying the text queues no check.
  window.HideToast();
  Type(panel, "");
  Tick(2050);
  EXPECT_EQ(Toast(), "");
  DisconnectServerFeed();

  struct Case {
    std::vector<int32_t> status;
    const char* message;
  };
  for (const Case& c : {Case{{2, 5}, ""}, Case{{-1, -1}, "船位服务未开启"}, Case{{3, 0}, "船位服务已暂停"},
                        Case{{0, -1}, "船位服务未连接"}, Case{{1, 3}, "船位服务未连接"},
                        Case{{2}, "获取船位服务状态出错"}, Case{{}, "获取船位服务状态出错"}}) {
    EXPECT_EQ(UI::FeedStatusMessage(c.status), c.message) << c.status.size();
  }
}

TEST_F(ShipSearchPanelTest, APickedShipIsLocatedOnTheTitleTickOrGivenUpAfterThreeAttempts) {
  AIS* panel = OpenPanel();
  Tick(1000);
  EXPECT_TRUE(panel->LocateDone());
  // The attempt count is shared by every search panel of the program; a locate that runs to its
  // end starts it again from 0.
  panel->OnResultPicked(Ship(412000009, "GHOST"));
  for (int i = 0; i < 5 && !panel->LocateDone(); ++i) Tick(1000);
  ASSERT_EQ(Toast(), "定位失败");

  // Not in the store: "定位查找中" on the first tick, "定位失败" on the fourth, no form.
  panel->OnResultPicked(Ship(412000009, "GHOST"));
  EXPECT_FALSE(panel->LocateDone());
  Tick(1000);
  EXPECT_EQ(Toast(), "定位查找中");
  Tick(1000);
  Tick(1000);
  EXPECT_FALSE(panel->LocateDone());
  Tick(1000);
  EXPECT_EQ(Toast(), "定位失败");
  EXPECT_TRUE(panel->LocateDone());
  EXPECT_EQ(infoForms, 0);

  // A ship that turns up on the second attempt: centred, form opened, toast hidden.
  panel->OnResultPicked(Ship(412000010, "LATE"));
  Tick(1000);
  EXPECT_EQ(Toast(), "定位查找中");
  AddShipAt(412000010);
  Tick(1000);
  EXPECT_TRUE(panel->LocateDone());
  EXPECT_EQ(infoForms, 1);
  Tick();
  EXPECT_EQ(Toast(), "");
  Tick(1000);
  EXPECT_EQ(infoForms, 1);
}

}  // namespace
}  // namespace Vantir::UiTest
