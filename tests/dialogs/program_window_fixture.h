// The program's own main window in this process: every part registered as the program registers
// it, the engine started on a fresh base folder with its peers (the services fixture) on loopback,
// and the main dialog opened on a virtual X server with a clock the test advances. The test drives
// the root window with mouse events in window pixels, ticks it, paints it onto an image and looks
// at the side shelf, the toolbar and the forms.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ais/ship_store.h"
#include "app/app_config.h"
#include "app/engine_lifecycle.h"
#include "app/engine_tick.h"
#include "app/main_dialog.h"
#include "app/map_layers.h"
#include "app/map_view.h"
#include "app/quit_request.h"
#include "app/root_handlers.h"
#include "app/root_parts.h"
#include "dialogs/program_parts.h"
#include "dialogs/screen_size_bounds.h"
#include "dialogs/settings_page.h"
#include "dialogs/toolbar_item.h"
#include "dialogs/toolbar_services.h"
#include "dialogs/toolbar_shelf.h"
#include "foundation/app_folder.h"
#include "marks/user_mark_store.h"
#include "foundation/clock.h"
#include "foundation/sqlite_base.h"
#include "foundation/task_manager.h"
#include "net/remote_settings.h"
#include "panels/feature_list.h"
#include "panels/group_list.h"
#include "panels/ship_info_form.h"
#include "render/frame/chart.h"
#include "services/json_features.h"
#include "services/monitored_area.h"
#include "services/polled_tables.h"
#include "services/rule_tables.h"
#include "services/server_poll.h"
#include "tests/support/base_folder_test.h"
#include "tools/fixtures/cell_writer.h"
#include "tools/fixtures/le_bytes.h"
#include "tests/support/services_fixture.h"
#include "tests/support/xvfb_display.h"
#include "tests/ui/picture_writer.h"
#include "tests/ui/ui_fixture.h"
#include "ui/widgets/form_text_view.h"
#include "ui/forms/settings_rows.h"
#include "ui/widgets/form_title.h"
#include "ui/core/ui_form.h"
#include "ui/lists/ui_info_block.h"
#include "ui/lists/ui_list.h"
#include "ui/lists/ui_shelf.h"
#include "ui/core/ui_toast.h"

namespace Vantir::ProgramTest {

inline constexpr int kScreenWidth = 1920;
inline constexpr int kScreenHeight = 1080;

// One monitored area ("锚地" in the group "东港", id 11), as the rule engine lists it.
inline std::string OneAreaDocument() {
  return R"({"type":"FeatureCollection","all":true,"version":3,"features":[{"type":"Feature","properties":)"
         R"({"VANTIR_ID":11,"VANTIR_NAM":"锚地","VANTIR_GUP":"东港","VANTIR_LAST":"2026-12-01 08:00:00"},)"
         R"("geometry":{"type":"Polygon","coordinates":[[[122.5,31.2],[122.6,31.2],[122.6,31.3],[122.5,31.3],)"
         R"([122.5,31.2]]]}}]})";
}

class ProgramWindowTest : public AppTest::BaseFolderTest {
 protected:
  void SetUp() override {
    PrepareStart();
    if (HasFatalFailure()) return;
    std::string error;
    ASSERT_TRUE(InitEngine(kApplicationName));
    services.PointEndpoints();
    GetAppConfig().Load();
    dialog = std::make_unique<CCorvaneDlg>(clock.Clock());
    ASSERT_TRUE(dialog->Create(&error)) << error;
    ASSERT_EQ(GetMainDialog(), dialog.get());
    Paint();
    Tick();
  }

  // What the program finds when it starts, up to the start of the engine: the base folder with its
  // configuration store and data folder, the services on loopback, the X server, every part
  // registered, and the application configuration at its defaults as in a new process.
  void PrepareStart() {
    BaseFolderTest::SetUp();
    ASSERT_TRUE(services.Start());
    // The accepted user agreement (no form over the window at start) unless the test is about it,
    // and the maker's web host on the services fixture (the endpoint document and the update
    // manifest are asked for there).
    PresetConfig({{"Agreement", agreementAccepted ? "1" : "0"},
                  {kMakerWebHostKey, "127.0.0.1"},
                  {kMakerWebPortKey, std::to_string(services.plainPort())},
                  {"ChartScale", "50000"},
                  {"ChartCenterX", "122.5"},
                  {"ChartCenterY", "31.25"}});
    BeforeStart();
    if (HasFatalFailure()) return;
    const std::string data = AppFolder() + "data/";
    std::filesystem::create_directories(data);
    PrepareDataFolder(data);
    std::string error;
    ASSERT_TRUE(xvfb_.Start(&error, kScreenWidth, kScreenHeight)) << error;

    ClearRegistries();
    RegisterProgramParts();
    GetAppConfig() = AppConfig{};
  }

  void TearDown() override {
    // Replies still handled while the engine stops read the poll's clock: one the test held the
    // poll at may read the test's own variables, gone by now.
    ServerDataPoll::Instance().SetClock({});
    services.ReleaseStalls();
    dialog.reset();
    ShipStore::Instance().Clear();
    {
      std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
      ShipStore::Instance().SetFocused(int32_t(kNoMmsi));
    }
    OP::JsonFeatures::Instance().Clear();
    BaseFolderTest::TearDown();
    ForgetServerData();
    ClearRegistries();
    services.Stop();
    xvfb_.Stop();
  }

  // The server data and its poll as a new process has them, once the engine has stopped (no task
  // is left to answer): the next test's start-up then sends every read at its first tick and shows
  // only what its own services answer, not rules, matches or areas an earlier test was sent; the
  // poll runs on the real clock again however the test that held it ended, and an edit dropped
  // unanswered with the window no longer counts as on its way (which would hold back the reads).
  static void ForgetServerData() {
    ServerDataPoll::Instance() = ServerDataPoll{};
    RulesById().clear();
    RuleMatches().clear();
    ShipGroupList().clear();
    SetTidalCurrents(nullptr);
    AreaRuleIndex().clear();
    AreaTables::Instance().Clear();
    AreaTables::Instance().version = 0;
    RebuildRuleColours();
    RebuildGroupColours();
  }

  // Runs after the configuration store has its keys and before the engine starts: a derived
  // fixture adds keys, data files or peers that the start-up must find.
  virtual void BeforeStart() {}

  // Fills the data folder before the engine starts. By default it holds an empty chart catalogue:
  // an installation without charts, whose chart shows sea only and says nothing about it.
  virtual void PrepareDataFolder(const std::string& folder) {
    ASSERT_TRUE(TestSupport::WriteFileBytes(folder + "cells.cat", TestSupport::CellCatalogBytes({})));
  }

  // The registries the program parts fill, emptied so that each test registers them afresh.
  static void ClearRegistries() {
    ClearEngineExtensions();
    ClearMapLayers();
    UI::SetToolbarServices({});
    GetRootHandlerHooks() = RootHandlerHooks{};
  }

  // The main window's root: the fixture's, or the one the application object opened.
  static uiWindow& Root() { return GetMainDialog()->Root(); }

  void Tick(int64_t advanceMs = 10) {
    clock.Advance(advanceMs);
    Root().Tick();
  }
  // Ticks (each running the finished tasks' last steps) until `done` holds; false after a minute
  // without it (a guard against a hang, not a timing assumption).
  bool TickUntil(const std::function<bool()>& done) { return TickUntilWith(nullptr, done); }
  // Waits until none of the server reads of `kinds` (ServiceTask request codes) the start-up sent
  // is still out, then stops the server poll's clock, so that no periodic read replaces what the
  // test writes or answers; false when they never come back. The poll has its clock back after the
  // test.
  bool HoldServerPoll(std::initializer_list<int32_t> kinds) {
    const bool back = TickUntil([kinds] {
      for (int32_t kind : kinds)
        if (TaskManager::Instance().HasPending(kind, false, 0)) return false;
      return true;
    });
    const int64_t pollNow = NowSeconds();
    ServerDataPoll::Instance().SetClock([pollNow] { return pollNow; });
    return back;
  }
  // The same with `step` run before each tick (the host window's own events, for instance), and
  // the window's clock moved by `advanceMs` at each tick (0 holds it: what runs on that clock, a
  // toast's time for one, waits while the program's threads go on).
  bool TickUntilWith(const std::function<void()>& step, const std::function<bool()>& done, int64_t advanceMs = 10) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      if (step) step();
      Tick(advanceMs);
      if (done()) return true;
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::yield();
    }
  }
  // The window painted as the host window paints it, into an image the test can probe.
  void Paint() {
    canvas_ = std::make_unique<UiTest::CanvasImage>(kScreenWidth, kScreenHeight);
    Root().Paint(&canvas_->canvas);
  }
  Color PixelAt(int x, int y) { return canvas_->At(x, y); }
  // Writes the window into pictures/<name>.png under the build folder.
  void Picture(const std::string& name) {
    std::filesystem::create_directories("pictures");
    EXPECT_TRUE(UiTest::WriteWindowPng(Root(), kScreenWidth, kScreenHeight, Color{40, 70, 110, 255},
                                       "pictures/" + name + ".png"));
  }

  // A press and release at one point, then the end of the double-click wait.
  void Click(float x, float y) {
    Root().OnMove(x, y);
    Root().OnDown(x, y);
    Root().OnUp(x, y);
    Tick(600);
  }
  void DoubleClick(float x, float y) {
    Root().OnMove(x, y);
    for (int i = 0; i < 2; ++i) {
      Root().OnDown(x, y);
      Root().OnUp(x, y);
      Tick(50);
    }
    Tick(600);
  }
  void Click(const RectF& r) { Click((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

  // The window rectangle of the view `id` in the pack of a block or form.
  template <typename Owner>
  static RectF WindowRect(Owner* owner, int32_t id) {
    uiView* v = owner ? owner->Pack().FindView(id) : nullptr;
    EXPECT_NE(v, nullptr) << "no view " << id;
    if (!v) return RectF{};
    const PointF o = owner->Pack().offset;
    const RectF f = v->Frame();
    return RectF{f.left + o.x, f.top + o.y, f.right + o.x, f.bottom + o.y};
  }
  template <typename Owner>
  void ClickView(Owner* owner, int32_t id) {
    Click(WindowRect(owner, id));
  }
  // The close button of a panel's or form's title bar.
  template <typename Owner>
  void ClickClose(Owner* owner) {
    ClickView(owner, UI::kFormTitleCloseId);
  }

  // A side panel's close button, and the ticks in which the shelf takes the panel off.
  void ClosePanel(uiBlock* panel) {
    ClickClose(panel);
    for (int i = 0; i < 3; ++i) Tick();
  }

  UI::ToolbarShelf* Toolbar() { return dynamic_cast<UI::ToolbarShelf*>(Root().FindView(kMainToolbarId)); }
  uiShelf* Shelf() { return dynamic_cast<uiShelf*>(Root().FindView(kSideShelfId)); }
  std::vector<int32_t> ShelfTypes() {
    std::vector<int32_t> types;
    if (uiShelf* shelf = Shelf())
      for (uiBlock* b : shelf->GetModel()->Blocks()) types.push_back(b->TypeId());
    return types;
  }
  uiBlock* ShelfBlock(int32_t type) {
    uiShelf* shelf = Shelf();
    if (!shelf) return nullptr;
    const int32_t index = shelf->GetModel()->IndexOfType(type);
    return index < 0 ? nullptr : shelf->GetModel()->BlockAt(index);
  }

  int32_t EntryIndex(const std::string& caption) {
    UI::ToolbarShelf* bar = Toolbar();
    for (int32_t i = 0; bar && i < bar->GetModel()->Count(); ++i)
      if (UI::ToolbarItem* item = bar->ItemAt(i); item && item->Caption() == caption) return i;
    ADD_FAILURE() << "no toolbar entry " << caption;
    return -1;
  }
  // Scrolls the toolbar so that the entry shows and clicks its middle.
  void ClickEntry(const std::string& caption) {
    const int32_t index = EntryIndex(caption);
    UI::ToolbarShelf* bar = Toolbar();
    if (index < 0 || !bar) return;
    bar->SetScrollOffset(std::min(bar->ItemOffset(index), bar->MaxOffset()), true);
    Tick(1000);
    Click(EntryRect(caption));
  }
  // The window rectangle of a toolbar entry where the toolbar shows it now.
  RectF EntryRect(const std::string& caption) {
    const int32_t index = EntryIndex(caption);
    UI::ToolbarShelf* bar = Toolbar();
    if (index < 0 || !bar) return RectF{};
    const RectF f = bar->Frame();
    const float left = f.left + bar->ItemOffset(index) - bar->DisplayOffset();
    return RectF{left, f.top, left + bar->ItemAt(index)->Width(), f.bottom};
  }

  // The settings panel in the side shelf; null when the shelf does not show it.
  UI::Settings* SettingsPanel() { return dynamic_cast<UI::Settings*>(ShelfBlock(UI::kSettingsBlock)); }
  // The window rectangle of the area of row `index` of the settings panel's page (below its gap),
  // as the last paint placed it.
  RectF SettingsRowRect(int32_t index) {
    UI::Settings* settings = SettingsPanel();
    auto* page = settings ? dynamic_cast<uiShelf*>(settings->PageRoot->ChildAt(0)) : nullptr;
    auto* row = page ? dynamic_cast<UI::StRowBase*>(page->GetModel()->BlockAt(index)) : nullptr;
    EXPECT_NE(row, nullptr) << "no settings row " << index;
    if (!row) return RectF{};
    const RectF f = row->Pack().Root()->Frame();
    const PointF o = row->Pack().offset;
    return RectF{f.left + o.x, f.top + o.y + row->Gap, f.right + o.x, f.bottom + o.y};
  }
  // Whether an operator can hit the control at window rectangle `r` in a window zoomed by `zoom`:
  // wholly on the screen and at least kClickablePx screen pixels high.
  static void ExpectWithinReach(const RectF& r, float zoom, const std::string& what) {
    EXPECT_GE(r.Height() * zoom, UI::kClickablePx) << what << " is too small to hit";
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right * zoom <= kScreenWidth && r.bottom * zoom <= kScreenHeight)
        << what << " is off the screen: " << r.left << "," << r.top << " to " << r.right << "," << r.bottom;
  }

  // Clicks the row `index` among the rows a list shows.
  void ClickListRow(uiList* list, size_t index) {
    ASSERT_GT(list->VisiblePacks().size(), index);
    uiPack* row = list->VisiblePacks()[index];
    const RectF r = row->FindView(0) ? row->FindView(0)->Frame() : RectF{};
    Click(RectF{r.left + row->offset.x, r.top + row->offset.y, r.right + row->offset.x, r.bottom + row->offset.y});
  }

  // The button of a block's or form's pack that shows `text`; null when there is none.
  template <typename Owner>
  static UI::TextView* ButtonWithText(Owner* owner, const std::string& text) {
    if (!owner) return nullptr;
    for (const auto& [id, view] : owner->Pack().Registry()) {
      auto* button = dynamic_cast<UI::TextView*>(view);
      if (button && button->Text == text) return button;
    }
    return nullptr;
  }
  template <typename Owner>
  void ClickButton(Owner* owner, const std::string& text) {
    UI::TextView* button = ButtonWithText(owner, text);
    ASSERT_NE(button, nullptr) << "no button " << text;
    const PointF o = owner->Pack().offset;
    const RectF f = button->Frame();
    Click(RectF{f.left + o.x, f.top + o.y, f.right + o.x, f.bottom + o.y});
  }
  template <typename Form>
  Form* FormOf(int32_t viewId) {
    return dynamic_cast<Form*>(Root().FindView(viewId));
  }

  // The screen point of (lon, lat) in the main chart.
  static PointF ScreenPoint(double lon, double lat) {
    double x = 0, y = 0, sx = 0, sy = 0;
    GetMercator().Forward(lon, lat, &x, &y);
    MainChart().SyncViewport().MapToScreenD(x, y, &sx, &sy);
    return PointF{float(sx), float(sy)};
  }
  // A moving ship of 100 x 20 m named "东海一号" at (lon, lat); its screen point in the main chart.
  static PointF PutShip(uint32_t mmsi, double lon, double lat) {
    ShipStore& store = ShipStore::Instance();
    {
      std::lock_guard<std::mutex> lock(store.mutex);
      ShipRecord* ship = store.FindOrAddShip(mmsi);
      ship->UpdatePositionNow(false, int32_t(std::lround(lon * 1e6)), int32_t(std::lround(lat * 1e6)),
                              GetMercator(), 9000, 5144, 9000);
      ship->length = 1000;
      ship->width = 200;
      ship->left = 100;
      ship->trail = 500;
      std::snprintf(ship->name, sizeof ship->name, "%s", "东海一号");
    }
    return ScreenPoint(lon, lat);
  }
  // A point plot "灯桩" at (lon, lat) in the user-mark store; its id (-1 when it cannot be stored).
  static int32_t AddPointPlot(double lon, double lat) {
    UserMark mark;
    mark.kind = kMarkPoint;
    mark.markName = "灯桩";
    mark.markType = kMarkTypeFree;
    const std::string style = "陆标";
    const int32_t id = UserMarkStore::Instance().Add(mark, &style);
    double x = 0, y = 0;
    GetMercator().Forward(lon, lat, &x, &y);
    if (id <= 0 || !UserMarkStore::Instance().UpdateGeometry(id, {PointToCentimetres(x, y)}, 0)) return -1;
    return id;
  }
  // Puts the ship on the chart, clicks it and returns the information form that opened (null: none).
  UI::ShipInfoForm* PickShip(uint32_t mmsi, double lon, double lat) {
    const PointF at = PutShip(mmsi, lon, lat);
    Paint();
    Click(at.x, at.y);
    return FormOf<UI::ShipInfoForm>(kShipInfoFormId);
  }

  // The window rectangle of row `row` of the monitored-area list.
  static RectF AreaRowRect(UI::BkFeatureList* areaList, int32_t row) {
    UI::uiGroupList* list = areaList->List();
    const RectF f = list->Frame();
    const PointF o = list->GetPack()->offset;
    float w = 0, h = 0;
    list->Model().ItemSize(row, w, h);
    const float top = o.y + f.top + list->ItemOffset(row) - list->Offset();
    return RectF{o.x + f.left, top, o.x + f.right, top + h};
  }

  std::string ShownToast() {
    auto* toast = dynamic_cast<uiToast*>(Root().FindView(kToastId));
    return toast && toast->visibility == uiView::kShown ? toast->ShownSpec().text : std::string();
  }

  // Whether the stored user agreement is accepted when the program starts.
  bool agreementAccepted = true;
  UiTest::FakeClock clock;
  Vantir::Test::ServicesFixture services;
  std::unique_ptr<CCorvaneDlg> dialog;

 private:
  UiTest::XvfbDisplay xvfb_;
  std::unique_ptr<UiTest::CanvasImage> canvas_;
};

}  // namespace Vantir::ProgramTest
