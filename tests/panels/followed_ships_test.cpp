// The followed ships: the "ShipFocus" bytes (shortest integers, damaged input refused) and what is
// stored, and the followed-ships panel: picking and locating a ship with the retries on the title
// bar's tick, deleting the selected ships and clearing the list after confirmation, a confirmation
// answered after the panel is gone, and closing back to the area list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/followed_ships.h"
#include "panels/followed_ships_store.h"
#include "panels/ship_list.h"
#include "render/frame/chart.h"
#include "tests/panels/ship_panels_fixture.h"
#include "ui/forms/confirm_form.h"
#include "ui/widgets/form_title.h"

namespace Vantir::PanelTest {
namespace {

using UI::BkWatchList;
using ByteList = std::vector<uint8_t>;

// Packs each list, compares it with the expected bytes, then reads those same bytes back, so the
// writer and the reader are held to one format.
TEST(ShipFocusBytesTest, PairsOfShortestMmsiAndNameInListOrder) {
  struct Case {
    const char* name;
    std::vector<TargetShip> ships;
    ByteList bytes;
  };
  // The integer cases sit around the points where the form grows: 100 takes a single byte, 200 a
  // marker and one byte, 65535 a marker and two. 412000001 is 0x188E9F01, written as 18 8E 9F 01
  // with the high byte first.
  const Case cases[] = {
      {"one ship 100 named A", {{100, "A"}}, {0x91, 0x92, 0x64, 0xA1, 0x41}},
      {"empty list", {}, {0x90}},
      {"one byte below 256", {{200, ""}}, {0x91, 0x92, 0xCC, 0xC8, 0xA0}},
      {"two bytes below 65536", {{65535, ""}}, {0x91, 0x92, 0xCD, 0xFF, 0xFF, 0xA0}},
      {"four bytes above", {{412000001, "B"}}, {0x91, 0x92, 0xCE, 0x18, 0x8E, 0x9F, 0x01, 0xA1, 0x42}},
      {"list order kept", {{2, "X"}, {1, "Y"}}, {0x92, 0x92, 0x02, 0xA1, 'X', 0x92, 0x01, 0xA1, 'Y'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PackShipFocus(c.ships), c.bytes);
    // The list starts with an unrelated ship so that reading has to replace it; if the reader
    // appended, the one-ship case would come back with two entries.
    std::vector<TargetShip> back{{7, "old"}};
    ASSERT_TRUE(UnpackShipFocus(c.bytes.data(), c.bytes.size(), back));
    // A fatal check, because the loop below indexes the expected ships with the size of the list
    // read back.
    ASSERT_EQ(back.size(), c.ships.size());
    for (size_t i = 0; i < back.size(); ++i) {
      EXPECT_EQ(back[i].Mmsi, c.ships[i].Mmsi);
      EXPECT_EQ(back[i].Name, c.ships[i].Name);
    }
  }
  // A Chinese name goes as its UTF-8 bytes.
  const ByteList chinese = PackShipFocus({{1, "船"}});
  EXPECT_EQ(chinese, (ByteList{0x91, 0x92, 0x01, 0xA3, 0xE8, 0x88, 0xB9}));
}

TEST(ShipFocusBytesTest, DamagedBytesAreRefusedAndLeaveTheListAlone) {
  struct Case {
    const char* name;
    ByteList bytes;
  };
  // Each case breaks one rule. The truncated name announces three bytes and brings one; the
  // oversized count claims 0xFFFFFFFF entries with a single byte behind it; the MMSI 0x80000000 is
  // 2147483648, one more than an int32 holds.
  const Case cases[] = {
      {"nothing", {}},
      {"truncated name", {0x91, 0x92, 0x64, 0xA3, 0x41}},
      {"count larger than the data", {0xDD, 0xFF, 0xFF, 0xFF, 0xFF, 0x90}},
      {"trailing bytes", {0x90, 0x90}},
      {"not an array", {0x81, 0x01, 0x02}},
      {"pair of three", {0x91, 0x93, 0x01, 0xA0, 0x01}},
      {"pair of one", {0x91, 0x91, 0x01}},
      {"name not a text", {0x91, 0x92, 0x01, 0x02}},
      {"mmsi not an integer", {0x91, 0x92, 0xA1, 0x41, 0xA0}},
      {"mmsi beyond int32", {0x91, 0x92, 0xCE, 0x80, 0x00, 0x00, 0x00, 0xA0}},
      {"nested too deep", {0x91, 0x92, 0x91, 0x91, 0x01, 0xA0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Unlike the focused-areas reader, which empties its output on damage, this one must leave the
    // caller's list untouched; the ship put in here shows that.
    std::vector<TargetShip> ships{{7, "kept"}};
    EXPECT_FALSE(UnpackShipFocus(c.bytes.data(), c.bytes.size(), ships));
    ASSERT_EQ(ships.size(), 1u);
    EXPECT_EQ(ships[0].Name, "kept");
  }
}

class WatchListTest : public ShelfPanelTest {
 protected:
  WatchListTest() { MainChart().SetSize(800, 600); }

  // Fills the global followed list before the panel is made, so its rows are there from the start
  // and no change has to be announced.
  BkWatchList* ShelvedPanel(std::vector<TargetShip> followed) {
    FollowedShips() = std::move(followed);
    return Shelve(new BkWatchList);
  }
  // Clicks the middle of a row. The list's frame is relative to the panel's pack, so the pack
  // offset is added to get window coordinates; rows are 50 pixels high, so row 3 is hit 3 * 50 +
  // 25 = 175 pixels below the top of the list.
  void PickRow(BkWatchList* panel, int row, bool ctrl = false) {
    UI::uiShipList* list = panel->ShipList();
    keys = KeyModifiers{ctrl, false};
    ClickAt(PointF{list->Frame().left + panel->Pack().offset.x + 100,
                   list->Frame().top + panel->Pack().offset.y + 50.0f * float(row) + 25});
    // Releases Ctrl again, so that later clicks in the same test are plain ones.
    keys = KeyModifiers{};
  }
  // One tick of the panel's title bar (every 1000 ms) and the toast it leaves.
  std::string TitleTick() {
    Tick(1000);
    return ToastText();
  }
  // Presses "删除" or "清除" and then the confirmation's "确定".
  void ConfirmButton(BkWatchList* panel, int32_t buttonId) {
    ClickAt(CentreOf(panel->Pack(), buttonId));
    auto* confirm = dynamic_cast<ConfirmForm*>(window.FindView(ConfirmForm::kViewId));
    // A fatal check in a helper leaves only the helper: the calling test carries on and reports
    // its own failures as well.
    ASSERT_NE(confirm, nullptr);
    ClickAt(CentreOf(confirm->Pack(), ConfirmForm::kLeftButtonId));
    EXPECT_EQ(window.FindView(ConfirmForm::kViewId), nullptr);
  }
  static std::vector<int32_t> Mmsis(const std::vector<TargetShip>& ships) {
    std::vector<int32_t> out;
    for (const TargetShip& s : ships) out.push_back(s.Mmsi);
    return out;
  }
  static constexpr int32_t kDeleteId = 1;
  static constexpr int32_t kClearId = 2;
};

TEST_F(WatchListTest, PickingAShipWithAKnownPositionCentresAtOnceWithoutToast) {
  AddShip(1001, "ALPHA", 121.5, 30.5);
  BkWatchList* panel = ShelvedPanel({{1001, "ALPHA"}, {1002, "BRAVO"}});
  ASSERT_EQ(panel->ShipList()->Model().Ships.size(), 2u);
  PickRow(panel, 0);
  EXPECT_EQ(GetFocusedShip(), 1001);
  double x = 0, y = 0;
  GetMercator().Forward(121.5, 30.5, &x, &y);
  EXPECT_NEAR(MainChart().SyncViewport().GetCenter(false).x, x, 1.0);
  // With the position known no retry may be left running, so five further title ticks have to stay
  // silent.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(TitleTick(), "");
  Picture("followed_ships_panel");
}

TEST_F(WatchListTest, AShipNotInTheStoreIsSoughtOnceASecondAndGivenUpAfterThreeMoreTicks) {
  BkWatchList* panel = ShelvedPanel({{1001, "ALPHA"}, {1002, "BRAVO"}});
  PickRow(panel, 1);
  EXPECT_EQ(GetFocusedShip(), 1002);
  EXPECT_EQ(TitleTick(), "定位查找中");
  // Only the failure text is ruled out for the second and third ticks; whether the searching toast
  // is still up is left open.
  EXPECT_NE(TitleTick(), "定位失败");
  EXPECT_NE(TitleTick(), "定位失败");
  EXPECT_EQ(TitleTick(), "定位失败");
  // The locate has ended: later ticks show nothing new.
  window.HideToast();
  EXPECT_EQ(TitleTick(), "");
  // Attempts come once a second whatever the window's tick: the failure after three more.
  PickRow(panel, 1);
  // Counts from the pick, whose click has already moved the clock by 600 ms. Four one-second
  // attempts end by 4000 ms at the latest, and the 100 ms step of the loop makes the upper bound
  // 4100. The 10000 limit ends the loop if the failure never shows.
  int64_t elapsed = 600;  // the click's wait
  while (ToastText() != "定位失败" && elapsed < 10000) {
    Tick(100);
    elapsed += 100;
  }
  EXPECT_GE(elapsed, 3000);
  EXPECT_LE(elapsed, 4100);
}

TEST_F(WatchListTest, ALocateEndsWhenTheShipTurnsUpWithAPosition) {
  BkWatchList* panel = ShelvedPanel({{1001, "ALPHA"}});
  PickRow(panel, 0);
  EXPECT_EQ(TitleTick(), "定位查找中");
  AddShip(1001, "ALPHA", 121.5, 30.5);
  EXPECT_EQ(TitleTick(), "");  // centred: the searching toast is hidden
  double x = 0, y = 0;
  GetMercator().Forward(121.5, 30.5, &x, &y);
  EXPECT_NEAR(MainChart().SyncViewport().GetCenter(false).x, x, 1.0);
  EXPECT_EQ(TitleTick(), "");
}

TEST_F(WatchListTest, DeletingRemovesEveryRowOfTheSelectedShipsAndStoresTheRest) {
  // Ship 1001 stands in rows 0 and 2. Selection goes by MMSI, so picking row 0 and adding row 3
  // with Ctrl removes three rows and leaves 1002 alone.
  BkWatchList* panel = ShelvedPanel({{1001, "ALPHA"}, {1002, "BRAVO"}, {1001, "ALPHA"}, {1003, "C"}});
  PickRow(panel, 0);
  PickRow(panel, 3, true);
  ConfirmButton(panel, kDeleteId);
  EXPECT_EQ(Mmsis(panel->ShipList()->Model().Ships), (std::vector<int32_t>{1002}));
  EXPECT_TRUE(panel->ShipList()->Model().SelectedMmsis.empty());
  EXPECT_EQ(Mmsis(FollowedShips()), (std::vector<int32_t>{1002}));
  EXPECT_EQ(StoredShipFocus(), PackShipFocus({{1002, "BRAVO"}}));
}

TEST_F(WatchListTest, ConfirmingADeleteWithNothingSelectedRewritesTheStoredList) {
  BkWatchList* panel = ShelvedPanel({{1001, "ALPHA"}});
  // Stores an empty list behind the panel's back. Since the delete removes nothing, finding 1001
  // in the store afterwards proves that the confirmation wrote the list again.
  ASSERT_TRUE(GetConfigDb().SetConfigBlob("ShipFocus", "\x90", 1));
  ConfirmButton(panel, kDeleteId);
  EXPECT_EQ(Mmsis(FollowedShips()), (std::vector<int32_t>{1001}));
  EXPECT_EQ(StoredShipFocus(), PackShipFocus({{1001, "ALPHA"}}));
}

TEST_F(WatchListTest, ClearingStoresTheEmptyArray) {
  BkWatchList* panel = ShelvedPanel({{1001, "ALPHA"}, {1002, "BRAVO"}});
  // A ship is selected first so that the test also shows the selection being emptied along with
  // the rows.
  PickRow(panel, 1);
  ConfirmButton(panel, kClearId);
  EXPECT_TRUE(panel->ShipList()->Model().Ships.empty());
  EXPECT_TRUE(panel->ShipList()->Model().SelectedMmsis.empty());
  EXPECT_TRUE(FollowedShips().empty());
  EXPECT_EQ(StoredShipFocus(), (ByteList{0x90}));
}

TEST_F(WatchListTest, WithoutAConfigurationStoreOnlyTheListInMemoryChanges) {
  BkWatchList* panel = ShelvedPanel({{1001, "ALPHA"}});
  // Closed only after the panel is up; clearing must still empty the list in memory although
  // saving reports false.
  GetConfigDb().Close();
  EXPECT_FALSE(SaveShipFocus());
  ConfirmButton(panel, kClearId);
  EXPECT_TRUE(FollowedShips().empty());
}

TEST_F(WatchListTest, AConfirmationAnsweredAfterThePanelWentDoesNothing) {
  BkWatchList* panel = ShelvedPanel({{1001, "ALPHA"}});
  ClickAt(CentreOf(panel->Pack(), kClearId));
  auto* confirm = dynamic_cast<ConfirmForm*>(window.FindView(ConfirmForm::kViewId));
  ASSERT_NE(confirm, nullptr);
  // Taking the panel out of the model leaves it to the test, which deletes it below while the
  // confirmation is still open. The answer must then not reach the deleted panel, and the followed
  // list keeps 1001.
  ASSERT_TRUE(shelf->GetModel()->Remove(panel));
  shelf->Reload();
  delete panel;
  ClickAt(CentreOf(confirm->Pack(), ConfirmForm::kLeftButtonId));
  EXPECT_EQ(window.FindView(ConfirmForm::kViewId), nullptr);
  EXPECT_EQ(Mmsis(FollowedShips()), (std::vector<int32_t>{1001}));
}

TEST_F(WatchListTest, ButtonsOutsideAShelfAskNothing) {
  // Never put on a shelf, so the test owns the panel and deletes it; both confirm calls must
  // return without opening a form.
  auto* loose = new BkWatchList;
  loose->ConfirmDelete();
  loose->ConfirmClear();
  EXPECT_EQ(window.FindView(ConfirmForm::kViewId), nullptr);
  EXPECT_FLOAT_EQ(loose->Height(), 400);  // 80 mm
  delete loose;
}

TEST_F(WatchListTest, ClosingBringsBackTheAreaList) {
  // The pointer is kept to show at the end that the very same block returns: it is set aside while
  // the panel is shown, not deleted and built anew.
  auto* areas = Shelve(new PlainBlock(kFeatureListBlockType));
  auto* panel = new BkWatchList;
  ShowInfoBlock(shelf, panel, kFeatureListBlockType);
  window.Layout();
  Tick();
  ASSERT_EQ(ShelfTypes(), (std::vector<int32_t>{UI::kWatchListBlockType}));
  EXPECT_FLOAT_EQ(panel->Height(), 600);
  ClickAt(CentreOf(panel->Pack(), UI::kFormTitleCloseId));
  Tick();
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{kFeatureListBlockType}));
  EXPECT_EQ(shelf->GetModel()->BlockAt(0), areas);
}

TEST_F(WatchListTest, ACloseStillPendingWhenThePanelGoesDoesNothing) {
  // Gives the close something to bring back; if the pending close still ran, this block would
  // replace the one of type 1 expected at the end.
  Shelve(new PlainBlock(kFeatureListBlockType));
  auto* panel = new BkWatchList;
  ShowInfoBlock(shelf, panel, kFeatureListBlockType);
  window.Layout();
  Tick();
  const PointF close = CentreOf(panel->Pack(), UI::kFormTitleCloseId);
  Click(close.x, close.y);  // the shelf changes at the next tick
  ShowInfoBlock(shelf, new PlainBlock(1), kFeatureListBlockType);  // deletes the panel first
  Tick(600);
  EXPECT_EQ(ShelfTypes(), (std::vector<int32_t>{1}));
}

}  // namespace
}  // namespace Vantir::PanelTest
