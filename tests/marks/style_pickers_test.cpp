// The style pickers on their own in a window: the point grid's geometry and cells, the choice that
// clears the red frame, and the line, area and symbol previews probed pixel by pixel.
#include "marks/style_pickers.h"

#include <gtest/gtest.h>

#include <memory>

#include "presentation/mark_styles.h"
#include "tests/marks/mark_panel_fixture.h"

namespace Vantir {
namespace {

using MarksTest::MarkPanelTest;
using MarksTest::RowRect;

bool IsWhite(Color c) { return c.r > 245 && c.g > 245 && c.b > 245; }

class StylePickersTest : public MarkPanelTest {
 protected:
  template <typename List>
  List* Place(List* list, const RectF& r) {
    UiTest::PlaceAt(list, r);
    EXPECT_TRUE(window.Root()->AddChild(list));
    window.Layout();
    list->Reload();
    return list;
  }
  // The window painted once into an image for probing.
  std::unique_ptr<UiTest::CanvasImage> Snapshot() {
    auto img = std::make_unique<UiTest::CanvasImage>(800, 600);
    window.Paint(&img->canvas);
    return img;
  }
  // Whether any pixel of the rectangle (stepping by 2) is not white.
  static bool Inked(UiTest::CanvasImage& img, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; x += 2) {
        if (!IsWhite(img.At(x, y))) return true;
      }
    }
    return false;
  }
};

TEST_F(StylePickersTest, PointGridHasFiveCellsARowAndChoosesByClick) {
  auto* grid = Place(new uiPointStyleList(117), RectF{20, 20, 520, 580});
  float width = 500, height = 0;
  grid->Model().ItemSize(0, width, height);
  EXPECT_FLOAT_EQ(height, 6 * (100 + 10));  // 26 styles: six rows of 100 + 2 mm
  ASSERT_EQ(grid->VisiblePacks().size(), 1u);
  uiPack* cells = grid->VisiblePacks()[0];
  EXPECT_EQ(cells->ViewCount(), 26u);
  const RectF last = MarksTest::WindowRectOf(*cells, 26);  // the sixth row holds index 25 alone
  EXPECT_FLOAT_EQ(last.left, 20);
  EXPECT_FLOAT_EQ(last.top, 20 + 5 * 110);

  int32_t calls = 0, chosen = -1;
  grid->onSelected = [&](int32_t i) {
    ++calls;
    chosen = i;
  };
  grid->SetErrorFrame(true);
  EXPECT_EQ(Snapshot()->At(20, 300), (Color{230, 0, 0, 255}));  // the red frame on the list's edge
  const RectF cell = MarksTest::WindowRectOf(*cells, 19);  // 陆标, index 18
  ClickAt(MarksTest::CentreOf(cell));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(chosen, 18);
  EXPECT_FALSE(grid->HasErrorFrame());
  window.OnMove(700, 300);  // the pointer leaves the cell
  auto img = Snapshot();
  const Color plain = img->At(20, 300);  // the thin grey frame again
  EXPECT_TRUE(plain.r == plain.g && plain.g == plain.b && plain.r < 200) << int(plain.r) << "," << int(plain.g);
  // The chosen cell is framed in blue one pixel inside; its symbol sits above its name, and the
  // symbol-less "默认符号" shows its name alone.
  EXPECT_EQ(img->At(int(cell.left) + 1, int((cell.top + cell.bottom) / 2)), (Color{30, 30, 200, 255}));
  EXPECT_TRUE(Inked(*img, int(cell.left) + 10, int(cell.top) + 10, int(cell.right) - 10, int(cell.top + cell.Height() * 0.6f)));
  const RectF bare = MarksTest::WindowRectOf(*cells, 1);
  EXPECT_FALSE(Inked(*img, int(bare.left) + 10, int(bare.top) + 10, int(bare.right) - 10, int(bare.top + bare.Height() * 0.5f)));
  EXPECT_TRUE(Inked(*img, int(bare.left) + 10, int(bare.top + bare.Height() * 0.6f), int(bare.right) - 10, int(bare.bottom) - 5));
  Picture("point_style_grid");

  grid->HideAndClear(true);
  EXPECT_EQ(grid->Model().selectedIndex, -1);
  EXPECT_EQ(grid->visibility, uiView::kCollapsed);
}

TEST_F(StylePickersTest, LineAndAreaRowsPreviewTheirStyles) {
  auto* lines = Place(new uiSymbolList(2, 118), RectF{20, 20, 390, 580});
  auto* areas = Place(new uiSymbolList(3, 119), RectF{410, 20, 780, 580});
  ASSERT_EQ(lines->GetItemCount(), LineMarkStyles().Count());
  ASSERT_EQ(areas->GetItemCount(), AreaMarkStyles().Count());
  float w = 370, h = 0;
  lines->Model().ItemSize(0, w, h);
  EXPECT_FLOAT_EQ(h, 50);   // 10 mm
  areas->Model().ItemSize(0, w, h);
  EXPECT_FLOAT_EQ(h, 100);  // 20 mm

  // "实线" (LS(SOLD,2,CHMGD)): a horizontal line through the middle of the row, nothing above it.
  auto img = Snapshot();
  const RectF line = RowRect(lines, 2);
  const int mid = int((line.top + line.bottom) / 2);
  const int x = int((line.left + line.right) / 2);
  EXPECT_FALSE(IsWhite(img->At(x, mid)));
  EXPECT_TRUE(IsWhite(img->At(x, mid - 6)));

  // "默认面" (AC(CHYLW,64);LS(SOLD,1,CHGRF)): a light yellow rectangle inset by a quarter of the row.
  const RectF area = RowRect(areas, 0);
  const Color inside = img->At(int((area.left + area.right) / 2), int((area.top + area.bottom) / 2));
  EXPECT_GT(inside.r, 200);
  EXPECT_GT(inside.g, 200);
  EXPECT_LT(inside.b, inside.r - 20);  // yellow at alpha 64 over white
  EXPECT_TRUE(IsWhite(img->At(int((area.left + area.right) / 2), int(area.top) + 10)));  // within the inset

  // A click selects a row: the selected fill and the handler, which clears the error frame.
  int32_t chosen = -1;
  areas->onSelected = [&chosen](int32_t i) { chosen = i; };
  areas->SetErrorFrame(true);
  ClickRow(areas, 1);
  EXPECT_EQ(chosen, 1);
  EXPECT_FALSE(areas->HasErrorFrame());
  window.OnMove(5, 5);
  const RectF picked = RowRect(areas, 1);
  const Color fill = Snapshot()->At(int(picked.left) + 4, int(picked.top) + 4);
  EXPECT_LT(fill.r, fill.b);  // (51, 133, 255, 64) over white
  Picture("symbol_pickers_lines_areas");
}

TEST_F(StylePickersTest, PointRowsFitTheirSymbols) {
  auto* points = Place(new uiSymbolList(1, 117), RectF{20, 20, 390, 580});
  float w = 370, h = 0;
  points->Model().ItemSize(1, w, h);  // "无符号": no symbol, the least height
  EXPECT_FLOAT_EQ(h, 40);
  auto img = Snapshot();
  const RectF empty = RowRect(points, 1);
  EXPECT_FALSE(Inked(*img, int(empty.left) + 12, int(empty.top) + 2, int(empty.right) - 6, int(empty.bottom) - 2));
  // "锚泊区" (index 5): a tall symbol makes a taller row, and it is drawn in it.
  points->Model().ItemSize(5, w, h);
  EXPECT_GT(h, 40);
  const RectF anchor = RowRect(points, 5);
  EXPECT_FLOAT_EQ(anchor.Height(), h);
  EXPECT_TRUE(Inked(*img, int(anchor.left) + 12, int(anchor.top) + 2, int(anchor.right) - 6, int(anchor.bottom) - 2));
  Picture("symbol_picker_points");
}

}  // namespace
}  // namespace Vantir
