// The main window driven through the host window's own event path, as the operator's mouse and
// keyboard drive it: SDL events for the pointer moving, the button going down and coming up, keys
// and typed text, each a separate event and one turn of the event loop for the lot. A click on a
// panel's or form's button stays with the button, and the drawing it starts takes its vertices
// where the following clicks on the chart were. The ship search box takes what is typed as soon as
// its panel opens, and every press of a rotation key turns the chart by one degree, whatever field
// held the keys before and however long the key is held.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "dialogs/region_area.h"
#include "dialogs/region_playback.h"
#include "dialogs/region_statistics.h"
#include "dialogs/stat_result_list.h"
#include "marks/add_plot_form.h"
#include "marks/mark_edit_state.h"
#include "marks/style_pickers.h"
#include "marks/user_mark_store.h"
#include "panels/search_edit.h"
#include "services/area_layers.h"
#include "services/region_query_state.h"
#include "tests/dialogs/program_window_fixture.h"
#include "tests/ui/sdl_events.h"
#include "ui/host/edit_view.h"
#include "ui/widgets/switch_group.h"
#include "ui/widgets/time_picker.h"

namespace Vantir::ProgramTest {
namespace {

class ProgramInputTest : public ProgramWindowTest {
 protected:
  void TearDown() override {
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
    const RectF f = bar->Frame();
    return PointF{f.left + bar->ItemOffset(index) - bar->DisplayOffset() + bar->ItemAt(index)->Width() / 2,
                  (f.top + f.bottom) / 2};
  }
  void HostClickEntry(const std::string& caption) { HostClick(EntryPoint(caption)); }
  static int32_t StoredRotation() { return GetConfigDb().GetConfigInt(ConfigKey::kMapRotate); }
  void HostClickRow(uiList* list, size_t index) {
    ASSERT_GT(list->VisiblePacks().size(), index);
    uiPack* row = list->VisiblePacks()[index];
    const RectF r = row->Root()->Frame();
    HostClick(RectF{r.left + row->offset.x, r.top + row->offset.y, r.right + row->offset.x, r.bottom + row->offset.y});
  }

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

}  // namespace
}  // namespace Vantir::ProgramTest
