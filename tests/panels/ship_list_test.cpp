// The ship list in a root window: the click rule of the selection with the keys held (plain, Ctrl,
// Shift, Ctrl+Shift), one ship standing in two rows, the selection kept by MMSI across a reload,
// row fills by selection and pointer, the empty-list text, names looked up in the target store,
// clicks below the last row passing through, and row packs reused while scrolling.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "panels/ship_list.h"
#include "tests/panels/ship_panels_fixture.h"

namespace Vantir::PanelTest {
namespace {

using UI::ShipListModel;
using UI::uiShipList;

// The list sits at (100, 50), 300 x 250 pixels: five rows of 10 mm (50 px) fit.
constexpr RectF kListRect{100, 50, 400, 300};
constexpr float kRowPx = 50;

class ShipListTest : public ShipPanelTest {
 protected:
  uiShipList* AddList(std::vector<TargetShip> ships) {
    auto* list = Add<uiShipList>(kListRect);
    window.Layout();
    list->Model().Ships = std::move(ships);
    list->Reload();
    list->OnShipClicked = [this](const TargetShip& ship) { clicked.push_back(ship); };
    Tick();
    return list;
  }
  static float RowTop(int row) { return kListRect.top + kRowPx * float(row); }
  static float RowMiddle(int row) { return RowTop(row) + kRowPx / 2; }
  void ClickRow(int row, bool ctrl = false, bool shift = false) {
    keys = KeyModifiers{ctrl, shift};
    Click(250, RowMiddle(row));
    keys = KeyModifiers{};
    Tick(600);
  }
  // A probe in the row's name area, right of any short name and above the divider.
  static PointF FillProbe(int row) { return PointF{390, RowTop(row) + 10}; }

  static std::vector<TargetShip> FiveShips() {
    return {{1001, "ALPHA"}, {1002, "BRAVO"}, {1003, "CHARLIE"}, {1004, "DELTA"}, {1005, "ECHO"}};
  }
  static std::set<int> SelectedRows(ShipListModel& m) {
    std::set<int> rows;
    for (int i = 0; i < m.Count(); ++i) {
      if (m.IsSelected(i)) rows.insert(i);
    }
    return rows;
  }

  std::vector<TargetShip> clicked;
};

TEST_F(ShipListTest, ClicksSelectRowsByTheKeysHeldAndReportTheClickedShip) {
  struct Click {
    int row;
    bool ctrl = false;
    bool shift = false;
  };
  struct Case {
    const char* name;
    int32_t anchorBefore;
    std::vector<Click> clicks;
    std::set<int> selected;
    int32_t anchorAfter;
  };
  const Case cases[] = {
      {"plain click leaves exactly that ship", -1, {{2}}, {2}, 2},
      {"a second plain click moves the selection", -1, {{2}, {4}}, {4}, 4},
      {"shift selects from the anchor and clears the rest", -1, {{1}, {4}, {0, false, true}}, {0, 1, 2, 3, 4}, 4},
      {"shift ranges keep their anchor", -1, {{0}, {3, false, true}, {1, false, true}}, {0, 1}, 0},
      {"shift without an anchor selects the row", -1, {{3, false, true}}, {3}, 3},
      {"shift with an anchor beyond the rows", 9, {{1, false, true}}, {1}, 1},
      {"ctrl unselects a selected row and keeps the others", -1, {{0}, {2, true}, {0, true}}, {2}, 0},
      {"ctrl adds a row and moves the anchor", -1, {{0}, {2, true}, {4, false, true}}, {2, 3, 4}, 2},
      {"ctrl and shift add a range", -1, {{0}, {2, true}, {4, true, true}}, {0, 2, 3, 4}, 2},
  };
  uiShipList* list = AddList(FiveShips());
  ShipListModel& m = list->Model();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.SelectedMmsis.clear();
    m.AnchorRow = c.anchorBefore;
    clicked.clear();
    for (const Click& k : c.clicks) ClickRow(k.row, k.ctrl, k.shift);
    EXPECT_EQ(SelectedRows(m), c.selected);
    EXPECT_EQ(m.AnchorRow, c.anchorAfter);
    ASSERT_EQ(clicked.size(), c.clicks.size());
    const TargetShip& expected = m.Ships[size_t(c.clicks.back().row)];
    EXPECT_EQ(clicked.back().Mmsi, expected.Mmsi);
    EXPECT_EQ(clicked.back().Name, expected.Name);
  }
}

TEST_F(ShipListTest, OneShipInTwoRowsIsSelectedInBothAndTheSelectionFollowsItsMmsi) {
  uiShipList* list = AddList({{1001, "ALPHA"}, {1002, "BRAVO"}, {1001, "ALPHA"}});
  ShipListModel& m = list->Model();
  ClickRow(2);
  EXPECT_EQ(SelectedRows(m), (std::set<int>{0, 2}));
  const Color selected = OverWhite(list->SelectedRowColor);
  const Color plain = OverWhite(list->RowColor);
  {
    auto p = Paint();
    EXPECT_TRUE(Near(p->At(FillProbe(0).x, FillProbe(0).y), selected));
    EXPECT_TRUE(Near(p->At(FillProbe(1).x, FillProbe(1).y), plain));
    EXPECT_TRUE(Near(p->At(FillProbe(2).x, FillProbe(2).y), selected));
  }
  // New rows: the selected ship now stands second and is still shown selected.
  m.Ships = {{1003, "CHARLIE"}, {1001, "ALPHA"}};
  list->Reload();
  EXPECT_EQ(SelectedRows(m), (std::set<int>{1}));
  auto p = Paint();
  EXPECT_TRUE(Near(p->At(FillProbe(0).x, FillProbe(0).y), plain));
  EXPECT_TRUE(Near(p->At(FillProbe(1).x, FillProbe(1).y), selected));
  // Out of range rows are neither selected nor selectable.
  m.SetSelected(5, true);
  EXPECT_FALSE(m.IsSelected(5));
  EXPECT_EQ(m.SelectedMmsis, (std::set<int32_t>{1001}));
}

TEST_F(ShipListTest, RowsAreTenMillimetresWithFillsBySelectionAndPointer) {
  uiShipList* list = AddList({{1001, "A"}, {1002, "B"}, {1003, "C"}});
  EXPECT_FLOAT_EQ(list->ItemOffset(1), kRowPx);
  EXPECT_FLOAT_EQ(list->ContentLength(), 3 * kRowPx);
  const Color plain = OverWhite({75, 73, 59, 232});
  const Color hot = OverWhite({15, 134, 154, 232});
  const Color selected = OverWhite({51, 133, 255, 232});
  struct Case {
    const char* name;
    int pointerRow;  // -1: pointer outside the list
    bool pressed;
    Color row0, row1, row2;
  };
  const Case cases[] = {
      {"no pointer", -1, false, plain, selected, plain},
      {"hover on a plain row", 0, false, hot, selected, plain},
      {"hover on the selected row", 1, false, plain, selected, plain},
      {"press on a plain row", 2, true, plain, selected, hot},
      {"press on the selected row", 1, true, plain, selected, plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A press released on a row is a click that selects it: every case starts from row 1 selected.
    list->Model().SelectedMmsis = {1002};
    const PointF at = c.pointerRow < 0 ? PointF{600, 500} : FillProbe(c.pointerRow);
    window.OnMove(at.x, at.y);
    if (c.pressed) window.OnDown(at.x, at.y);
    auto p = Paint();
    EXPECT_TRUE(Near(p->At(FillProbe(0).x, FillProbe(0).y), c.row0));
    EXPECT_TRUE(Near(p->At(FillProbe(1).x, FillProbe(1).y), c.row1));
    EXPECT_TRUE(Near(p->At(FillProbe(2).x, FillProbe(2).y), c.row2));
    // The one-pixel gap above each row shows what lies beneath the list.
    EXPECT_EQ(p->At(300, RowTop(1)), (Color{255, 255, 255, 255}));
    if (c.pressed) window.OnUp(at.x, at.y);
    Tick(600);
  }
  Picture("ship_list_rows");
}

TEST_F(ShipListTest, AnEmptyListSaysNoShipsAndARowHidesTheText) {
  uiShipList* list = AddList({});
  const RectF middle{200, 160, 300, 190};
  const Color grey{200, 200, 200, 255};
  EXPECT_GT(Paint()->Count(middle, grey, 30), 10);
  Picture("ship_list_empty");
  list->Model().Ships = {{1001, "ALPHA"}};
  list->Reload();
  EXPECT_EQ(Paint()->Count(middle, grey, 30), 0);
}

TEST_F(ShipListTest, ARowWithoutNameShowsTheNameTheTargetStoreKnows) {
  AddList({{1001, ""}});
  // The name area: right of the number column, above the divider.
  const RectF nameArea{160, RowTop(0) + 3, 395, RowTop(0) + 30};
  const Color white{255, 255, 255, 255};
  EXPECT_EQ(Paint()->Count(nameArea, white, 40), 0);
  AddShip(1001, "EASTERN STAR");
  EXPECT_GT(Paint()->Count(nameArea, white, 40), 20);
}

TEST_F(ShipListTest, ClicksBelowTheLastRowReachTheViewsBeneath) {
  int beneath = 0;
  auto* under = Add<uiView>(kListRect);
  under->onClick = [&beneath](uiView*, float, float) { ++beneath; };
  AddList({{1001, "ALPHA"}, {1002, "BRAVO"}});
  // 30 mm below the list's top: under the two rows.
  Click(250, kListRect.top + 150);
  Tick(600);
  EXPECT_EQ(beneath, 1);
  EXPECT_TRUE(clicked.empty());
  ClickRow(1);
  EXPECT_EQ(beneath, 1);
  ASSERT_EQ(clicked.size(), 1u);
  EXPECT_EQ(clicked[0].Mmsi, 1002);
}

TEST_F(ShipListTest, ScrollingALongListReusesAsManyPacksAsRowsFit) {
  std::vector<TargetShip> ships;
  for (int i = 0; i < 100; ++i) ships.push_back({2000 + i, "SHIP"});
  uiShipList* list = AddList(ships);
  std::set<uiPack*> packs;
  for (float offset = 0; offset <= list->MaxOffset(); offset += 37) {
    list->SetScrollOffset(offset, true);
    packs.insert(list->VisiblePacks().begin(), list->VisiblePacks().end());
  }
  // Five rows fit and one more is partly shown while scrolling.
  EXPECT_LE(packs.size(), 7u);
  EXPECT_GE(list->Model().RecycledPacks.size(), 1u);
}

}  // namespace
}  // namespace Vantir::PanelTest
