// The side shelf and the status bar in the chrome of a root window: placement under the title bar,
// background, the recorded height, clicks on its empty part; and a picture of the whole chrome.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>

#include "render/overlays/ruler.h"
#include "tests/dialogs/chrome_fixture.h"

namespace Vantir::UI::ChromeTest {
namespace {

using SideShelfTest = ChromeWindowTest;

TEST_F(SideShelfTest, HangsBelowTheTitleBarDownToTheStatusBarAndRecordsItsHeight) {
  EXPECT_EQ(shelf->Frame().left, title->Frame().left);
  EXPECT_EQ(shelf->Frame().right, title->Frame().right);
  EXPECT_EQ(shelf->Frame().top, 40);
  EXPECT_EQ(shelf->Frame().bottom, 460);
  EXPECT_EQ(shelf->PanelHeight(), 420);
  EXPECT_EQ(shelf->GetModel()->IndexOfType(kFeatureListBlock), 0);

  window.Root()->SetFrame(RectF{0, 0, 1600, 700});  // the window grows
  EXPECT_EQ(window.Layout(), 0);
  EXPECT_EQ(shelf->PanelHeight(), 620);

  TransShelf loose;
  EXPECT_EQ(loose.PanelHeight(), -1);
}

TEST_F(SideShelfTest, BackgroundIsTranslucentCanBeSwitchedOffAndNeedsAnArea) {
  UiTest::CanvasImage img(1600, 500);
  window.Paint(&img.canvas);  // over white
  const Color bg = img.At(1300, 400);  // below the 60 mm area list
  EXPECT_NEAR(bg.r, 75 + (255 - 75) * 55 / 255, 2);
  EXPECT_NEAR(bg.b, 59 + (255 - 59) * 55 / 255, 2);
  EXPECT_EQ(img.At(1300, 100), (Color{60, 90, 60, 255}));  // the area list panel

  shelf->SetBackgroundVisible(false);
  img.canvas.Clear(Color{255, 255, 255, 255});
  window.Paint(&img.canvas);
  EXPECT_EQ(img.At(1300, 400), (Color{255, 255, 255, 255}));
  EXPECT_EQ(img.At(1300, 100), (Color{60, 90, 60, 255}));  // its blocks are still drawn

  TransShelf flat;
  flat.SetFrame(RectF{0, 100, 100, 100});
  img.canvas.Clear(Color{255, 255, 255, 255});
  flat.onDrawBelow(&flat, &img.canvas);
  EXPECT_EQ(img.At(50, 100), (Color{255, 255, 255, 255}));
}

TEST_F(SideShelfTest, ClickBelowTheLastPanelGoesNowhere) {
  int below = 0;
  window.Root()->onClick = [&](uiView*, float, float) { ++below; };
  Tick(1000);
  Click(1300, 420);
  EXPECT_EQ(below, 0);
  Tick(1000);
  Click(600, 300);  // the chart itself
  EXPECT_EQ(below, 1);
}

TEST_F(SideShelfTest, StatusBarItemsShowTheirCaptionsOrStayBlank) {
  window.RemoveView(kStatusBarId, true);
  ToolbarShelf* bar = AddStatusBar(window, [](int32_t item, uiWindow&, std::string* caption, bool*) {
    if (item == 0) return false;
    *caption = "当前比例尺 1:" + std::to_string(item * 10000);
    return true;
  });
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(window.Layout(), 0);
  EXPECT_EQ(bar->Frame().top, 460);
  UiTest::CanvasImage img(1600, 500);
  window.Paint(&img.canvas);
  Tick(10);  // the entries that grew are laid out again
  window.Paint(&img.canvas);
  auto* first = static_cast<ToolbarItem*>(bar->GetModel()->BlockAt(0));
  auto* second = static_cast<ToolbarItem*>(bar->GetModel()->BlockAt(1));
  EXPECT_EQ(first->Caption(), "");
  EXPECT_EQ(second->Caption(), "当前比例尺 1:10000");
  EXPECT_GT(second->Length(), 30);
  EXPECT_EQ(shelf->Frame().bottom, 460);
}

// The whole chrome as the operator sees it over a chart-blue window: written to CORVANE_PNG_OUT.
TEST_F(SideShelfTest, PictureOfTheChrome) {
  window.RemoveView(kStatusBarId, true);
  AddStatusBar(window, [](int32_t item, uiWindow&, std::string* caption, bool* alert) {
    static const char* texts[] = {"距本船：方位 45.0°, 距离 1.20 nm, 时间 00:12:30", "纬度:30°12.345'N",
                                  "经度:122°05.678'E", "当前比例尺 1:25000", "船位服务未连接"};
    if (item < 0 || size_t(item) >= std::size(texts)) return false;
    *caption = texts[item];
    *alert = item == 4;
    return true;
  });
  window.Root()->onDraw = UiTest::FillWith(Color{170, 200, 230, 255});
  EXPECT_EQ(window.Layout(), 0);
  SetRulerMode(true);
  UiTest::CanvasImage img(1600, 500);
  window.Paint(&img.canvas);
  Tick(10);
  window.OnMove(45, 20);  // hover "设置"
  window.Paint(&img.canvas);
  SetRulerMode(false);
  EXPECT_GT(img.At(200, 3).r, img.At(200, 3).b + 80);  // the ruler entry looks pressed
  if (const char* out = std::getenv("CORVANE_PNG_OUT")) {
    img.canvas.EndDraw();
    cairo_surface_flush(img.image.Pixels());
    cairo_surface_write_to_png(img.image.Pixels(), out);
    img.canvas.BeginDraw();
  }
}

}  // namespace
}  // namespace Vantir::UI::ChromeTest
