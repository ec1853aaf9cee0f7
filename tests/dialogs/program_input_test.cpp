// The main window driven through the host window's own event path, as the operator's mouse and
// keyboard drive it: SDL events for the pointer moving, the button going down and coming up, keys
// and typed text, each a separate event and one turn of the event loop for the lot. A click on a
// panel's or form's button stays with the button, and the drawing it starts takes its vertices
// where the following clicks on the chart were. The ship search box takes what is typed as soon as
// its panel opens, and every press of a rotation key turns the chart by one degree, whatever field
// held the keys before and however long the key is held. A screen size that would put the way back
// to its own row out of reach is refused with the end it passed, and at either end, and at a size
// only the display zoom makes workable, every control on that way stays within reach. A plot
// added and never placed moves the chart nowhere when its row is clicked, and the information
// form of a ship clicked near the top of the chart leaves the toolbar in sight.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "dialogs/region_area.h"
#include "dialogs/region_playback.h"
#include "dialogs/region_statistics.h"
#include "dialogs/scale_factor_form.h"
#include "dialogs/stat_result_list.h"
#include "marks/add_plot_form.h"
#include "marks/mark_edit_state.h"
#include "marks/plot_list.h"
#include "marks/plot_list_model.h"
#include "marks/style_pickers.h"
#include "marks/user_mark_store.h"
#include "panels/search_edit.h"
#include "panels/ship_info_form.h"
#include "render/canvas/display_units.h"
#include "services/area_layers.h"
#include "services/region_query_state.h"
#include "tests/dialogs/program_window_fixture.h"
#include "tests/ui/sdl_events.h"
#include "ui/forms/input_form.h"
#include "ui/host/edit_view.h"
#include "ui/widgets/switch_group.h"
#include "ui/widgets/time_picker.h"

namespace Vantir::ProgramTest {
namespace {

class ProgramInputTest : public ProgramWindowTest {
 protected:
  void TearDown() override {
    SDL_SetModState(KMOD_NONE);
    MarkEditState::Instance().Reset();
    UI::RegionDrawing() = false;
    UI::CustomAreaMode() = false;
    OP::SetRegionQuery(OP::RegionQuery{});
    SelectedAreaIndex() = -1;
    ProgramWindowTest::TearDown();
  }

  CVantirWnd& Host() { return dialog->HostWindow(); }
  static int Pixel(float v) { return int(std::lround(v)); }
  void PushMotion(const PointF& p) { UiTest::PushMotion(Host(), Pixel(p.x), Pixel(p.y)); }
  void PushButton(bool down, const PointF& p) { UiTest::PushButton(Host(), down, Pixel(p.x), Pixel(p.y)); }
  void PushText(const char* utf8) { UiTest::PushText(Host(), SDL_TEXTINPUT, utf8); }
  // A key going down with Ctrl held; `repeat`: the platform repeating a held key.
  void PushCtrlKey(SDL_Keycode sym, bool repeat = false) { UiTest::PushKey(Host(), sym, KMOD_LCTRL, repeat); }
  // Handles everything pushed so far, as one turn of the event loop does (with its paint).
  void Deliver() { UiTest::DeliverPushed(Host()); }
  // The pointer moves to the place, the button goes down and comes up; then the double-click wait.
  void HostClick(const PointF& p) {
    PushMotion(p);
    PushButton(true, p);
    PushButton(false, p);
    Deliver();
    Tick(600);
  }
  void HostClick(const RectF& r) { HostClick(PointF{(r.left + r.right) / 2, (r.top + r.bottom) / 2}); }
  void HostDoubleClick(const PointF& p) {
    PushMotion(p);
    for (int i = 0; i < 2; ++i) {
      PushButton(true, p);
      PushButton(false, p);
    }
    Deliver();
    Tick(600);
  }
  // The middle of a toolbar entry, scrolled into sight.
  PointF EntryPoint(const std::string& caption) {
    const int32_t index = EntryIndex(caption);
    UI::ToolbarShelf* bar = Toolbar();
    if (index < 0 || !bar) return PointF{-1, -1};
    bar->SetScrollOffset(std::min(bar->ItemOffset(index), bar->MaxOffset()), true);
    Tick(1000);
    const RectF r = EntryRect(caption);
    return PointF{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void HostClickEntry(const std::string& caption) { HostClick(EntryPoint(caption)); }
  static int32_t StoredRotation() { return GetConfigDb().GetConfigInt(ConfigKey::kMapRotate); }
  void HostClickRow(uiList* list, size_t index) {
    ASSERT_GT(list->VisiblePacks().size(), index);
    uiPack* row = list->VisiblePacks()[index];
    const RectF r = row->Root()->Frame();
    HostClick(RectF{r.left + row->offset.x, r.top + row->offset.y, r.right + row->offset.x, r.bottom + row->offset.y});
  }

  // ---- the way back to the screen-size row, as a hand takes it ----
  // Checks that `r` (window coordinates) is within reach, wholly on the screen and at least
  // kClickablePx screen pixels high, then clicks it through the host: the pointer to its middle,
  // the press, a drift of a pixel with the button held, the release there.
  void ReachAndClick(const RectF& r, const std::string& what) {
    const float zoom = Host().GetZoom();
    ExpectWithinReach(r, zoom, what);
    const PointF at{(r.left + r.right) / 2 * zoom, (r.top + r.bottom) / 2 * zoom};
    const PointF drifted{at.x + 1, at.y};
    PushMotion(at);
    PushButton(true, at);
    PushMotion(drifted);
    PushButton(false, drifted);
    Deliver();
    Tick(600);
  }
  // "设置" on the toolbar unless the panel is open, then the row `index` of its main page.
  void OpenSettingsRow(int32_t index, const std::string& what) {
    if (!SettingsPanel()) {
      ReachAndClick(EntryRect("设置"), "the toolbar's 设置");
      for (int i = 0; i < 3; ++i) Tick();
      ASSERT_NE(SettingsPanel(), nullptr);
      Paint();  // places the rows
    }
    ReachAndClick(SettingsRowRect(index), what);
  }
  // The input dialog open: its field clicked, everything in it selected with Ctrl+A, `text` typed
  // and "确定" clicked. True when the dialog closed (the entry was taken).
  bool TypeIntoInputDialog(const std::string& text) {
    auto* form = FormOf<UI::InputForm>(UI::InputForm::kViewId);
    EXPECT_NE(form, nullptr);
    if (!form) return false;
    ReachAndClick(WindowRect(form, UI::InputForm::kEditId), "the size field");
    PushCtrlKey(SDLK_a);
    PushText(text.c_str());
    Deliver();
    ReachAndClick(WindowRect(form, UI::InputForm::kOkId), "确定");
    return FormOf<UI::InputForm>(UI::InputForm::kViewId) == nullptr;
  }
  // The way back from the main window: "设置", "屏幕尺寸", the size typed, "确定".
  bool EnterScreenSize(const std::string& text) {
    OpenSettingsRow(kScreenSizeRow, "the row 屏幕尺寸");
    return TypeIntoInputDialog(text);
  }
  static float StoredScreenSize() {
    bool found = false;
    const float size = GetConfigDb().GetConfigFloat(ConfigKey::kScreenSize, &found);
    return found ? size : 0;
  }
  static constexpr int32_t kScreenSizeRow = 2;
  static constexpr int32_t kZoomRow = 3;

  // The screen pixel of a point in world metres.
  static PointF Screen(const PointD& metres) {
    double sx = 0, sy = 0;
    MainChart().SyncViewport().MapToScreenD(metres.x, metres.y, &sx, &sy);
    return PointF{float(sx), float(sy)};
  }
  static std::vector<PointF> ScreenOfStored(int32_t markId) {
    std::vector<PointF> out;
    if (const UserMark* mark = UserMarkStore::Instance().FindById(markId)) {
      for (const PointI& v : mark->vertices) out.push_back(Screen(PointD{v.x / 100.0, v.y / 100.0}));
    }
    return out;
  }
  static std::vector<PointF> ScreenOfDegrees(const std::vector<PointD>& degrees) {
    std::vector<PointF> out;
    for (const PointD& d : degrees) out.push_back(ScreenPoint(d.x, d.y));
    return out;
  }
  // Each place within a pixel of the pixel clicked for it.
  static void ExpectPlaces(const std::vector<PointF>& got, const std::vector<PointF>& clicked) {
    ASSERT_EQ(got.size(), clicked.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, float(Pixel(clicked[i].x)), 1.0f) << "vertex " << i;
      EXPECT_NEAR(got[i].y, float(Pixel(clicked[i].y)), 1.0f) << "vertex " << i;
    }
  }
};

// Places on the open chart, clear of the toolbar, the side shelf and the status bar.
const std::vector<PointF> kChartPlaces{{400, 420}, {640, 450}, {560, 700}, {380, 640}};

TEST_F(ProgramInputTest, MarkStartedWithOkTakesItsVerticesWhereTheClicksOnTheChartAre) {
  struct Case {
    const char* name;
    int32_t geometry;  // the option of 点 线 面 圆
    size_t styleRow;
    size_t clicks;  // then, for a line or an area, a double click on the next place ends it
  };
  for (const Case& c : {Case{"point", 0, 0, 1}, Case{"line", 1, 2, 2}, Case{"area", 2, 2, 3}}) {
    SCOPED_TRACE(c.name);
    MarkEditState::Instance().Reset();
    auto* form = new UI::AddObjectForm;
    ASSERT_NE(Root().PushForm(form, Color{0, 0, 0, 80}, false), nullptr);
    Tick();
    const RectF options = WindowRect(form, UI::AddObjectForm::kGeometryId);
    const float slice = options.Width() / 4;
    HostClick(PointF{options.left + slice * (float(c.geometry) + 0.5f), (options.top + options.bottom) / 2});
    Root().Layout();
    HostClickRow(form->PageList(c.geometry), c.styleRow);
    ASSERT_NE(form->ChosenStyle(), nullptr);
    const RectF ok = WindowRect(form, UI::AddObjectForm::kOkId);
    HostClick(ok);
    ASSERT_EQ(FormOf<UI::AddObjectForm>(UI::AddObjectForm::kViewId), nullptr) << "确定 closes the form";
    const MarkEditState& state = MarkEditState::Instance();
    ASSERT_TRUE(state.editing);
    EXPECT_TRUE(state.vertices.empty()) << "the click on 确定 is no vertex";
    const int32_t id = state.editedMarkId;

    std::vector<PointF> clicked(kChartPlaces.begin(), kChartPlaces.begin() + long(c.clicks));
    for (const PointF& p : clicked) HostClick(p);
    if (c.geometry != 0) {
      clicked.push_back(kChartPlaces[c.clicks]);
      HostDoubleClick(clicked.back());
    }
    ExpectPlaces(ScreenOfStored(id), clicked);
  }
}

TEST_F(ProgramInputTest, ReplayRegionDrawnAfterItsButtonHasTheClickedCornersOnly) {
  HostClickEntry("区域回放");
  uiBlock* panel = ShelfBlock(UI::kRegionPlaybackBlock);
  ASSERT_NE(panel, nullptr);
  auto* area = dynamic_cast<UI::SwitchGroup*>(panel->Pack().FindView(UI::kRpAreaSwitchId));
  ASSERT_TRUE(area && area->Switch);
  const PointF o = panel->Pack().offset;
  const RectF s = area->Switch->Frame();
  HostClick(RectF{s.left + o.x, s.top + o.y, s.right + o.x, s.bottom + o.y});
  ASSERT_TRUE(UI::CustomAreaMode());

  HostClick(WindowRect(panel, UI::kRpDrawRegionId));
  ASSERT_TRUE(UI::RegionDrawing());
  EXPECT_TRUE(MarkEditState::Instance().vertices.empty()) << "the button's click is no corner";
  for (size_t i = 0; i < 3; ++i) HostClick(kChartPlaces[i]);
  HostDoubleClick(kChartPlaces[3]);
  EXPECT_FALSE(UI::RegionDrawing());
  ExpectPlaces(ScreenOfDegrees(OP::GetRegionQuery().polygon), kChartPlaces);
}

TEST_F(ProgramInputTest, TimePickersOkOverTheResultListSelectsAndLightsNoRow) {
  HostClickEntry("区域统计");
  auto* panel = dynamic_cast<UI::BkRegionSta*>(ShelfBlock(UI::kRegionStatisticsBlock));
  ASSERT_NE(panel, nullptr);
  // A result of forty ships fills the list under the place where the picker opens.
  SStatResult page;
  for (int i = 0; i < 40; ++i) page.items.push_back(StatItem{std::to_string(100000001 + i), 1.8e9 + i * 60.0, 0});
  UI::uiFocusList* list = panel->ResultList();
  UI::SetStatPages(list, {page});
  list->Reload();
  Tick();
  auto selectedRows = [list] {
    int n = 0;
    for (int32_t row = 0; row < list->Model().Count(); ++row) n += list->Model().IsSelected(row) ? 1 : 0;
    return n;
  };
  ASSERT_GT(list->Model().Count(), 20);

  HostClick(WindowRect(panel, UI::kStaStartTimeId));
  ASSERT_NE(panel->Pack().FindView(UI::kStaTimePickerId), nullptr);
  const RectF ok = WindowRect(panel, uiTimePicker::kOkId);
  HostClick(ok);
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(panel->Pack().FindView(UI::kStaTimePickerId), nullptr);
  EXPECT_EQ(selectedRows(), 0);
  // The list is back under the resting pointer: no row looks hot or pressed until the pointer moves.
  Paint();
  auto litRows = [list] {
    int n = 0;
    for (uiPack* row : list->VisiblePacks()) n += row->Root()->GetPointerState() != 0 ? 1 : 0;
    return n;
  };
  EXPECT_EQ(litRows(), 0);
  PushMotion(PointF{ok.left + 5, ok.top + 5});
  Deliver();
  EXPECT_EQ(litRows(), 1) << "moving onto a row lights it";
  {
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    EXPECT_EQ(ShipStore::Instance().Focused(), int32_t(kNoMmsi)) << "no ship picked by the click";
  }
}

TEST_F(ProgramInputTest, ScreenSizePuttingTheWayBackOutOfReachIsRefusedAndAtItsEndsTheWayStaysInReach) {
  struct Case {
    const char* name;
    const char* typed;
    const char* told;  // the start of the refusal; the end passed and "英寸" follow
    const char* picture;
  };
  const Case cases[] = {
      {"controls shrunk past a pointer", "2000", "屏幕尺寸不能大于", "program_screen_size_largest"},
      {"frame grown past the screen", "2", "屏幕尺寸不能小于", "program_screen_size_smallest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float pixelMm = Root().GetUnitScale();
    const float stored = StoredScreenSize();
    ASSERT_FALSE(EnterScreenSize(c.typed)) << "the size was taken";
    const std::string told = ShownToast();
    const std::string unit = "英寸";
    const size_t start = std::string(c.told).size();
    ASSERT_EQ(told.rfind(c.told, 0), 0u) << told;
    ASSERT_GT(told.size(), start + unit.size());
    ASSERT_EQ(told.substr(told.size() - unit.size()), unit) << told;
    EXPECT_FLOAT_EQ(StoredScreenSize(), stored);
    EXPECT_FLOAT_EQ(Root().GetUnitScale(), pixelMm);
    EXPECT_FLOAT_EQ(GetAppConfig().mmPerPixel, pixelMm);

    // The end named is taken where the dialog still stands, and at that size the whole way back
    // (toolbar entry, row, field, buttons, after the panel is closed) is within reach.
    const std::string end = told.substr(start, told.size() - start - unit.size());
    ASSERT_TRUE(TypeIntoInputDialog(end)) << end << " was refused";
    EXPECT_FLOAT_EQ(StoredScreenSize(), std::stof(end));
    EXPECT_NE(Root().GetUnitScale(), pixelMm);
    Tick(3000);  // the toast has gone
    Paint();
    Picture(c.picture);
    ReachAndClick(WindowRect(SettingsPanel(), UI::kFormTitleCloseId), "the panel's close button");
    for (int i = 0; i < 3; ++i) Tick();
    ASSERT_EQ(SettingsPanel(), nullptr);
    ASSERT_TRUE(EnterScreenSize("24"));
    EXPECT_FLOAT_EQ(StoredScreenSize(), 24);
  }
}

TEST_F(ProgramInputTest, ScreenSizeTooLargeAtTheDefaultZoomIsTakenOnceTheZoomEnlargesTheInterface) {
  // On this 1920 x 1080 screen, 100 inches would leave the dialog's buttons 5 pixels high.
  ASSERT_FALSE(EnterScreenSize("100"));
  ASSERT_EQ(ShownToast().rfind("屏幕尺寸不能大于", 0), 0u) << ShownToast();
  ReachAndClick(WindowRect(FormOf<UI::InputForm>(UI::InputForm::kViewId), UI::InputForm::kCancelId), "取消");
  // "缩放倍数", "我是大屏幕", "关闭": the interface is 2.5 times as large.
  OpenSettingsRow(kZoomRow, "the row 缩放倍数");
  auto* zoom = FormOf<UI::ScaleFactorForm>(UI::ScaleFactorForm::kViewId);
  ASSERT_NE(zoom, nullptr);
  ReachAndClick(WindowRect(zoom, UI::ScaleFactorForm::kLargeScreenId), "我是大屏幕");
  ASSERT_FLOAT_EQ(Host().GetZoom(), UI::ScaleFactorForm::kLargeScreenFactor);
  ReachAndClick(WindowRect(zoom, UI::ScaleFactorForm::kCloseId), "关闭");
  ASSERT_TRUE(EnterScreenSize("100"));
  EXPECT_FLOAT_EQ(StoredScreenSize(), 100);
  // And the way back stays within reach at that size and zoom.
  ASSERT_TRUE(EnterScreenSize("24"));
}

TEST_F(ProgramInputTest, CtrlRPressed31TimesAfterASearchTurnsTheChart31DegreesAndAHeldKeyOne) {
  ASSERT_EQ(StoredRotation(), 0);
  // The search panel opens and takes the name typed at once: the click and the typing arrive
  // in one turn of the loop.
  const PointF entry = EntryPoint("船舶");
  PushMotion(entry);
  PushButton(true, entry);
  PushButton(false, entry);
  PushText("东海");
  Deliver();
  uiBlock* panel = ShelfBlock(UI::kShipSearchBlock);
  ASSERT_NE(panel, nullptr);
  auto* field = dynamic_cast<uiEditView*>(panel->Pack().FindView(UI::kSearchEditFieldId));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->Text(), "东海");
  EXPECT_TRUE(field->IsEditing());

  // One press while the box has the keys, then the panel is closed and 30 more. The keys carry
  // Ctrl in their events only: the keyboard as SDL keeps it has nothing held, as when Ctrl was let
  // go before a late key was handled.
  PushCtrlKey(SDLK_r);
  Deliver();
  EXPECT_EQ(field->Text(), "东海");
  HostClick(WindowRect(panel, UI::kFormTitleCloseId));
  for (int i = 0; i < 3; ++i) Tick();
  ASSERT_EQ(ShelfBlock(UI::kShipSearchBlock), nullptr);
  for (int i = 0; i < 30; ++i) PushCtrlKey(SDLK_r);
  Deliver();
  EXPECT_EQ(StoredRotation(), 36000 - 3100);
  EXPECT_EQ(MainChart().SyncViewport().GetRotation(), 36000 - 3100);

  // Ctrl+L held down: the press and the platform's repeats are one degree.
  PushCtrlKey(SDLK_l);
  for (int i = 0; i < 10; ++i) PushCtrlKey(SDLK_l, true);
  Deliver();
  EXPECT_EQ(StoredRotation(), 36000 - 3000);
}

// 标绘, 添加, a style, 确定, then Esc before the first click on the chart: the plot is kept without
// a place. Its row leaves the chart where it is, and selected together with a placed plot it adds
// nothing to where the chart goes: centred on the placed plot at the same scale, not a view of the
// whole world round the point where the equator meets the prime meridian.
TEST_F(ProgramInputTest, PlotWithoutAPlaceMovesTheChartNowhere) {
  HostClickEntry("标绘");
  for (int i = 0; i < 3; ++i) Tick();
  auto* panel = dynamic_cast<UI::BkObjectList*>(ShelfBlock(UI::BkObjectList::kTypeId));
  ASSERT_NE(panel, nullptr);
  Paint();  // lays the panel out
  HostClick(WindowRect(panel, UI::BkObjectList::kAddId));
  auto* form = FormOf<UI::AddObjectForm>(UI::AddObjectForm::kViewId);
  ASSERT_NE(form, nullptr);
  Root().Layout();
  HostClickRow(form->PageList(UI::AddObjectForm::kPointPage), 0);
  ASSERT_NE(form->ChosenStyle(), nullptr);
  HostClick(WindowRect(form, UI::AddObjectForm::kOkId));
  ASSERT_EQ(FormOf<UI::AddObjectForm>(UI::AddObjectForm::kViewId), nullptr) << "确定 closes the form";
  const int32_t unplaced = MarkEditState::Instance().editedMarkId;
  UiTest::PushKey(Host(), SDLK_ESCAPE);
  Deliver();
  const UserMark* kept = UserMarkStore::Instance().FindById(unplaced);
  ASSERT_NE(kept, nullptr);
  ASSERT_TRUE(kept->vertices.empty());

  // A placed point plot after it in the list, away from the view.
  const int32_t placed = AddPointPlot(122.8, 31.4);
  ASSERT_GT(placed, 0);
  panel->GetList()->Rebuild();
  panel->GetList()->Reload();
  Paint();
  UI::UserMarkListModel& rows = panel->GetList()->Model();
  ASSERT_EQ(rows.Count(), 3);
  ASSERT_EQ(rows.RowAt(1)->id, unplaced);
  ASSERT_EQ(rows.RowAt(2)->id, placed);

  const Viewport before = MainChart().SyncViewport();
  HostClickRow(panel->GetList(), 1);
  EXPECT_EQ(rows.SelectedIds(), std::set<int32_t>{unplaced});
  const Viewport alone = MainChart().SyncViewport();
  EXPECT_NEAR(alone.GetCenter(false).x, before.GetCenter(false).x, 1e-6);
  EXPECT_NEAR(alone.GetCenter(false).y, before.GetCenter(false).y, 1e-6);
  EXPECT_DOUBLE_EQ(alone.scale, before.scale);

  SDL_SetModState(KMOD_LCTRL);  // the keyboard holds Ctrl for the click
  HostClickRow(panel->GetList(), 2);
  SDL_SetModState(KMOD_NONE);
  EXPECT_EQ(rows.SelectedIds(), (std::set<int32_t>{unplaced, placed}));
  const PointI at = UserMarkStore::Instance().FindById(placed)->vertices[0];
  const Viewport both = MainChart().SyncViewport();
  EXPECT_NEAR(both.GetCenter(false).x, at.x / 100.0, 0.01);
  EXPECT_NEAR(both.GetCenter(false).y, at.y / 100.0, 0.01);
  EXPECT_DOUBLE_EQ(both.scale, before.scale);
}

// A ship some 100 pixels below the toolbar, clicked on the chart: 100 mm above it there is no room,
// and the information form opens 10 mm below the ship; a long hull there has it beside the hull.
// Either way the form leaves the toolbar's entries in sight and lies inside the window.
TEST_F(ProgramInputTest, ShipInformationFormForAShipNearTheTopLeavesTheToolbarClear) {
  struct Case {
    const char* name;
    double scale;
    uint16_t length, width, left, trail, heading;  // decimetres; hundredths of a degree
  };
  const Case cases[] = {
      {"a small ship", 50000, 1000, 200, 100, 500, 9000},
      // 300 m heading north, its reported point amidships: the hull reaches 30 mm either way.
      {"a long hull", 5000, 3000, 450, 225, 1500, 0},
  };
  constexpr uint32_t kMmsi = 413000021;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double x = 0, y = 0;
    GetMercator().Forward(122.5, 31.25, &x, &y);
    MainChart().CenterOn(x, y, false);
    MainChart().SetScaleDenominatorAt(c.scale, x, y, false);
    Paint();
    const RectF toolbar = Toolbar()->Frame();
    double mx = 0, my = 0, lon = 0, lat = 0;
    MainChart().SyncViewport().ScreenToMap((toolbar.left + toolbar.right) / 2, toolbar.bottom + 100, &mx, &my);
    GetMercator().Inverse(mx, my, &lon, &lat);
    const PointF at = PutShip(kMmsi, lon, lat);
    {
      std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
      ShipRecord* ship = ShipStore::Instance().FindShip(kMmsi);
      ship->length = c.length;
      ship->width = c.width;
      ship->left = c.left;
      ship->trail = c.trail;
      ship->hdg = c.heading;
      ship->cog = c.heading;
    }
    Paint();
    HostClick(at);
    auto* form = FormOf<UI::ShipInfoForm>(kShipInfoFormId);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->ShownMmsi(), int32_t(kMmsi));
    Root().Layout();
    const RectF f = form->Frame();
    const std::string where = std::to_string(f.left) + "," + std::to_string(f.top) + " to " +
                              std::to_string(f.right) + "," + std::to_string(f.bottom);
    EXPECT_GE(f.top, toolbar.bottom) << "the form " << where << " covers the toolbar above " << toolbar.bottom;
    EXPECT_TRUE(f.left >= 0 && f.top >= 0 && f.right <= kScreenWidth && f.bottom <= kScreenHeight)
        << "the form " << where << " leaves the window";
    RectI hull;
    ASSERT_TRUE(
        ShipStore::Instance().FocusedScreenBox(MainChart().SyncViewport(), GetPixelSizeMm(), GetMercator(), &hull));
    EXPECT_TRUE(f.right <= hull.left || f.left >= hull.right || f.bottom <= hull.top || f.top >= hull.bottom)
        << "the form " << where << " covers the ship";
    Paint();
    Picture(std::string("program_ship_info_near_top_") + (c.length > 2000 ? "hull" : "small"));
    HostClick(WindowRect(form, UI::kFormTitleCloseId));
    ASSERT_EQ(FormOf<UI::ShipInfoForm>(kShipInfoFormId), nullptr);
  }
}

}  // namespace
}  // namespace Vantir::ProgramTest
