// The side panels and forms of the live view, each opened from the toolbar and used for what it is
// there for: the ship search, the ship filter, the pilot plans, the followed ships, the focused
// areas, and the settings rows for the ship names, the ship service and the online base map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ais/ship_store.h"
#include "app/app_facade.h"
#include "app/root_parts.h"
#include "app/screenshot.h"
#include "dialogs/settings_page.h"
#include "dialogs/toolbar_services.h"
#include "panels/focused_area_store.h"
#include "panels/focused_areas.h"
#include "panels/followed_ships.h"
#include "panels/pilot_plan_panel.h"
#include "panels/pilot_ship_list.h"
#include "panels/region_saver.h"
#include "panels/search_edit.h"
#include "panels/search_item_view.h"
#include "panels/ship_filter_panel.h"
#include "panels/ship_filter_rows.h"
#include "panels/ship_list.h"
#include "panels/ship_search_panel.h"
#include "render/frame/chart.h"
#include "services/engine_geodesy.h"
#include "chartdata/mercator.h"
#include "net/ais_client.h"
#include "tools/fixtures/demo_chart.h"
#include "tests/acceptance/operator_test.h"
#include "tests/acceptance/screen_probes.h"
#include "tools/demoservices/demo_services.h"
#include "tools/demoservices/demo_traffic.h"
#include "ui/host/edit_view.h"
#include "ui/widgets/text_view.h"
#include "ui/core/ui_window.h"
#include "ui/widgets/form_title.h"
#include "ui/forms/selection_form.h"
#include "ui/lists/selection_list.h"
#include "ui/lists/ui_shelf.h"
#include "ui/forms/settings_rows.h"
#include "ui/widgets/switch_view.h"
#include "ui/core/ui_form.h"
#include "ui/lists/ui_view_list.h"

namespace Vantir::Acceptance {
namespace {

using Demo::kHarbourLat;
using Demo::kHarbourLon;

// The chart over the fairway east of the harbour, where most ships pass.
void ShowFairway() { OperatorTest::ShowChartAt(kHarbourLon + 0.05, kHarbourLat, 25000); }

// Closes the ship information form when one is open.
void CloseShipInfo() {
  auto* form = dynamic_cast<uiForm*>(OperatorTest::FormView(kShipInfoFormId));
  if (!form) return;
  OperatorTest::ClickView(form->Pack().FindView(UI::kFormTitleCloseId), "the information form's close button");
  EXPECT_TRUE(OperatorTest::PumpUntil([] { return !OperatorTest::FormView(kShipInfoFormId); },
                                      "the information form closed"));
}

// The ship type of a stored ship; -1 when the store does not hold it.
int32_t ShipType(uint32_t mmsi) {
  std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
  const ShipRecord* ship = ShipStore::Instance().FindShip(mmsi);
  return ship ? int32_t(ship->ship_type) : -1;
}

bool Stationary(uint32_t mmsi) {
  std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
  const ShipRecord* ship = ShipStore::Instance().FindShip(mmsi);
  return ship && ship->sog < 100;
}

// The tile server's ship searches held unanswered while it lives, or until let go.
class SearchesHeld {
 public:
  explicit SearchesHeld(Demo::DemoServices& services) : services_(services) { services_.HoldSearches(true); }
  ~SearchesHeld() { services_.HoldSearches(false); }
  SearchesHeld(const SearchesHeld&) = delete;
  SearchesHeld& operator=(const SearchesHeld&) = delete;

  int Waiting() { return services_.HeldSearches(); }
  void LetGo() { services_.HoldSearches(false); }

 private:
  Demo::DemoServices& services_;
};

// Ships in view of the chart with no other ship within 40 pixels.
std::vector<OperatorTest::ShipOnScreen> LoneShips() {
  const std::vector<OperatorTest::ShipOnScreen> ships = OperatorTest::ShipsWithin(RectF{60, 60, 1550, 1000});
  std::vector<OperatorTest::ShipOnScreen> lone;
  for (const auto& s : ships) {
    bool alone = true;
    for (const auto& o : ships) alone = alone && (o.mmsi == s.mmsi || std::hypot(o.at.x - s.at.x, o.at.y - s.at.y) > 40);
    if (alone) lone.push_back(s);
  }
  return lone;
}

TEST_F(LiveViewPaths, ShipSearchTakesTheTextTypedAsItOpensAndLocatesThePickedShip) {
  ShowFairway();
  ClickEntry("船舶");
  auto* panel = dynamic_cast<UI::AIS*>(AwaitPanel(UI::kShipSearchBlockType, "the ship search panel"));
  ASSERT_NE(panel, nullptr);
  // Typed at once, without a click into the box first.
  Session().Type("ZHOU");
  ASSERT_TRUE(PumpUntil([&] { return panel->Box()->Edit()->Text() == "ZHOU"; }, "the typed text in the search box"))
      << "the box holds \"" << panel->Box()->Edit()->Text() << "\"";
  // The ships found for the whole text: each typed letter may have been answered on its own, and the
  // answer to a part of the text lists the ships of that part. The answers still to come search the
  // same text again, which keeps the card in its place.
  ASSERT_TRUE(PumpUntil(
      [&] {
        const std::vector<uiView*> first = panel->ResultList()->ItemViews(0);
        const auto* card = first.empty() ? nullptr : dynamic_cast<const UI::SearchItemView*>(first.front());
        return !panel->Box()->HistoryShown() && card && card->Highlight() == "ZHOU";
      },
      "the ships found for the whole text listed"));
  // The button goes down on the first card, and the answers to the same search asked once more
  // (as a late answer to an earlier letter is) come before it comes up: the list refreshes its rows
  // under the pressed card, and the click still picks the ship. The tile server holds the
  // refresh's searches until the button is down.
  //
  // A press held for the long-press time is no click: it lifts the panel out of the shelf to be
  // moved. On a loaded machine the answers can take that long even once let go; such a try shows
  // nothing about the click, so the panel is let go and the try made again. The lifts are counted
  // around the panel's own long-press handler, which still lifts it; the shelf gives the panel that
  // handler again as it puts it back, so the count is set around it before each try.
  auto lifts = std::make_shared<int>(0);
  uiView* panelRoot = panel->Pack().Root();
  bool clicked = false;
  for (int attempt = 0; attempt < 10 && !clicked; ++attempt) {
    panelRoot->onLongPress = [lifts, lift = panelRoot->onLongPress](uiView* v, float x, float y) {
      ++*lifts;
      if (lift) lift(v, x, y);
    };
    RectF card;
    ASSERT_TRUE(RestingListItem(panel->ResultList(), 0, "the first found ship", &card));
    Session().MoveTo(int(card.left + card.right) / 2, int(card.top + card.bottom) / 2);
    ASSERT_TRUE(PumpUntil([&] { return panel->RepliesIn(); }, "the searches before answered"));
    SearchesHeld held(Session().Services());
    const uint64_t refreshes = panel->Refreshes();
    ASSERT_TRUE(PumpUntil(
        [&] {
          if (panel->Refreshes() == refreshes) AISClient::Instance().RequestSearch(1, "ZHOU", 50);
          return panel->Refreshes() > refreshes && held.Waiting() >= 4;
        },
        "a refresh's four searches held"));
    const int liftsBefore = *lifts;
    Session().Press();
    held.LetGo();
    const bool answered = PumpUntil([&] { return *lifts != liftsBefore || panel->RepliesIn(); },
                                    "the held searches answered");
    Session().Release();
    ASSERT_TRUE(answered);
    clicked = *lifts == liftsBefore;
    if (!clicked) {
      ASSERT_TRUE(PumpUntil([&] { return panel->GetShelf() && !panel->GetShelf()->DraggedBlock(); },
                            "the lifted panel back in the shelf"));
    }
  }
  ASSERT_TRUE(clicked) << "every press lasted the long-press time before the searches were answered";
  ASSERT_TRUE(PumpUntil([] { return GetFocusedShip() != int32_t(kNoMmsi) && FormView(kShipInfoFormId); },
                        "the picked ship focused and its information form open"));
  const std::string name = ShipNameById(GetFocusedShip());
  EXPECT_NE(name.find("ZHOU"), std::string::npos) << "picked " << name;
  CloseShipInfo();
}

// The pixels around a point that differ between two pictures by more than 24 in a channel.
int ChangedAround(const ScreenImage& a, const ScreenImage& b, PointF at, int radius) {
  int changed = 0;
  for (int y = int(at.y) - radius; y <= int(at.y) + radius; ++y)
    for (int x = int(at.x) - radius; x <= int(at.x) + radius; ++x) changed += !NearColour(a.At(x, y), b.At(x, y), 24);
  return changed;
}

TEST_F(LiveViewPaths, ShipFilterTakesAShipTypeOffTheChartAndBringsItBack) {
  // The anchorage close up: a ship lying there alone, and the group of its type in the filter.
  double lon = 0, lat = 0;
  const PointD anchorage = TestSupport::DemoHarbourPoint(3500, -2600);
  EngineMercator().Inverse(anchorage.x, anchorage.y, &lon, &lat);
  ShowChartAt(lon, lat, 8000);
  OperatorTest::ShipOnScreen ship;
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (const auto& s : LoneShips())
          if (Stationary(s.mmsi) && ShipType(s.mmsi) > 0) {
            ship = s;
            return true;
          }
        return false;
      },
      "a ship lying alone at the anchorage"));
  const RectI around = ToRectI(RectF{ship.at.x - 40, ship.at.y - 40, ship.at.x + 40, ship.at.y + 40});
  const ScreenImage shown = Session().Grab(around);

  ClickEntry("船舶过滤");
  auto* panel = dynamic_cast<UI::BkShipSetting*>(AwaitPanel(UI::kShipFilterBlockType, "the ship filter panel"));
  ASSERT_NE(panel, nullptr);
  std::string group;
  for (const ShipTypeGroup& g : panel->Groups())
    for (const ShipItem& item : g.data)
      if (item.code == ShipType(ship.mmsi)) group = g.group;
  ASSERT_FALSE(group.empty()) << "no filter group has type " << ShipType(ship.mmsi);
  UI::BkGroupItem* heading = nullptr;
  int32_t row = -1;
  for (int32_t i = 0; i < panel->List()->GetItemCount() && !heading; ++i)
    for (uiView* v : panel->List()->ItemViews(i))
      if (auto* h = dynamic_cast<UI::BkGroupItem*>(v); h && h->GroupName() == group) {
        heading = h;
        row = i;
      }
  ASSERT_NE(heading, nullptr) << "no heading of " << group;
  panel->List()->SetScrollOffset(std::min(panel->List()->ItemOffset(row), panel->List()->MaxOffset()), true);
  // 反选 turns every type of the group off (all were on), 全选 turns them on again.
  ClickView(heading->Button(), "反选 of " + group);
  ASSERT_TRUE(PumpUntil([&] { return ChangedAround(Session().Grab(around), shown, ship.at, 12) > 40; },
                        "the ship of the group taken off the chart"));
  const ScreenImage hidden = Session().Grab(around);
  ClickView(heading->Button(), "全选 of " + group);
  ASSERT_TRUE(PumpUntil([&] { return ChangedAround(Session().Grab(around), hidden, ship.at, 12) > 40; },
                        "the ship drawn again"));
}

TEST_F(LiveViewPaths, PilotPlansListThePlannedShipsAndLocateThePickedOne) {
  ShowFairway();
  ClickEntry("业务船舶");
  auto* panel = dynamic_cast<UI::BkPilotPlan*>(AwaitPanel(UI::kPilotPlanBlockType, "the pilot plan panel"));
  ASSERT_NE(panel, nullptr);
  std::vector<PilotItem> plans;
  ASSERT_TRUE(PumpUntil(
      [&] {
        plans = panel->List()->Model().ShownItems();
        return !plans.empty() && !panel->List()->VisiblePacks().empty();
      },
      "the plans listed"));
  // The first plan of a ship the live view holds.
  int32_t row = -1;
  for (size_t i = 0; i < plans.size() && row < 0; ++i)
    if (plans[i].mmsi != INT_MAX && ShipType(uint32_t(plans[i].mmsi)) >= 0) row = int32_t(i);
  ASSERT_GE(row, 0) << "no planned ship is live";
  const uint32_t mmsi = uint32_t(plans[size_t(row)].mmsi);
  ClickListItem(panel->List(), row, "the plan of " + std::to_string(mmsi));
  ASSERT_TRUE(PumpUntil([&] { return GetFocusedShip() == int32_t(mmsi) && panel->LocateDone(); },
                        "the planned ship focused and located"));
  // Located: the chart is centred on the ship.
  std::vector<ShipOnScreen> ships = ShipsWithin(RectF{0, 0, float(kScreenWidth), float(kScreenHeight)});
  const auto it = std::find_if(ships.begin(), ships.end(), [&](const ShipOnScreen& s) { return s.mmsi == mmsi; });
  ASSERT_NE(it, ships.end()) << "the located ship is not in view";
  const Viewport view = MainChart().SyncViewport();
  EXPECT_NEAR(it->at.x, view.screenWidth / 2.0, 60);
  EXPECT_NEAR(it->at.y, view.screenHeight / 2.0, 60);
  CloseShipInfo();
}

TEST_F(LiveViewPaths, ShipFollowedFromItsInformationFormIsListedAndLocatedFromTheList) {
  ShowFairway();
  OperatorTest::ShipOnScreen ship;
  ASSERT_TRUE(PumpUntil(
      [&] {
        const auto lone = LoneShips();
        if (lone.empty()) return false;
        ship = lone.front();
        return true;
      },
      "a lone ship in view"));
  Session().Click(ship.at);
  ASSERT_TRUE(PumpUntil([&] { return GetFocusedShip() == int32_t(ship.mmsi) && FormView(kShipInfoFormId); },
                        "the clicked ship's information form"));
  auto* form = dynamic_cast<uiForm*>(FormView(kShipInfoFormId));
  ClickText(form->Pack(), "关注");
  ASSERT_TRUE(PumpUntil([&] { return ViewWithText(form->Pack(), "取消关注") != nullptr; }, "the ship followed"));
  CloseShipInfo();

  // Elsewhere on the chart, the followed ship is found from the list.
  ShowChartAt(kHarbourLon - 0.1, kHarbourLat - 0.1, 25000);
  ClickEntry("关注船舶");
  auto* panel = dynamic_cast<UI::BkWatchList*>(AwaitPanel(UI::kWatchListBlockType, "the followed ships panel"));
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return panel->ShipList()->GetItemCount() == 1; }, "the followed ship listed"));
  ClickListItem(panel->ShipList(), 0, "the followed ship's row");
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (const auto& s : ShipsWithin(RectF{0, 0, float(kScreenWidth), float(kScreenHeight)}))
          if (s.mmsi == ship.mmsi) return std::fabs(s.at.x - MainChart().SyncViewport().screenWidth / 2.0) < 60;
        return false;
      },
      "the chart centred on the followed ship"));
  // The list is left empty again: 清除 and its confirmation.
  ClickText(panel->Pack(), "清除");
  uiView* ok = nullptr;
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (const auto& [id, view] : Session().Root().Registry())
          if (auto* f = dynamic_cast<uiForm*>(view)) ok = ok ? ok : ViewWithText(f->Pack(), "确定");
        return ok != nullptr;
      },
      "the confirmation's 确定"));
  ClickView(ok, "确定");
  ASSERT_TRUE(PumpUntil([&] { return panel->ShipList()->GetItemCount() == 0; }, "the list emptied"));
}

TEST_F(LiveViewPaths, FocusedAreaSavedFromTheToolbarBringsItsViewBack) {
  ShowChartAt(kHarbourLon, kHarbourLat, 12000);
  const PointD savedCentre = MainChart().SyncViewport().GetCenter(false);
  ClickEntry("关注区域");
  ASSERT_TRUE(PumpUntil([] { return FormView(UI::kRegionSaverViewId) != nullptr; }, "the focused-area form"));
  auto* saver = dynamic_cast<UI::RegionSaver*>(FormView(UI::kRegionSaverViewId));
  ASSERT_NE(saver, nullptr);
  ClickView(saver->NameEdit, "the name field");
  Session().Type("island");
  ASSERT_TRUE(PumpUntil([&] { return saver->NameEdit->Text() == "island"; }, "the name typed"));
  ClickView(saver->OkButton, "确定");
  ASSERT_TRUE(PumpUntil(
      [] {
        return !FormView(UI::kRegionSaverViewId) &&
               std::any_of(FocusedAreas().begin(), FocusedAreas().end(),
                           [](const OP::AreaItem& a) { return a.name == "island"; });
      },
      "the area kept"));

  // Away from it, its row in the focused-area list brings the view back.
  ShowChartAt(kHarbourLon + 0.2, kHarbourLat + 0.1, 50000);
  auto* areas = dynamic_cast<uiForm*>(FormView(UI::kFocusedAreaFormViewId));
  ASSERT_NE(areas, nullptr);
  auto* list = dynamic_cast<uiList*>(areas->Pack().FindView(UI::kFocusedAreaListId));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() >= 1; }, "the area in the list"));
  ClickListItem(list, list->GetItemCount() - 1, "the row of the kept area");
  ASSERT_TRUE(PumpUntil(
      [&] {
        const PointD c = MainChart().SyncViewport().GetCenter(false);
        return std::hypot(c.x - savedCentre.x, c.y - savedCentre.y) < 20 && MainChartFrameComplete();
      },
      "the kept view shown again"));
}

TEST_F(LiveViewPaths, ShipNamesSwitchOfTheSettingsTakesTheLabelsOffAndBack) {
  ShowFairway();
  ClickEntry("设置");
  auto* settings = dynamic_cast<UI::Settings*>(AwaitPanel(UI::kSettingsBlock, "the settings panel"));
  ASSERT_NE(settings, nullptr);
  ClickSettingsRow(settings, "船舶设置");
  // Dark text pixels over the water of the chart: mostly the ships' names.
  const RectI chart{40, 60, 1500, 1000};
  auto labelPixels = [&] {
    return Session().Grab(chart).Count(chart, [](Color c) { return c.r < 70 && c.g < 70 && c.b < 70; });
  };
  const int named = labelPixels();
  ClickSettingsRow(settings, "显示船名");
  ASSERT_TRUE(PumpUntil([&] { return labelPixels() * 3 < named; }, "the ships' names taken off"))
      << named << " dark pixels with the names";
  ClickSettingsRow(settings, "显示船名");
  ASSERT_TRUE(PumpUntil([&] { return labelPixels() * 3 > named * 2; }, "the ships' names back"));
}

TEST_F(LiveViewPaths, ShipServiceSwitchTakesEveryShipOffTheChartAndBringsThemBack) {
  // Ships lying alone at the anchorage: where each is drawn, nothing else moves.
  double lon = 0, lat = 0;
  const PointD anchorage = TestSupport::DemoHarbourPoint(3500, -2600);
  EngineMercator().Inverse(anchorage.x, anchorage.y, &lon, &lat);
  ShowChartAt(lon, lat, 8000);
  std::vector<OperatorTest::ShipOnScreen> lying;
  ASSERT_TRUE(PumpUntil(
      [&] {
        lying.clear();
        for (const auto& s : LoneShips())
          if (Stationary(s.mmsi)) lying.push_back(s);
        return lying.size() >= 2;
      },
      "ships lying alone at the anchorage"));
  const ScreenImage shown = Session().GrabAll();
  auto storeSize = [] {
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    return ShipStore::Instance().Ships().size();
  };

  ClickEntry("设置");
  auto* settings = dynamic_cast<UI::Settings*>(AwaitPanel(UI::kSettingsBlock, "the settings panel"));
  ASSERT_NE(settings, nullptr);
  ClickSettingsRow(settings, "船位服务");
  ASSERT_TRUE(PumpUntil(
      [&] {
        if (storeSize() != 0) return false;
        const ScreenImage now = Session().GrabAll();
        for (const auto& s : lying)
          if (ChangedAround(now, shown, s.at, 12) <= 40) return false;
        return true;
      },
      "every ship taken off the chart"));
  const ScreenImage hidden = Session().GrabAll();

  ClickSettingsRow(settings, "船位服务");
  ASSERT_TRUE(PumpUntil(
      [&] {
        const ScreenImage now = Session().GrabAll();
        for (const auto& s : lying)
          if (ChangedAround(now, hidden, s.at, 12) <= 40) return false;
        return true;
      },
      "the ships drawn again where they lie"));
}

TEST_F(LiveViewPaths, OnlineRoadMapIsDrawnOverTheLandAndTakenOffAgain) {
  ShowChartAt(kHarbourLon, kHarbourLat, 15000);
  const PointF island = ScreenPointOf(kHarbourLon, kHarbourLat);
  const RectI land = ToRectI(RectF{island.x - 120, island.y - 80, island.x + 120, island.y + 80});
  const ScreenImage chartOnly = Session().Grab(land);
  auto changedShare = [&] {
    const ScreenImage now = Session().Grab(land);
    int changed = 0, all = 0;
    for (int y = land.top; y < land.bottom; y += 4)
      for (int x = land.left; x < land.right; x += 4, ++all) changed += !NearColour(now.At(x, y), chartOnly.At(x, y), 24);
    return double(changed) / double(all);
  };

  ClickEntry("设置");
  auto* settings = dynamic_cast<UI::Settings*>(AwaitPanel(UI::kSettingsBlock, "the settings panel"));
  ASSERT_NE(settings, nullptr);
  // The online-map choice: the row of the label in its list, then 确定.
  auto choose = [&](int32_t row) {
    ClickSettingsRow(settings, "在线地图");
    ASSERT_TRUE(PumpUntil([] { return FormView(UI::SelectionForm::kViewId) != nullptr; }, "the online map choice"));
    auto* form = dynamic_cast<UI::SelectionForm*>(FormView(UI::SelectionForm::kViewId));
    ASSERT_NE(form, nullptr);
    ClickListItem(form->ListView(), row, "an online map");
    ClickView(form->Pack().FindView(UI::SelectionForm::kOkId), "确定");
    ASSERT_TRUE(PumpUntil([] { return FormView(UI::SelectionForm::kViewId) == nullptr; }, "the choice closed"));
  };
  choose(0);  // 地图
  ASSERT_TRUE(PumpUntil([&] { return changedShare() > 0.5; }, "the road map drawn over the island"));
  choose(2);  // 关闭
  ASSERT_TRUE(PumpUntil([&] { return changedShare() < 0.05; }, "the chart alone again"));
}

}  // namespace
}  // namespace Vantir::Acceptance
