// Panels and forms of the program's main window that open one another: a ship picked on the chart
// and its information form's buttons, the plot list and the coordinate editor, the monitored-area
// list and the rule-matched ships, the settings page's rows and their forms, and the toolbar's
// own forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "app/engine_tick.h"
#include "app/root_parts.h"
#include "chartdata/mercator.h"
#include "dialogs/about_form.h"
#include "dialogs/refresh_settings_form.h"
#include "dialogs/rotate_form.h"
#include "dialogs/scale_factor_form.h"
#include "dialogs/settings_page.h"
#include "marks/coordinate_editor.h"
#include "marks/plot_list.h"
#include "marks/plot_list_model.h"
#include "marks/user_mark_store.h"
#include "panels/feature_list.h"
#include "panels/followed_ships.h"
#include "panels/ship_list.h"
#include "panels/focused_areas.h"
#include "panels/region_saver.h"
#include "panels/group_list.h"
#include "panels/rule_form.h"
#include "panels/rule_ship_form.h"
#include "panels/ship_info_form.h"
#include "panels/ship_playback.h"
#include "app/map_view.h"
#include "render/frame/chart.h"
#include "render/overlays/ruler.h"
#include "services/region_replay.h"
#include "services/service_task.h"
#include "tools/fixtures/history_writer.h"
#include "render/canvas/display_units.h"
#include "tests/dialogs/program_window_fixture.h"
#include "ui/forms/confirm_form.h"
#include "foundation/task_manager.h"
#include "dialogs/region_playback.h"
#include "dialogs/region_statistics.h"
#include "ui/forms/input_form.h"
#include "ui/forms/selection_form.h"
#include "ui/host/edit_view.h"
#include "ui/widgets/text_view.h"
#include "ui/lists/ui_list.h"

namespace Vantir::ProgramTest {
namespace {

constexpr double kShipLon = 122.5, kShipLat = 31.25;

TEST_F(ProgramWindowTest, ShipPickedOnTheChartOpensItsFormWhoseButtonsReachTheChartAndTheShelf) {
  auto* form = PickShip(413000001, kShipLon + 0.02, kShipLat);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ShownMmsi(), 413000001);
  Paint();
  Picture("program_ship_info");

  // "定位" centres the chart on the ship.
  ClickButton(form, "定位");
  double x = 0, y = 0;
  GetMercator().Forward(kShipLon + 0.02, kShipLat, &x, &y);
  const PointD centre = MainChart().SyncViewport().GetCenter(false);
  EXPECT_NEAR(centre.x, x, 1);
  EXPECT_NEAR(centre.y, y, 1);

  // "历史轨迹" puts the single-ship playback into the side shelf; the form stays.
  ClickButton(form, "历史轨迹");
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::kShipPlaybackBlock}));
  ASSERT_EQ(FormOf<UI::ShipInfoForm>(kShipInfoFormId), form);
  for (int i = 0; i < 5; ++i) Tick(100);
  Paint();

  // The form's close button takes it away; the playback panel's own hands the shelf back.
  ClickClose(form);
  Tick();
  EXPECT_EQ(Root().FindView(kShipInfoFormId), nullptr);
  ClosePanel(ShelfBlock(UI::kShipPlaybackBlock));
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::kFeatureListBlock}));
  Paint();

  // With the playback panels gone again, a pick opens the form and reaches nothing of theirs.
  for (const auto& [entry, type] : {std::pair{"历史回放", UI::kShipPlaybackBlock}, {"区域回放", UI::kRegionPlaybackBlock}}) {
    SCOPED_TRACE(entry);
    ClickEntry(entry);
    ClosePanel(ShelfBlock(type));
    auto* again = PickShip(413000001, kShipLon + 0.02, kShipLat);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ShownMmsi(), 413000001);
    ClickClose(again);
    Tick();
  }
}

TEST_F(ProgramWindowTest, ShipFollowedFromItsFormIsListedAndLocatedWhenItIsSeenAgain) {
  auto* form = PickShip(413000003, kShipLon + 0.02, kShipLat);
  ASSERT_NE(form, nullptr);
  ClickButton(form, "关注");
  EXPECT_NE(ButtonWithText(form, "取消关注"), nullptr);
  ClickClose(form);
  Tick();
  ASSERT_EQ(Root().FindView(kShipInfoFormId), nullptr);
  ShipStore::Instance().Clear();  // the ship drops out of the feed

  ClickEntry("关注船舶");
  auto* panel = dynamic_cast<UI::BkWatchList*>(ShelfBlock(UI::kWatchListBlockType));
  ASSERT_NE(panel, nullptr);
  Paint();
  const std::vector<uiPack*>& rows = panel->ShipList()->VisiblePacks();
  ASSERT_EQ(rows.size(), 1u);
  const RectF r = rows[0]->FindView(0)->Frame();
  Click(RectF{r.left + rows[0]->offset.x, r.top + rows[0]->offset.y, r.right + rows[0]->offset.x,
              r.bottom + rows[0]->offset.y});
  Tick(1000);
  EXPECT_EQ(ShownToast(), "定位查找中");
  EXPECT_EQ(Root().FindView(kShipInfoFormId), nullptr);

  // Seen again: the title bar's next tick locates it and opens its form in the main window.
  PutShip(413000003, kShipLon + 0.03, kShipLat);
  Tick(1000);
  auto* again = FormOf<UI::ShipInfoForm>(kShipInfoFormId);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->ShownMmsi(), 413000003);
  Paint();
  Picture("program_followed_ship");
  ClosePanel(panel);
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::kFeatureListBlock}));
}

TEST_F(ProgramWindowTest, PlotListEditsAPlotInTheCoordinateEditorAndComesBack) {
  ASSERT_GT(AddPointPlot(kShipLon, kShipLat), 0);

  ClickEntry("标绘");
  auto* list = dynamic_cast<UI::BkObjectList*>(ShelfBlock(UI::BkObjectList::kTypeId));
  ASSERT_NE(list, nullptr);
  Paint();
  // Row 0 is the header of the free plots; row 1 the plot.
  ClickListRow(list->GetList(), 1);
  ClickView(list, UI::BkObjectList::kEditId);
  Tick();
  ASSERT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::BkCoor::kTypeId}));
  for (int i = 0; i < 5; ++i) Tick(100);
  Paint();
  Picture("program_coordinate_editor");

  // The editor's close button puts a plot list back in its place, and that one's close the area list.
  ClosePanel(ShelfBlock(UI::BkCoor::kTypeId));
  ASSERT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::BkObjectList::kTypeId}));
  Paint();
  ClosePanel(ShelfBlock(UI::BkObjectList::kTypeId));
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::kFeatureListBlock}));
  Paint();
}

TEST_F(ProgramWindowTest, AreaListFromTheServerOpensTheRuleMatchedShips) {
  services.SetBody("/features/get", OneAreaDocument());
  auto* areaList = dynamic_cast<UI::BkFeatureList*>(ShelfBlock(UI::kFeatureListBlock));
  ASSERT_NE(areaList, nullptr);
  ASSERT_TRUE(TickUntil([&] { return areaList->List()->Model().Count() >= 2; }));
  Paint();
  Picture("program_area_list");

  // The ship count box of the area's row (row 0 is its group's header).
  Click(UI::GroupListModel::CountBox(AreaRowRect(areaList, 1)));
  auto* form = FormOf<UI::RuleShipForm>(UI::kRuleShipFormId);
  ASSERT_NE(form, nullptr);
  for (int i = 0; i < 5; ++i) Tick(100);
  Paint();
  Picture("program_rule_ships");
  ClickClose(form);
  Tick();
  EXPECT_EQ(Root().FindView(UI::kRuleShipFormId), nullptr);
  Paint();
}

TEST_F(ProgramWindowTest, ShipMatchedByAnAreaRuleOpensItsInformationForm) {
  services.SetBody("/features/get", OneAreaDocument());
  services.SetBody("/rules/get", R"({"all":true,"version":4,"rules":[{"id":1,"color":[255,255,0,255],"clauses":)"
                                 R"([{"op":"in","id":11},{"op":">=","field":"ais.length","value":500}]}]})");
  services.SetBody("/ships/get", R"([{"id":1,"ships":[{"mmsi":413000005}]}])");
  PutShip(413000005, kShipLon + 0.05, kShipLat);
  auto* areaList = dynamic_cast<UI::BkFeatureList*>(ShelfBlock(UI::kFeatureListBlock));
  ASSERT_NE(areaList, nullptr);
  // "刷新" asks for areas, rules and matches at once instead of at their poll times.
  const size_t asked = services.Requests("/ships/get").size();
  ClickEntry("刷新");
  ASSERT_TRUE(TickUntil([&] {
    return areaList->List()->Model().Count() >= 2 && services.Requests("/ships/get").size() > asked &&
           TaskManager::Instance().IsIdle();
  }));
  Paint();
  Click(UI::GroupListModel::CountBox(AreaRowRect(areaList, 1)));
  auto* form = FormOf<UI::RuleShipForm>(UI::kRuleShipFormId);
  ASSERT_NE(form, nullptr);
  auto* ships = dynamic_cast<UI::uiShipList*>(form->Pack().FindView(UI::kRuleShipListId));
  ASSERT_NE(ships, nullptr);
  // The matches may still be on their way to the store: the form refills when they arrive.
  ASSERT_TRUE(TickUntil([&] {
    Paint();
    return ships->VisiblePacks().size() == 1u;
  }));
  uiPack* row = ships->VisiblePacks()[0];
  const RectF r = row->FindView(0)->Frame();
  Click(RectF{r.left + row->offset.x, r.top + row->offset.y, r.right + row->offset.x, r.bottom + row->offset.y});
  auto* info = FormOf<UI::ShipInfoForm>(kShipInfoFormId);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->ShownMmsi(), 413000005);
  Paint();
  Picture("program_rule_ship_info");
}

TEST_F(ProgramWindowTest, RequestsInFlightWhenTheirPanelClosesAreDroppedSafely) {
  services.SetBody("/features/get", OneAreaDocument());
  auto* areaList = dynamic_cast<UI::BkFeatureList*>(ShelfBlock(UI::kFeatureListBlock));
  ASSERT_NE(areaList, nullptr);
  ASSERT_TRUE(TickUntil([&] { return areaList->List()->Model().Count() >= 2; }));
  const RectF row = AreaRowRect(areaList, 1);
  Click(row.left + 10, row.bottom - 5);  // selects the area for the region tools
  auto* form = PickShip(413000002, kShipLon + 0.01, kShipLat);  // the track playback's ship
  ASSERT_NE(form, nullptr);
  ClickClose(form);

  struct Case {
    const char* entry;
    int32_t type;
    int32_t action;
    const char* path;
  };
  const Case cases[] = {
      // The track playback first: the region replay leaves the live ships to the next feed.
      {"历史回放", UI::kShipPlaybackBlock, UI::BkShipPlayback::kPlayId, Vantir::Test::ServicesFixture::kTrackPath},
      {"区域统计", UI::kRegionStatisticsBlock, UI::kStaQueryId, "/sstat"},
      {"区域回放", UI::kRegionPlaybackBlock, UI::kRpPlayId, "/replay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    services.SetFault(c.path, Vantir::Test::ServiceFault::Stall);
    ClickEntry(c.entry);
    uiBlock* panel = ShelfBlock(c.type);
    ASSERT_NE(panel, nullptr);
    ClickView(panel, c.action);
    ASSERT_TRUE(TickUntil([&] { return services.StalledCount(c.path) == 1; })) << ShownToast();
    Paint();
    ClosePanel(panel);
    EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::kFeatureListBlock}));
    // The reply arrives for a panel that is gone.
    services.SetFault(c.path, Vantir::Test::ServiceFault::None);
    services.ReleaseStalls();
    ASSERT_TRUE(TickUntil([] { return TaskManager::Instance().IsIdle(); }));
    for (int i = 0; i < 5; ++i) Tick(100);
    Paint();
  }
}

TEST_F(ProgramWindowTest, MonitoredAreaToolsOfTheChartAndTheToolbarReachTheRuleEngine) {
  services.SetBody("/features/get", OneAreaDocument());
  services.SetBody("/features/del", R"({"code":0})");
  services.SetBody("/features/add", R"({"code":0})");
  auto* areaList = dynamic_cast<UI::BkFeatureList*>(ShelfBlock(UI::kFeatureListBlock));
  ASSERT_NE(areaList, nullptr);
  ASSERT_TRUE(TickUntil([&] { return areaList->List()->Model().Count() >= 2; }));
  Paint();

  // A double click inside the area on the chart opens its rule form; "取消" closes it.
  const PointF inside = ScreenPoint(122.55, 31.25);
  DoubleClick(inside.x, inside.y);
  auto* rules = FormOf<uiForm>(UI::kRuleFormId);
  ASSERT_NE(rules, nullptr);
  Paint();
  ClickButton(rules, "取消");
  EXPECT_EQ(Root().FindView(UI::kRuleFormId), nullptr);

  // The selected row and the toolbar's "监控设置" open it as well.
  const RectF row = AreaRowRect(areaList, 1);
  Click(row.left + 10, row.bottom - 5);
  ClickEntry("监控设置");
  rules = FormOf<uiForm>(UI::kRuleFormId);
  ASSERT_NE(rules, nullptr);
  ClickButton(rules, "取消");

  // "删除" asks first, then asks the rule engine.
  ClickEntry("删除");
  auto* confirm = FormOf<ConfirmForm>(ConfirmForm::kViewId);
  ASSERT_NE(confirm, nullptr);
  Paint();
  ClickView(confirm, ConfirmForm::kLeftButtonId);
  EXPECT_EQ(Root().FindView(ConfirmForm::kViewId), nullptr);
  EXPECT_TRUE(TickUntil([&] { return !services.Requests("/features/del").empty(); }));

  // "添加监控": points clicked on the chart, a double click ends the outline and sends it.
  ClickEntry("添加监控");
  for (const auto& [lon, lat] : {std::pair{122.46, 31.22}, {122.48, 31.22}, {122.48, 31.24}}) {
    const PointF p = ScreenPoint(lon, lat);
    Click(p.x, p.y);
  }
  Paint();
  Picture("program_area_drawing");
  const PointF last = ScreenPoint(122.46, 31.24);
  DoubleClick(last.x, last.y);
  EXPECT_TRUE(TickUntil([&] { return !services.Requests("/features/add").empty(); }));
  Paint();
}

TEST_F(ProgramWindowTest, FocusedAreaSavedFromTheToolbarIsListedAndTakesTheChartBack) {
  auto* list = FormOf<UI::FocusedArea>(kFocusedAreaFormId);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->visibility, uiView::kCollapsed);
  const PointD saved = MainChart().SyncViewport().GetCenter(false);
  // "关注区域" saves the chart's view under `name`.
  const auto saveArea = [this](const char* name) {
    ClickEntry("关注区域");
    auto* saver = FormOf<UI::RegionSaver>(UI::kRegionSaverViewId);
    ASSERT_NE(saver, nullptr);
    saver->NameEdit->SetText(name);
    const PointF o = saver->Pack().offset;
    const RectF ok = saver->OkButton->Frame();
    Click(RectF{ok.left + o.x, ok.top + o.y, ok.right + o.x, ok.bottom + o.y});
    EXPECT_EQ(Root().FindView(UI::kRegionSaverViewId), nullptr);
    Tick();
  };

  saveArea("港口");
  ASSERT_EQ(list->visibility, uiView::kShown);
  ASSERT_EQ(list->List()->GetItemCount(), 1);
  Paint();
  Picture("program_focused_areas");

  // The chart moves away; the row brings it back.
  MainChart().PanBy(300, 200);
  ASSERT_GT(std::fabs(MainChart().SyncViewport().GetCenter(false).x - saved.x), 100);
  UI::FocusedAreaList* rows = list->List();
  const RectF f = rows->Frame();
  const PointF lo = rows->GetPack()->offset;
  const float top = lo.y + f.top + rows->ItemOffset(0);
  Click(lo.x + f.left + 20, top + 25);
  EXPECT_TRUE(list->AreaPicked());
  EXPECT_NEAR(MainChart().SyncViewport().GetCenter(false).x, saved.x, 1);
  EXPECT_NEAR(MainChart().SyncViewport().GetCenter(false).y, saved.y, 1);

  // The minus sign at the header's left end deletes the picked area; with the last one gone the
  // list folds away, and the next area saved from "关注区域" brings it back.
  const float mm = 1.0f / Root().GetUnitScale();
  const RectF lf = list->Frame();
  Click(lf.left + 5 * mm, lf.top + 5 * mm);
  EXPECT_TRUE(FocusedAreas().empty());
  EXPECT_EQ(list->visibility, uiView::kCollapsed);
  saveArea("外海");
  ASSERT_EQ(list->visibility, uiView::kShown);
  ASSERT_EQ(list->List()->GetItemCount(), 1);
  EXPECT_EQ(FocusedAreas()[0].name, "外海");
}

TEST_F(ProgramWindowTest, InterfaceZoomFromTheSettingsRelaysTheWholeWindow) {
  ClickEntry("设置");
  auto* settings = dynamic_cast<UI::Settings*>(ShelfBlock(UI::kSettingsBlock));
  ASSERT_NE(settings, nullptr);
  Paint();
  uiBlock* zoomRow = static_cast<uiShelf*>(settings->PageRoot->ChildAt(0))->GetModel()->BlockAt(3);
  const RectF rf = zoomRow->Pack().Root()->Frame();
  Click(zoomRow->Pack().offset.x + rf.left + 20, zoomRow->Pack().offset.y + rf.bottom - 10);
  auto* form = FormOf<UI::ScaleFactorForm>(UI::ScaleFactorForm::kViewId);
  ASSERT_NE(form, nullptr);
  Paint();

  // The slider dragged from its left end to its right end: the largest zoom.
  const RectF slider = WindowRect(form, UI::ScaleFactorForm::kSliderId);
  const float y = (slider.top + slider.bottom) / 2;
  Root().OnMove(slider.left + 2, y);
  Root().OnDown(slider.left + 2, y);
  for (float x = slider.left + 10; x <= slider.right + 20; x += 10) {
    Root().OnMove(x, y);
    Tick(20);
  }
  Root().OnUp(slider.right + 20, y);
  Tick(600);
  ClickView(form, UI::ScaleFactorForm::kCloseId);
  const float zoom = GetAppConfig().scaleFactor;
  ASSERT_GT(zoom, 2.5f);
  EXPECT_NEAR(Root().Root()->Frame().Width(), kScreenWidth / zoom, 1);
  EXPECT_NEAR(Shelf()->Frame().right, Root().Root()->Frame().right, 1);
  EXPECT_NEAR(Shelf()->Frame().bottom, Root().FindView(kStatusBarId)->Frame().top, 1);
  Paint();
  Picture("program_zoomed");

  // The zoomed window still answers where it shows things.
  ClosePanel(settings);
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::kFeatureListBlock}));
  ClickEntry("船舶过滤");
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::kShipFilterBlock}));
  ClosePanel(ShelfBlock(UI::kShipFilterBlock));
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::kFeatureListBlock}));
}

// The ships of the target store (the replayed ones while a replay runs).
size_t StoredShips() {
  std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
  return ShipStore::Instance().Ships().size();
}

TEST_F(ProgramWindowTest, PanelThatReplacesAPlayingRegionReplayTakesOverAndTheReplayCanRunAgain) {
  services.SetBody("/features/get", OneAreaDocument());
  services.SetHandler("/replay", [](const Vantir::Test::FixtureRequest& r) {
    Vantir::Test::PackedValue v;
    Vantir::Test::FixtureReply reply;
    if (Vantir::Test::UnpackForTest(r.body, &v) && v.items.size() == 6) {
      const auto start = int64_t(v.items[4].number), end = int64_t(v.items[5].number);
      reply.body = Vantir::Test::PackReplayReply(0, double(start), double(end),
                                                 Vantir::Test::MakeFleetRecords(3, start, end));
    }
    return reply;
  });
  services.SetHandler("/ships", [](const Vantir::Test::FixtureRequest&) {
    Vantir::Test::FixtureReply reply;
    reply.body = Vantir::Test::PackShipsReply(0, {});
    return reply;
  });
  auto* areaList = dynamic_cast<UI::BkFeatureList*>(ShelfBlock(UI::kFeatureListBlock));
  ASSERT_NE(areaList, nullptr);
  ASSERT_TRUE(TickUntil([&] { return areaList->List()->Model().Count() >= 2; }));
  const RectF row = AreaRowRect(areaList, 1);
  Click(row.left + 10, row.bottom - 5);

  for (const char* next : {"历史回放", "区域统计"}) {
    SCOPED_TRACE(next);
    ClickEntry("区域回放");
    uiBlock* replay = ShelfBlock(UI::kRegionPlaybackBlock);
    ASSERT_NE(replay, nullptr);
    ClickView(replay, UI::kRpPlayId);
    ASSERT_TRUE(TickUntil([] { return StoredShips() == 3; })) << ShownToast();
    Paint();
    // Another panel takes the shelf while the region replay plays.
    ClickEntry(next);
    for (int i = 0; i < 5; ++i) {
      Tick(100);
      Paint();
    }
    ASSERT_EQ(ShelfTypes().size(), 1u);
    ClosePanel(Shelf()->GetModel()->BlockAt(0));
    EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::kFeatureListBlock}));
    EXPECT_TRUE(TickUntil([] { return RegionReplay::Instance().IsReplayStopped(); }));
    Paint();
  }
}

TEST_F(ProgramWindowTest, ChartToolsOfTheToolbarActOnTheMainChart) {
  // "刷新" asks for the server data at once, but for a kind whose read is still out: the reads the
  // start-up sent are let come back first (on a loaded machine they may not have), and no periodic
  // read is counted as the click's.
  ASSERT_TRUE(HoldServerPoll({kFeaturesRequest, kShipGroupsRequest}));
  const size_t areasAsked = services.Requests("/features/get").size();
  const size_t groupsAsked = services.Requests(Vantir::Test::ServicesFixture::kGroupsPath).size();
  ClickEntry("刷新");
  EXPECT_TRUE(TickUntil([&] {
    return services.Requests("/features/get").size() > areasAsked &&
           services.Requests(Vantir::Test::ServicesFixture::kGroupsPath).size() > groupsAsked;
  }));

  // "标准" steps the display category of the chart and shows the next one.
  const int32_t category = GetDisplayCategory();
  ClickEntry("标准");
  EXPECT_NE(GetDisplayCategory(), category);
  EXPECT_GE(EntryIndex("全部"), 0);

  // "量尺": each click on the chart fixes a point (the last one follows the pointer), also over a
  // ship; a double click ends the ruler.
  const PointF ship = PutShip(413000004, kShipLon + 0.02, kShipLat);
  ClickEntry("量尺");
  ASSERT_TRUE(IsRulerMode());
  EXPECT_EQ(GetRulerPath().Count(), 0u);
  Click(300, 500);
  const size_t afterFirst = GetRulerPath().Count();
  Click(ship.x, ship.y);
  EXPECT_EQ(GetRulerPath().Count(), afterFirst + 1);
  EXPECT_GT(GetRulerPath().TotalMetres(), 0);
  EXPECT_EQ(Root().FindView(kShipInfoFormId), nullptr);
  Paint();
  Picture("program_ruler");
  DoubleClick(600, 500);
  EXPECT_FALSE(IsRulerMode());
  EXPECT_EQ(GetRulerPath().Count(), 0u);
  // Without the ruler, the ship is picked again.
  Click(ship.x, ship.y);
  EXPECT_NE(Root().FindView(kShipInfoFormId), nullptr);
}

TEST_F(ProgramWindowTest, ModelessChoiceOutlivesTheSettingsPanelThatOpenedIt) {
  ClickEntry("设置");
  auto* settings = dynamic_cast<UI::Settings*>(ShelfBlock(UI::kSettingsBlock));
  ASSERT_NE(settings, nullptr);
  Paint();
  uiBlock* row = static_cast<uiShelf*>(settings->PageRoot->ChildAt(0))->GetModel()->BlockAt(9);  // "在线地图"
  const RectF f = row->Pack().Root()->Frame();
  Click(row->Pack().offset.x + f.left + 20, row->Pack().offset.y + f.bottom - 10);
  auto* choice = FormOf<UI::SelectionForm>(UI::SelectionForm::kViewId);
  ASSERT_NE(choice, nullptr);

  // The toolbar replaces the settings panel while the choice stays open over the chart.
  ClickEntry("船舶过滤");
  for (int i = 0; i < 3; ++i) Tick();
  ASSERT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::kShipFilterBlock}));
  ASSERT_EQ(FormOf<UI::SelectionForm>(UI::SelectionForm::kViewId), choice);
  // A click on "关闭" applies and stores the choice; "确定" closes the form.
  auto* list = dynamic_cast<uiList*>(choice->Pack().FindView(UI::SelectionForm::kListId));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->VisiblePacks().size(), 3u);
  uiPack* off = list->VisiblePacks()[2];
  const RectF r = off->FindView(0)->Frame();
  Click(RectF{r.left + off->offset.x, r.top + off->offset.y, r.right + off->offset.x, r.bottom + off->offset.y});
  ClickView(choice, UI::SelectionForm::kOkId);
  Tick();
  EXPECT_EQ(Root().FindView(UI::SelectionForm::kViewId), nullptr);
  bool found = false;
  EXPECT_EQ(GetConfigDb().GetConfigInt("OnlineMap", &found), 2);
  EXPECT_TRUE(found);
  Paint();
}

TEST_F(ProgramWindowTest, SettingsRowsOpenTheirFormsInTheMainWindow) {
  ClickEntry("设置");
  auto* settings = dynamic_cast<UI::Settings*>(ShelfBlock(UI::kSettingsBlock));
  ASSERT_NE(settings, nullptr);
  Paint();
  auto page = [&] { return static_cast<uiShelf*>(settings->PageRoot->ChildAt(0)); };
  auto clickRow = [&](int32_t index) {
    uiBlock* row = page()->GetModel()->BlockAt(index);
    ASSERT_NE(row, nullptr);
    const RectF f = row->Pack().Root()->Frame();
    Click(row->Pack().offset.x + f.left + 20, row->Pack().offset.y + f.bottom - 10);
    Paint();
  };
  struct Case {
    const char* row;
    int32_t index;
    int32_t formId;
    int32_t closeId;  // the view that closes the form
  };
  const Case cases[] = {
      {"符号比例", 0, UI::InputForm::kViewId, UI::InputForm::kCancelId},
      {"文字比例", 1, UI::InputForm::kViewId, UI::InputForm::kCancelId},
      {"屏幕尺寸", 2, UI::InputForm::kViewId, UI::InputForm::kCancelId},
      {"缩放倍数", 3, UI::ScaleFactorForm::kViewId, UI::ScaleFactorForm::kCloseId},
      {"地图旋转", 4, UI::RotateForm::kViewId, UI::RotateForm::kCloseId},
      {"在线地图", 9, UI::SelectionForm::kViewId, UI::SelectionForm::kCancelId},
      {"刷新设置", 10, UI::ServerForm::kViewId, UI::ServerForm::kCancelId},
      {"关于", 11, UI::kAboutFormId, UI::kFormTitleCloseId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    clickRow(c.index);
    auto* form = FormOf<uiForm>(c.formId);
    ASSERT_NE(form, nullptr);
    for (int i = 0; i < 3; ++i) Tick(100);
    Paint();
    ClickView(form, c.closeId);
    Tick();
    EXPECT_EQ(Root().FindView(c.formId), nullptr);
    EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::kSettingsBlock}));
  }
  // "船舶设置" turns the page, and the title's back button turns it back.
  clickRow(7);
  EXPECT_EQ(page()->GetModel()->Count(), 4);
  ClickView(settings, UI::kFormTitleBackId);
  Paint();
  EXPECT_GT(page()->GetModel()->Count(), 4);
  // "版本更新" asks the maker's web host through the main window and says so until it answers.
  const char* manifest = "/download/updcorvane64.json";
  // The check made at start-up has had its answer first.
  ASSERT_TRUE(TickUntil([&] { return !services.Requests(manifest).empty() && TaskManager::Instance().IsIdle(); }));
  Tick(3000);  // its toast has gone
  services.SetFault(manifest, Vantir::Test::ServiceFault::Stall);
  clickRow(8);
  EXPECT_EQ(ShownToast(), "检测新版本,请稍候");
  ASSERT_TRUE(TickUntil([&] { return services.StalledCount(manifest) == 1; }));
  services.SetFault(manifest, Vantir::Test::ServiceFault::None);
  services.ReleaseStalls();
  EXPECT_TRUE(TickUntil([&] { return ShownToast() == "已经是最新版本"; }));
  ClosePanel(settings);
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::kFeatureListBlock}));
}

TEST_F(ProgramWindowTest, ToolbarFormsOpenOverTheWindowAndClose) {
  // "关注区域": the save-focused-area form, modeless; a click outside it closes it.
  ClickEntry("关注区域");
  ASSERT_NE(Root().FindView(UI::kRegionSaverId), nullptr);
  Paint();
  Picture("program_region_saver");
  Click(300, 600);
  Tick();
  EXPECT_EQ(Root().FindView(UI::kRegionSaverId), nullptr);

  // "删除" and "监控设置" without a selected area only say so.
  ClickEntry("监控设置");
  EXPECT_EQ(ShownToast(), "请选择一个监控区域！");
  Paint();
}

}  // namespace
}  // namespace Vantir::ProgramTest
