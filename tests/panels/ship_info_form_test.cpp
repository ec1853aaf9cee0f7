// The ship information form: the readout texts of its rows, the columns and title following the
// focused ship at every repaint, follow and unfollow with the followed-ships panel and the stored
// "ShipFocus", the locate button, the history button's playback panel in the side shelf, and the
// opener that shows one form or moves the open one.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "ais/own_ship.h"
#include "ais/target_clock.h"
#include "panels/followed_ships.h"
#include "panels/followed_ships_store.h"
#include "panels/ship_info_form.h"
#include "panels/ship_info_rows.h"
#include "panels/ship_list.h"
#include "panels/ship_playback.h"
#include "render/frame/chart.h"
#include "tests/panels/ship_panels_fixture.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"

namespace Vantir::PanelTest {
namespace {

using UI::ShipInfoForm;

constexpr int32_t kAlpha = 412000001;
constexpr int32_t kBravo = 412000002;

TEST(ShipInfoTextTest, RowTextsOfTheStaticAndMotionValues) {
  struct Motion {
    int32_t index;
    int32_t value;
    const char* text;
  };
  const Motion motion[] = {
      {UI::kValueHeading, 35900, "359.0°"},    {UI::kValueHeading, 35901, "-.-"},
      {UI::kValueHeading, 51100, "-.-"},       {UI::kValueHeading, 500, "005.0°"},
      {UI::kValueHeading, 0, "000.0°"},        {UI::kValueSpeed, 5144, "10.0节"},
      {UI::kValueSpeed, 0, "0.0节"},           {UI::kValueCourse, 9050, "90.5°"},
      {UI::kValueCourse, 36000, "360.0°"},     {UI::kValueLatitude, 31250000, "031°15.000N"},
      {UI::kValueLatitude, INT_MAX, "--.--"},  {UI::kValueLongitude, 122500000, "122°30.000E"},
      {UI::kValueAge, 12, "12s"},              {UI::kValueAge, -1, "-1s"},
      {UI::kValueNavStatus, 0, "用主机航行"},  {UI::kValueNavStatus, 15, "未知"},
      {6, 100, ""},
  };
  for (const Motion& m : motion) EXPECT_EQ(UI::MotionValueText(m.index, m.value), m.text) << m.index << " " << m.value;

  struct Static {
    const char* line;
    const char* unit;
    const char* text;
  };
  const Static lines[] = {
      {"123.4", "米", "123.4 米"}, {"123", "米", "123 米"}, {"", "", "--- "}, {"412000001", "", "412000001 "},
      {"", "米", "--- 米"},
  };
  for (const Static& s : lines) EXPECT_EQ(UI::StaticValueText(s.line, s.unit), s.text) << s.line;
}

class ShipInfoFormTest : public ShelfPanelTest {
 protected:
  ShipInfoFormTest() { MainChart().SetSize(800, 600); }
  ~ShipInfoFormTest() override {
    UI::SetShipPlaybackPanelMaker(nullptr);
    TargetReplayClock().running.store(false);
  }

  ShipInfoForm* Open(float left = 20, float top = 20) {
    UI::ShowShipInfoAt(window, left, top);
    Tick();
    return dynamic_cast<ShipInfoForm*>(window.FindView(kShipInfoFormId));
  }
  static UI::TextView* FollowButton(ShipInfoForm* form) {
    return dynamic_cast<UI::TextView*>(form->Pack().FindView(UI::kShipInfoFollowButtonId));
  }
  // The three buttons, left to right, sit 4 mm under the columns: found by their texts.
  static PointF ButtonPoint(ShipInfoForm* form, const std::string& text) {
    for (const auto& [id, view] : form->Pack().Registry()) {
      auto* b = dynamic_cast<UI::TextView*>(view);
      if (b && b->Text == text) return CentreOf(form->Pack(), id);
    }
    ADD_FAILURE() << "no button " << text;
    return PointF{};
  }
  void Press(ShipInfoForm* form, const std::string& text) {
    window.HideToast();
    ClickAt(ButtonPoint(form, text));
  }
};

// The value texts of a column, top row first.
template <typename Group>
std::vector<std::string> ColumnTexts(ShipInfoForm* form) {
  for (const auto& [id, view] : form->Pack().Registry()) {
    auto* group = dynamic_cast<Group*>(view);
    if (!group) continue;
    std::vector<std::string> texts;
    for (uiView* child : group->Children()) {
      if (auto* value = dynamic_cast<UI::ShipValueView*>(child)) texts.push_back(value->Text());
    }
    return texts;
  }
  return {};
}

TEST_F(ShipInfoFormTest, RowsReadTheFocusedShipsValuesWithTheirUnits) {
  TargetReplayClock().second.store(1'700'000'012);
  TargetReplayClock().running.store(true);
  {
    ShipStore& store = ShipStore::Instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    ShipRecord* ship = store.FindOrAddShip(kAlpha);
    ship->length = 1234;
    ship->width = 1230;
    ship->draught = 8500;
    ship->imo_no = 9123456;
    ship->ship_type = 70;
    ship->hdg = 500;
    ship->sog = 5144;
    ship->cog = 9050;
    ship->lon = 122500000;
    ship->lat = 31250000;
    ship->navi_stat = 0;
    ship->pos_time = 1'700'000'000;
    store.SetFocused(kAlpha);
  }
  ShipInfoForm* form = Open();
  EXPECT_EQ(ColumnTexts<UI::ShipStaGroup>(form),
            (std::vector<std::string>{"412000001 ", "--- ", "9123456 ", "货船 ", "123.4 米", "123 米", "8.5 米"}));
  EXPECT_EQ(ColumnTexts<UI::ShipDynGroup>(form),
            (std::vector<std::string>{"005.0°", "10.0节", "90.5°", "031°15.000N", "122°30.000E", "12s", "用主机航行"}));
  {
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    ShipStore::Instance().FindShip(kAlpha)->hdg = 35901;
  }
  EXPECT_EQ(ColumnTexts<UI::ShipDynGroup>(form)[0], "-.-");
  TargetReplayClock().running.store(false);
  SetFocused(int32_t(kNoMmsi));
  EXPECT_EQ(ColumnTexts<UI::ShipStaGroup>(form), std::vector<std::string>(7));
  EXPECT_EQ(ColumnTexts<UI::ShipDynGroup>(form), std::vector<std::string>(7));
}

// "疏浚或水下作业" is wider than the type row at the row's text size: it is drawn smaller, whole,
// inside the row, not cut to "疏浚或水下…".
TEST_F(ShipInfoFormTest, ALongShipTypeIsShownWholeInItsRow) {
  AddShip(kAlpha, "ALPHA");
  {
    std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
    ShipStore::Instance().FindShip(kAlpha)->ship_type = 33;
  }
  SetFocused(kAlpha);
  ShipInfoForm* form = Open();
  std::vector<UI::ShipValueView*> values;
  for (const auto& [id, view] : form->Pack().Registry()) {
    if (auto* group = dynamic_cast<UI::ShipStaGroup*>(view)) {
      for (uiView* child : group->Children()) {
        if (auto* value = dynamic_cast<UI::ShipValueView*>(child)) values.push_back(value);
      }
    }
  }
  ASSERT_EQ(values.size(), 7u);
  ASSERT_EQ(values[3]->Text(), "疏浚或水下作业 ");
  const PointF o = form->Pack().offset;
  const RectF f = values[3]->Frame();
  const RectF row{f.left + o.x, f.top + o.y, f.right + o.x, f.bottom + o.y};
  UiTest::CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  Picture("ship_info_long_type");
  const auto white = [](Color c) { return c.r > 180 && c.g > 180 && c.b > 180; };
  const RectF ink = UiTest::InkBox(img, row, white);
  ASSERT_GT(ink.Width(), 50);
  EXPECT_LE(ink.right, row.right);
  // The last glyph stands as tall as the others: "业", not the dots of an ellipsis.
  const RectF last = UiTest::InkBox(img, RectF{ink.right - 3, row.top, ink.right, row.bottom}, white);
  EXPECT_GT(last.Height(), ink.Height() * 0.6f);
}

TEST_F(ShipInfoFormTest, OneFormOpensAtThePointAndMovesWhenOpenedAgain) {
  AddShip(kAlpha, "ALPHA");
  SetFocused(kAlpha);
  ShipInfoForm* form = Open(30, 40);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Frame().left, 30);
  EXPECT_EQ(form->Frame().top, 40);
  EXPECT_EQ(form->Frame().Width(), 500);   // 100 mm
  EXPECT_EQ(form->Frame().Height(), 450);  // 90 mm once draggable
  EXPECT_EQ(form->ShownMmsi(), kAlpha);
  ShipInfoForm* again = Open(120, 70);
  EXPECT_EQ(again, form);
  EXPECT_EQ(form->Frame().left, 120);
  EXPECT_EQ(form->Frame().top, 70);
  int forms = 0;
  for (uiView* v : window.Root()->Children()) forms += v->Id() == kShipInfoFormId;
  EXPECT_EQ(forms, 1);
  // A click outside leaves it open; its close button closes it.
  ClickAt(PointF{780, 580});
  ASSERT_EQ(window.FindView(kShipInfoFormId), form);
  ClickAt(CentreOf(form->Pack(), UI::kFormTitleCloseId));
  EXPECT_EQ(window.FindView(kShipInfoFormId), nullptr);
}

TEST_F(ShipInfoFormTest, AnotherViewHoldingTheFormsIdIsLeftAlone) {
  uiView* other = Add<uiView>(RectF{0, 0, 10, 10}, nullptr, kShipInfoFormId);
  UI::ShowShipInfoAt(window, 30, 40);
  EXPECT_EQ(window.FindView(kShipInfoFormId), other);
  EXPECT_EQ(other->Frame().left, 0);
}

TEST_F(ShipInfoFormTest, TitleAndColumnsFollowTheFocusedShipAtEveryRepaint) {
  AddShip(kAlpha, "ALPHA");
  AddShip(kBravo, "BRAVO");
  SetFocused(kAlpha);
  ShipInfoForm* form = Open();
  Paint();
  EXPECT_EQ(form->TitleBar()->Text, "ALPHA");
  Picture("ship_info_form");
  SetFocused(kBravo);
  Paint();
  EXPECT_EQ(form->ShownMmsi(), kBravo);
  EXPECT_EQ(form->TitleBar()->Text, "BRAVO");
  // Without a focused ship the value columns are empty: only the grey labels remain.
  const RectF values{form->Frame().left + 100, form->Frame().top + 45, form->Frame().left + 210,
                     form->Frame().top + 370};
  const Color white{255, 255, 255, 255};
  EXPECT_GT(Paint()->Count(values, white, 30), 30);
  SetFocused(int32_t(kNoMmsi));
  EXPECT_EQ(Paint()->Count(values, white, 30), 0);
  EXPECT_EQ(form->TitleBar()->Text, "");
  EXPECT_EQ(FollowButton(form)->Text, "关注");
  Picture("ship_info_form_no_ship");
}

TEST_F(ShipInfoFormTest, FollowAndUnfollowChangeTheListThePanelAndTheStoredShipFocus) {
  AddShip(kAlpha, "ALPHA");
  SetFocused(kAlpha);
  auto* panel = Shelve(new UI::BkWatchList);
  ShipInfoForm* form = Open();
  EXPECT_EQ(FollowButton(form)->Text, "关注");

  Press(form, "关注");
  ASSERT_EQ(FollowedShips().size(), 1u);
  EXPECT_EQ(FollowedShips()[0].Mmsi, kAlpha);
  EXPECT_EQ(FollowedShips()[0].Name, "ALPHA");
  EXPECT_EQ(ToastText(), "关注成功，请在关注列表中查看");
  EXPECT_EQ(FollowButton(form)->Text, "取消关注");
  ASSERT_EQ(panel->ShipList()->Model().Ships.size(), 1u);
  EXPECT_EQ(panel->ShipList()->Model().Ships[0].Mmsi, kAlpha);
  EXPECT_EQ(StoredShipFocus(), PackShipFocus(FollowedShips()));

  // Unfollow removes every entry of the ship, keeps the panel's selection by MMSI, and tells nothing.
  FollowedShips().push_back({kAlpha, "ALPHA"});
  FollowedShips().push_back({kBravo, "BRAVO"});
  panel->ShipList()->Model().SelectedMmsis = {kBravo};
  Press(form, "取消关注");
  ASSERT_EQ(FollowedShips().size(), 1u);
  EXPECT_EQ(FollowedShips()[0].Mmsi, kBravo);
  EXPECT_EQ(ToastText(), "");
  EXPECT_EQ(FollowButton(form)->Text, "关注");
  ASSERT_EQ(panel->ShipList()->Model().Ships.size(), 1u);
  EXPECT_TRUE(panel->ShipList()->Model().IsSelected(0));
  EXPECT_EQ(StoredShipFocus(), PackShipFocus(FollowedShips()));
}

TEST_F(ShipInfoFormTest, TheFocusedShipDecidesBetweenFollowAndUnfollowNotTheButtonText) {
  AddShip(kAlpha, "ALPHA");
  AddShip(kBravo, "BRAVO");
  SetFocused(kAlpha);
  ShipInfoForm* form = Open();
  Press(form, "关注");
  ASSERT_EQ(FollowButton(form)->Text, "取消关注");
  // Another ship is focused before the form repaints: the button still reads "取消关注".
  SetFocused(kBravo);
  Press(form, "取消关注");
  ASSERT_EQ(FollowedShips().size(), 2u);
  EXPECT_EQ(FollowedShips()[0].Mmsi, kAlpha);
  EXPECT_EQ(FollowedShips()[1].Mmsi, kBravo);
  EXPECT_EQ(ToastText(), "关注成功，请在关注列表中查看");
  EXPECT_EQ(FollowButton(form)->Text, "取消关注");
}

// During a single-ship playback the store is emptied and nothing is focused; the form describes the
// replayed ship of the own-ship record, so its title is that ship's name and its follow button
// follows or unfollows that ship.
TEST_F(ShipInfoFormTest, DuringAPlaybackTitleAndFollowAreThoseOfTheReplayedShip) {
  struct OwnShipBack {
    ~OwnShipBack() {
      std::lock_guard<std::mutex> lock(OwnShip::Instance().mutex);
      OwnShip::Instance().record.Reset();
    }
  } ownShipBack;
  {
    std::lock_guard<std::mutex> lock(OwnShip::Instance().mutex);
    ShipRecord& own = OwnShip::Instance().record;
    own.Reset();
    own.mmsi = kAlpha;
    own.lon = 122500000;
    own.lat = 31250000;
    std::snprintf(own.name, sizeof own.name, "%s", "REPLAYED");
  }
  FollowedShips().push_back({kAlpha, "REPLAYED"});
  TargetReplayClock().running.store(true);
  SetFocused(int32_t(kNoMmsi));
  ShipInfoForm* form = Open();
  Paint();
  EXPECT_EQ(form->ShownMmsi(), kAlpha);
  EXPECT_EQ(form->TitleBar()->Text, "REPLAYED");
  EXPECT_EQ(FollowButton(form)->Text, "取消关注");
  Picture("ship_info_form_playback");

  Press(form, "取消关注");
  EXPECT_TRUE(FollowedShips().empty());
  Press(form, "关注");
  ASSERT_EQ(FollowedShips().size(), 1u);
  EXPECT_EQ(FollowedShips()[0].Mmsi, kAlpha);
  EXPECT_EQ(FollowedShips()[0].Name, "REPLAYED");

  // A ship of the replayed traffic focused on the chart is the one described.
  AddShip(kBravo, "BRAVO");
  SetFocused(kBravo);
  Paint();
  EXPECT_EQ(form->TitleBar()->Text, "BRAVO");
  EXPECT_EQ(FollowButton(form)->Text, "关注");

  // Once the playback has ended the own-ship record no longer stands in.
  SetFocused(int32_t(kNoMmsi));
  TargetReplayClock().running.store(false);
  Paint();
  EXPECT_EQ(form->TitleBar()->Text, "");
  EXPECT_EQ(FollowButton(form)->Text, "关注");
}

TEST_F(ShipInfoFormTest, FollowWithoutAFocusedShipTellsSoAndChangesNothing) {
  ShipInfoForm* form = Open();
  bool found = true;
  Press(form, "关注");
  EXPECT_EQ(ToastText(), "没有选中船舶");
  EXPECT_TRUE(FollowedShips().empty());
  StoredShipFocus(&found);
  EXPECT_FALSE(found);
}

TEST_F(ShipInfoFormTest, LocateCentresTheChartOrSaysItFailed) {
  AddShip(kAlpha, "ALPHA", 121.5, 30.5);
  AddShip(kBravo, "BRAVO", 0, 0, false);
  SetFocused(kAlpha);
  ShipInfoForm* form = Open();
  Press(form, "定位");
  EXPECT_EQ(ToastText(), "");
  double x = 0, y = 0;
  GetMercator().Forward(121.5, 30.5, &x, &y);
  const PointD centre = MainChart().SyncViewport().GetCenter(false);
  EXPECT_NEAR(centre.x, x, 1.0);
  EXPECT_NEAR(centre.y, y, 1.0);
  for (int32_t mmsi : {kBravo, int32_t(kNoMmsi), 999}) {
    SetFocused(mmsi);
    Press(form, "定位");
    EXPECT_EQ(ToastText(), "定位失败") << mmsi;
  }
  // The toast sits at the bottom centre of the window and goes after 3 s.
  auto* toast = window.FindView(kToastId);
  ASSERT_NE(toast, nullptr);
  EXPECT_NEAR((toast->Frame().left + toast->Frame().right) / 2, 400, 1);
  EXPECT_NEAR(toast->Frame().bottom, 600 - 40, 1);
  Tick(3100);
  EXPECT_EQ(ToastText(), "");
  EXPECT_EQ(window.FindView(kShipInfoFormId), form);
}

TEST_F(ShipInfoFormTest, HistoryShowsThePlaybackPanelAloneAndKeepsTheAreaList) {
  int made = 0;
  UI::SetShipPlaybackPanelMaker([&made]() -> uiBlock* {
    ++made;
    return new PlainBlock(21);
  });
  auto* areas = Shelve(new PlainBlock(kFeatureListBlockType));
  Shelve(new PlainBlock(12));
  shelf->Hide(false);
  AddShip(kAlpha, "ALPHA");
  SetFocused(kAlpha);
  ShipInfoForm* form = Open();
  Press(form, "历史轨迹");
  EXPECT_EQ(shelf->visibility, uiView::kShown);
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{21}));
  EXPECT_EQ(RememberedInfoBlock(), areas);
  EXPECT_EQ(made, 1);
  // With a playback panel in the shelf the button only shows the shelf.
  shelf->Hide(false);
  Press(form, "历史轨迹");
  EXPECT_EQ(shelf->visibility, uiView::kShown);
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{21}));
  EXPECT_EQ(made, 1);
  EXPECT_EQ(window.FindView(kShipInfoFormId), form);
  // Closing the playback panel brings the area list back.
  ReshowInfoBlock(shelf);
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{kFeatureListBlockType}));
}

TEST_F(ShipInfoFormTest, HistoryPutsTheTrackPlaybackPanelIntoTheShelf) {
  UI::SetShipPlaybackPanelMaker(UI::MakeShipPlayback);
  Shelve(new PlainBlock(kFeatureListBlockType));
  AddShip(kAlpha, "ALPHA");
  SetFocused(kAlpha);
  ShipInfoForm* form = Open();
  Press(form, "历史轨迹");
  ASSERT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::kShipPlaybackBlockType}));
  EXPECT_NE(dynamic_cast<UI::BkShipPlayback*>(shelf->GetModel()->BlockAt(0)), nullptr);
  Picture("ship_info_history");
}

}  // namespace
}  // namespace Vantir::PanelTest
