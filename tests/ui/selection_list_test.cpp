// The single-choice list in a root window: selection by value (tolerance, first match, none),
// row clicks selecting and reporting, the empty state's dark fill and text, the row fills for
// selected, hovered and plain rows, and one-line rows of a fixed height whatever their label.
#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.h"
#include "ui/lists/selection_list.h"

namespace Vantir::UiTest {
namespace {

using UI::uiSelectionList;

class SelectionListTest : public WindowTest {
 protected:
  uiSelectionList* AddList(std::vector<OP::SelectionItem> items) {
    auto* list = Add<uiSelectionList>(RectF{100, 100, 300, 300});
    list->Model().Items = std::move(items);
    list->OnSelect = [this] { ++selects; };
    window.Layout();
    Tick();
    return list;
  }
  Color PaintAt(float x, float y) {
    CanvasImage img(800, 600);
    window.Paint(&img.canvas);
    return img.At(static_cast<int>(x), static_cast<int>(y));
  }
  // Row i of a list at the fixture's place: 40 px (8 mm) each.
  static PointF Row(int i) { return PointF{110, 100 + 40.0f * i + 20}; }
  int selects = 0;
};

TEST_F(SelectionListTest, SelectByValueTakesTheFirstMatchWithinTheToleranceOrNothing) {
  uiSelectionList* list = AddList({{"一", 1}, {"二", 2}, {"也是二", 2}, {"十分之一", 0.1f}});
  UI::uiSelectionModel& m = list->Model();
  struct Case {
    float value;
    int32_t selected;
  };
  for (const Case c : {Case{2, 1}, Case{0.1000001f, 3}, Case{1, 0}, Case{5, -1}, Case{2.01f, -1}}) {
    SCOPED_TRACE(c.value);
    m.Selected = 0;
    m.SelectByValue(c.value);
    EXPECT_EQ(m.Selected, c.selected);
  }
  EXPECT_EQ(m.GetSelectedItem().Label, "");
  EXPECT_FLOAT_EQ(m.GetSelectedItem().Value, 0);
  EXPECT_EQ(m.ItemAt(4).Label, "");
  EXPECT_EQ(m.ItemAt(-1).Label, "");
  EXPECT_EQ(m.PackAt(4, 100), nullptr);
  EXPECT_EQ(selects, 0);  // selecting by value reports nothing
}

TEST_F(SelectionListTest, ClicksSelectTheRowAndReportEveryTimeEvenTheSameRow) {
  uiSelectionList* list = AddList({{"慢", 0.5f}, {"常速", 1}, {"快", 2}});
  for (int row : {2, 0, 0}) {
    const PointF p = Row(row);
    Click(p.x, p.y);
    Tick(600);
    EXPECT_EQ(list->Model().Selected, row);
  }
  EXPECT_EQ(selects, 3);
  const PointF below = Row(5);  // under the last row: no row there
  Click(below.x, below.y);
  Tick(600);
  EXPECT_EQ(selects, 3);
  EXPECT_EQ(list->Model().Selected, 0);
}

TEST_F(SelectionListTest, RowsAreEightMillimetresWhateverTheLabel) {
  uiSelectionList* list = AddList({{"短", 0}, {std::string(200, 'W'), 1}, {"", 2}});
  EXPECT_NEAR(list->ContentLength(), 120, 0.01);
  EXPECT_NEAR(list->ItemOffset(2), 80, 0.01);
  // The long label stays on its own row: the row below shows no text.
  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  int light = 0;
  for (int y = 182; y < 198; ++y) {
    for (int x = 102; x < 298; ++x) light += img.At(x, y).g > 200;
  }
  EXPECT_EQ(light, 0);
}

TEST_F(SelectionListTest, EmptyListShowsNoDataAndAFilledListNeverDoes) {
  uiSelectionList* list = AddList({});
  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  const Color fill = img.At(105, 105);
  EXPECT_LT(fill.r, 120);  // (75, 73, 59, 200) over white
  int light = 0;
  for (int y = 190; y < 210; ++y) {
    for (int x = 150; x < 250; ++x) light += img.At(x, y).r > 180 && img.At(x, y).r < 230;
  }
  EXPECT_GT(light, 10);  // the grey "没有数据" in the middle

  list->Model().Items = {{"一", 1}};
  list->Reload();
  CanvasImage filled(800, 600);
  window.Paint(&filled.canvas);
  EXPECT_EQ(filled.At(105, 250), (Color{255, 255, 255, 255}));  // below the one row: untouched
}

TEST_F(SelectionListTest, SelectedRowStaysBlueWhileHoveredAndOthersTurnTeal) {
  uiSelectionList* list = AddList({{"一", 1}, {"二", 2}, {"三", 3}});
  list->Model().SelectByValue(2);
  const Color plain = PaintAt(Row(0).x, Row(0).y);
  EXPECT_LT(plain.b, 120);
  window.OnMove(Row(1).x, Row(1).y);
  const Color selectedHovered = PaintAt(Row(1).x, Row(1).y);
  EXPECT_GT(selectedHovered.b, 230);
  EXPECT_LT(selectedHovered.r, 90);
  window.OnMove(Row(2).x, Row(2).y);
  const Color teal = PaintAt(Row(2).x, Row(2).y);
  EXPECT_GT(teal.g, 120);
  EXPECT_LT(teal.r, 60);
  EXPECT_GT(PaintAt(Row(1).x, Row(1).y).b, 230);
  // The one-pixel gap at the top of a row shows what lies beneath.
  EXPECT_EQ(PaintAt(Row(1).x, 140), (Color{255, 255, 255, 255}));
}

}  // namespace
}  // namespace Vantir::UiTest
