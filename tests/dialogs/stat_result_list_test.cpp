// The region statistics result list: grouping of the pages by ship-type name in Chinese dictionary
// order with the counts, ships the store does not know named from the static-data cache, every
// other item under "未知", row heights and looks, selection with plain, Ctrl and Shift clicks driven
// through the window, the report of a ship click, and the empty area below the rows letting clicks
// through.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "ais/ship_store.h"
#include "dialogs/stat_result_list.h"
#include "tests/support/ship_cache_folder.h"
#include "tests/ui/dialog_fixture.h"

namespace Vantir::UI {
namespace {

namespace vt = ::Vantir::Test;

constexpr int64_t kNoon = 1700049600;  // 2023-11-15 12:00:00 UTC

void PutShip(uint32_t mmsi, uint8_t type, const std::string& name) {
  ShipStore& store = ShipStore::Instance();
  std::lock_guard<std::mutex> lock(store.mutex);
  ShipRecord* ship = store.FindOrAddShip(mmsi);
  ship->ship_type = type;
  std::snprintf(ship->name, sizeof ship->name, "%s", name.c_str());
}

SStatResult Page(const std::vector<uint32_t>& mmsis, int64_t firstTime) {
  SStatResult page;
  for (size_t i = 0; i < mmsis.size(); ++i)
    page.items.push_back(StatItem{std::to_string(mmsis[i]), double(firstTime + int64_t(i) * 60), 0});
  return page;
}

class StatResultListTest : public UiTest::DialogTest {
 protected:
  void SetUp() override {
    ShipStore::Instance().Clear();
    PutShip(100000001, 31, "TUG ONE");
    PutShip(100000002, 70, "CARGO");
    PutShip(100000003, 52, "TUG TWO");   // another code with the same name as 31
    PutShip(100000004, 0, "NO TYPE");    // type 0 has no name
    PutShip(100000005, 31, "TUG THREE");
    list = Add<uiFocusList>(RectF{0, 0, 400, 500});
    window.Layout();
    SetKeyModifierSource([this] { return keys; });
  }
  void TearDown() override {
    SetKeyModifierSource(nullptr);
    ShipStore::Instance().Clear();
  }

  void Show(const std::vector<SStatResult>& pages) {
    SetStatPages(list, pages);
    list->Reload();
    Tick(10);
  }
  // A click in the middle of row `row` (rows laid out from the list's top).
  void ClickRow(int32_t row, KeyModifiers with = {}) {
    keys = with;
    float top = 0, height = 0;
    for (int32_t i = 0; i <= row; ++i) {
      float w = 400;
      top += height;
      list->Model().ItemSize(i, w, height);
    }
    Click(200, top + height / 2);
    Tick(600);
    keys = {};
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const FocusRow& r : list->Model().Rows()) out.push_back(r.IsHeader ? "# " + r.Text : r.Text);
    return out;
  }
  std::vector<int32_t> Selected() {
    const auto& s = list->Model().SelectedRows();
    return std::vector<int32_t>(s.begin(), s.end());
  }

  uiFocusList* list = nullptr;
  KeyModifiers keys;
};

TEST_F(StatResultListTest, GroupsEachPageByTypeNameInDictionaryOrder) {
  // 货 sorts before 拖 in the Chinese dictionary order, although its UTF-8 bytes sort after.
  EXPECT_TRUE(TypeNameBefore("货船", "拖船"));
  EXPECT_FALSE(TypeNameBefore("拖船", "货船"));
  EXPECT_TRUE(TypeNameBefore("客船", "拖船"));

  // A ship gone from the store since the period, one the store knows without a name, and a cache
  // row that names nothing.
  const vt::ShipCacheFolder cache("stat_list", {vt::CachedShipRow(1, 999999999, "GONE", "", 70),
                                                vt::CachedShipRow(2, 100000006, "CACHED NAME", "", 31),
                                                vt::CachedShipRow(3, 100000007, "")});
  ASSERT_TRUE(cache.Ready());
  PutShip(100000006, 70, "");

  Show({Page({100000001, 100000002, 100000003, 100000004, 999999999, 100000005, 100000006}, kNoon),
        SStatResult{},  // a page without items adds nothing
        Page({100000003}, kNoon + 3600)});
  // The store's type wins over the cache's; a type nobody names goes to "未知", after the others.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"# 货船(3)", "CARGO", "GONE", "CACHED NAME", "# 拖船(3)", "TUG ONE",
                                               "TUG TWO", "TUG THREE", "# 未知(1)", "NO TYPE", "# 拖船(1)",
                                               "TUG TWO"}));
  const auto& rows = list->Model().Rows();
  ASSERT_EQ(rows.size(), 12u);
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].Index, int32_t(i));
  EXPECT_EQ(rows[2].GroupIndex, 2);
  EXPECT_EQ(rows[2].Mmsi, 999999999);
  EXPECT_EQ(rows[2].TimeText, "2023-11-15 12:04:00");
  EXPECT_EQ(rows[7].GroupIndex, 3);
  EXPECT_EQ(rows[7].Mmsi, 100000005);
  EXPECT_EQ(rows[7].TimeText, "2023-11-15 12:05:00");
  EXPECT_EQ(rows[11].GroupIndex, 1);  // numbers restart under the second page's header
  EXPECT_EQ(rows[11].TimeText, "2023-11-15 13:00:00");
  EXPECT_EQ(rows[0].Mmsi, 0);
  EXPECT_TRUE(rows[0].TimeText.empty());

  // Every item counts: one that no source names is listed by its MMSI, one whose MMSI text is no
  // number with no name, both under "未知".
  Show({Page({888888888, 100000007}, kNoon), SStatResult{0, 0, 0, {StatItem{"abc", 0, 0}, StatItem{"", 0, 0}}}});
  ASSERT_EQ(Texts(), (std::vector<std::string>{"# 未知(2)", "888888888", "100000007", "# 未知(2)", "", ""}));
  EXPECT_EQ(list->Model().Rows()[1].Mmsi, 888888888);
}

TEST_F(StatResultListTest, RowsHaveTheirHeightsAndLooks) {
  Show({Page({100000002, 100000001}, kNoon)});
  float w = 400, h = 0;
  list->Model().ItemSize(0, w, h);
  EXPECT_FLOAT_EQ(h, 50);  // 10 mm at 0.2 mm per pixel
  list->Model().ItemSize(1, w, h);
  EXPECT_FLOAT_EQ(h, 60);
  EXPECT_EQ(list->ContentLength(), 220);

  UiTest::CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  const Color header = img.At(380, 25);
  EXPECT_NEAR(header.r, 128 + (255 - 128) * 55 / 255, 2);  // (128,128,128,200) over white
  EXPECT_NEAR(header.g, header.r, 1);
  EXPECT_EQ(img.At(380, 0), (Color{255, 255, 255, 255}));  // the one-pixel gap above the row
  const Color ship = img.At(380, 57);  // below the divider, right of the time text
  EXPECT_NEAR(ship.r, 75 + (255 - 75) * 23 / 255, 2);
  EXPECT_NEAR(ship.b, 59 + (255 - 59) * 23 / 255, 2);

  ClickRow(1);
  img.canvas.Clear(Color{255, 255, 255, 255});
  window.Paint(&img.canvas);
  const Color selected = img.At(380, 57);
  EXPECT_NEAR(selected.r, 51 + (255 - 51) * 23 / 255, 2);
  EXPECT_NEAR(selected.b, 255, 1);
  Picture("stat_result_list_rows");
}

TEST_F(StatResultListTest, SelectsShipRowsWithPlainCtrlAndShiftClicks) {
  // rows: 0 # 货船(1), 1 CARGO, 2 # 拖船(3), 3 TUG ONE, 4 TUG TWO, 5 TUG THREE
  Show({Page({100000001, 100000002, 100000003, 100000005}, kNoon)});
  std::vector<std::pair<int32_t, uint32_t>> reported;
  list->OnShipClicked = [&](int32_t row, uint32_t mmsi) { reported.emplace_back(row, mmsi); };

  struct Step {
    const char* name;
    int32_t row;
    KeyModifiers keys;
    std::vector<int32_t> selected;
  };
  const Step steps[] = {
      {"plain click on a header changes nothing", 0, {}, {}},
      {"plain click selects the row", 1, {}, {1}},
      {"shift extends from the anchor over ship rows only", 4, {.shift = true}, {1, 3, 4}},
      {"ctrl unselects a selected row", 3, {.ctrl = true}, {1, 4}},
      {"ctrl adds an unselected row and moves the anchor", 5, {.ctrl = true}, {1, 4, 5}},
      {"ctrl+shift adds the range from the new anchor", 3, {.ctrl = true, .shift = true}, {1, 3, 4, 5}},
      {"shift alone replaces the selection by the range", 4, {.shift = true}, {4, 5}},
      {"plain click starts again", 3, {}, {3}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    ClickRow(s.row, s.keys);
    EXPECT_EQ(Selected(), s.selected);
  }
  EXPECT_EQ(list->Model().AnchorRow(), 3);
  // Every click on a ship row was reported with its row and MMSI; the header click was not.
  ASSERT_EQ(reported.size(), 7u);
  EXPECT_EQ(reported[0], (std::pair<int32_t, uint32_t>{1, 100000002}));
  EXPECT_EQ(reported[1], (std::pair<int32_t, uint32_t>{4, 100000003}));

  // Out-of-range rows answer nothing and take no selection.
  EXPECT_FALSE(list->Model().IsSelected(-1));
  EXPECT_FALSE(list->Model().IsSelected(6));
  list->Model().SetSelected(2, true);  // a header
  list->Model().SetSelected(9, true);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{3}));
}

TEST_F(StatResultListTest, RebuildKeepsSelectionByPositionAndPullsBackAFarAnchor) {
  Show({Page({100000001, 100000002, 100000003, 100000005}, kNoon)});
  ClickRow(5);
  EXPECT_EQ(list->Model().AnchorRow(), 5);
  Show({Page({100000002}, kNoon)});  // two rows now
  EXPECT_EQ(list->Model().AnchorRow(), 0);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{5}));
  EXPECT_FALSE(list->Model().IsSelected(1));
  list->Model().ClearSelection();
  EXPECT_TRUE(Selected().empty());
}

TEST_F(StatResultListTest, ClicksBelowTheLastRowReachTheViewBeneath) {
  // The list lies over a view that takes clicks; with two rows (110 px), a click 30 mm (150 px)
  // below the list's top goes to that view.
  window.RemoveView(list->Id(), true);
  auto* beneath = Add<uiView>(RectF{0, 0, 400, 500});
  int clicks = 0;
  beneath->onClick = [&](uiView*, float, float) { ++clicks; };
  list = Add<uiFocusList>(RectF{0, 0, 400, 500});
  window.Layout();
  Show({Page({100000002}, kNoon)});
  std::vector<uint32_t> reported;
  list->OnShipClicked = [&](int32_t, uint32_t mmsi) { reported.push_back(mmsi); };
  Click(200, 150);
  Tick(600);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(reported.empty());
  Click(200, 80);
  Tick(600);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(reported, std::vector<uint32_t>{100000002});
}

}  // namespace
}  // namespace Vantir::UI
