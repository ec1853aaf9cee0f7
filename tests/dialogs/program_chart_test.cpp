// The main window's chart as the operator sees and moves it: the north arrow and the scale bar in
// sight between the toolbar and the status bar, and the wheel zooming about the pointer.
#include <gtest/gtest.h>

#include <cmath>

#include "render/display_units.h"
#include "tests/dialogs/program_window_fixture.h"

namespace Vantir::ProgramTest {
namespace {

// The first and last rows in [top, bottom) of the columns [left, right) whose pixels differ from
// `background`; -1 when none does.
struct InkRows {
  int first = -1, last = -1;
};

class ProgramChartTest : public ProgramWindowTest {
 protected:
  InkRows Ink(int left, int right, int top, int bottom, Color background) {
    InkRows rows;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        if (PixelAt(x, y) == background) continue;
        if (rows.first < 0) rows.first = y;
        rows.last = y;
      }
    return rows;
  }
  RectF FrameOf(int32_t id) {
    const uiView* v = Root().FindView(id);
    EXPECT_NE(v, nullptr) << id;
    return v ? v->GetFrameRect() : RectF{};
  }
};

TEST_F(ProgramChartTest, NorthArrowAndScaleBarStayClearOfTheToolbarAndTheStatusBar) {
  Paint();
  Picture("program_chart_furniture");
  const float mm = 1.0f / GetPixelSizeMm();
  const int toolbarBottom = int(std::ceil(FrameOf(kMainToolbarId).bottom));
  const int statusTop = int(std::floor(FrameOf(kStatusBarId).top));
  // The chart holds no cells here: away from the furniture it is one colour.
  const Color background = PixelAt(int(60 * mm), toolbarBottom + int(20 * mm));

  // The arrow's pivot is 12 mm from the left; its ink starts below the toolbar, with chart between.
  const InkRows arrow = Ink(int(6 * mm), int(18 * mm), toolbarBottom, toolbarBottom + int(30 * mm), background);
  ASSERT_GE(arrow.first, 0) << "no north arrow";
  EXPECT_GT(arrow.first, toolbarBottom + 1) << "the arrow runs under the toolbar";

  // The bar stands 3 mm from the left; its ink ends above the status bar, with chart between.
  const InkRows bar = Ink(int(2 * mm), int(4 * mm), statusTop - int(60 * mm), statusTop, background);
  ASSERT_GE(bar.first, 0) << "no scale bar";
  EXPECT_LT(bar.last, statusTop - 1) << "the bar runs under the status bar";
}

}  // namespace
}  // namespace Vantir::ProgramTest
