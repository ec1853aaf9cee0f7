// The application title bar in a root window on an image canvas: button placement, the bar's
// clock and battery drawing, the side shelf arrow and the window buttons.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/root_parts.h"
#include "dialogs/app_title.h"
#include "render/canvas/display_units.h"
#include "tests/ui/ui_fixture.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UI {
namespace {

using UiTest::CanvasImage;

class AppTitleTest : public UiTest::WindowTest {
 protected:
  AppTitleTest() {
    ApplyUiPalette(0);
    SetPixelSizeMm(0.2f);
    window.SetUnitScale(0.2f);  // 5 px per mm: the bar is x 400..800, y 0..40
    title = new AppTitle();
    EXPECT_TRUE(window.AddView(title));
    title->Build();
    title->SetTimeSource([] { return int64_t{1'709'802'300}; });  // 2024-03-07 09:05 UTC
    title->SetBatterySource([this] { return battery; });
    EXPECT_EQ(window.Layout(), 0);
  }
  ~AppTitleTest() override { SetMainWindowControls({}); }

  RectF FrameOf(int32_t id) { return window.FindView(id)->Frame(); }
  void Paint(CanvasImage& img) {
    img.canvas.Clear(Color{0, 0, 0, 255});
    window.Paint(&img.canvas);
  }
  // Pixels in the rectangle whose colour leans clearly to red or to green.
  static int CountLeaning(CanvasImage& img, const RectI& r, bool red) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const Color c = img.At(x, y);
        if (red ? (c.r > c.g + 80) : (c.g > c.r + 80)) ++n;
      }
    return n;
  }

  AppTitle* title = nullptr;
  int32_t battery = 57;
};

TEST_F(AppTitleTest, ButtonsAreFiveMillimetreSquaresAtTheirPlaces) {
  EXPECT_EQ(title->Frame().left, 400);
  EXPECT_EQ(title->Frame().bottom, 40);
  struct Case {
    int32_t id;
    float left;
  };
  for (const Case& c : {Case{AppTitle::kCloseId, 767.5f}, Case{AppTitle::kFullScreenId, 737.5f},
                        Case{AppTitle::kMinimizeId, 707.5f}, Case{AppTitle::kShelfArrowId, 407.5f}}) {
    const RectF r = FrameOf(c.id);
    EXPECT_FLOAT_EQ(r.left, c.left) << c.id;
    EXPECT_FLOAT_EQ(r.Width(), 25) << c.id;
    EXPECT_FLOAT_EQ(r.top, 7.5f) << c.id;
    EXPECT_FLOAT_EQ(r.bottom, 32.5f) << c.id;
  }
}

TEST_F(AppTitleTest, ClockTextHasTwoDigitFieldsAndTwentyFourHours) {
  EXPECT_EQ(TitleClockText(1'709'802'300), "03-07 09:05");
  EXPECT_EQ(TitleClockText(1'704'067'140), "12-31 23:59");
}

// Nothing else may repaint the window for minutes (no ships, no input): the bar itself asks for
// the repaint that shows the next minute, and only then.
TEST_F(AppTitleTest, TheClockAsksForARepaintWhenItsMinutePasses) {
  int64_t now = 1'709'802'300;  // 09:05:00
  title->SetTimeSource([&now] { return now; });
  CanvasImage img(800, 60);
  Paint(img);
  window.TakeDirty();
  struct Step {
    int64_t seconds;  // since 09:05:00
    bool repaint;
  };
  for (const Step& s : {Step{1, false}, Step{59, false}, Step{60, true}}) {
    now = 1'709'802'300 + s.seconds;
    for (int i = 0; i < 3; ++i) Tick(500);
    EXPECT_EQ(window.TakeDirty(), s.repaint) << s.seconds << " s after 09:05";
  }
  // Once the new minute is drawn the bar is quiet again.
  Paint(img);
  window.TakeDirty();
  for (int i = 0; i < 3; ++i) Tick(500);
  EXPECT_FALSE(window.TakeDirty());
}

TEST_F(AppTitleTest, BatteryLevelIsGreenAboveTwentyRedAtTwentyAndAbsentWithoutBattery) {
  CanvasImage img(800, 60);
  // The clock starts 8.5 mm in (x 442.5) and the level follows it; both fit left of x 700.
  const RectI textBand{440, 5, 700, 35};
  battery = 21;
  Paint(img);
  EXPECT_GT(CountLeaning(img, textBand, false), 10);
  EXPECT_EQ(CountLeaning(img, textBand, true), 0);
  battery = 20;
  Paint(img);
  EXPECT_GT(CountLeaning(img, textBand, true), 10);
  EXPECT_EQ(CountLeaning(img, textBand, false), 0);
  battery = 255;
  Paint(img);
  EXPECT_EQ(CountLeaning(img, textBand, true) + CountLeaning(img, textBand, false), 0);
  // The clock itself is drawn in white from 8.5 mm on, and nothing of it lies left of that.
  int white = 0, early = 0;
  for (int y = 5; y < 35; ++y) {
    for (int x = 436; x < 442; ++x) early += img.At(x, y).r > 150;
    for (int x = 443; x < 520; ++x) white += img.At(x, y).r > 150;
  }
  EXPECT_GT(white, 20);
  EXPECT_EQ(early, 0);
  // The bar's own fill, between the arrow and the clock's glyphs, over the black canvas.
  const Color fill = img.At(436, 3);
  EXPECT_NEAR(fill.r, 48 * 208 / 255, 2);
  EXPECT_NEAR(fill.b, 56 * 208 / 255, 2);
}

TEST_F(AppTitleTest, ArrowHidesAndShowsTheSideShelfAndDrawsItsState) {
  Click(420, 20);  // no side shelf yet: nothing
  auto* shelf = Add(RectF{600, 40, 800, 600}, nullptr, kSideShelfId);
  Click(420, 20);
  EXPECT_EQ(shelf->visibility, uiView::kCollapsed);
  CanvasImage img(800, 60);
  Paint(img);
  // "▽" is widest at its top and "△" at its bottom: compare white in the top and bottom rows.
  auto rowWhite = [&](int y) {
    int n = 0;
    for (int x = 408; x < 432; ++x) n += img.At(x, y).r > 150 && img.At(x, y).b > 150;
    return n;
  };
  auto topHeavy = [&] {
    int top = 0, bottom = 0;
    for (int y = 10; y < 20; ++y) top += rowWhite(y);
    for (int y = 21; y < 31; ++y) bottom += rowWhite(y);
    return top > bottom;
  };
  EXPECT_TRUE(topHeavy());
  Tick(1000);
  Click(420, 20);
  EXPECT_EQ(shelf->visibility, uiView::kShown);
  Paint(img);
  EXPECT_FALSE(topHeavy());
}

TEST_F(AppTitleTest, WindowButtonsReachTheMainWindowAndDoubleClicksStopThere) {
  int quits = 0, minimises = 0;
  std::vector<bool> windowed;
  SetMainWindowControls({.quit = [&] { ++quits; },
                         .setFullScreen = [&](bool w) { windowed.push_back(w); },
                         .minimize = [&] { ++minimises; }});
  int below = 0;
  window.Root()->onDoubleClick = [&](uiView*, float, float) { ++below; };

  Click(750, 20);
  EXPECT_FALSE(title->FullScreen());
  Tick(1000);
  Click(750, 20);
  EXPECT_TRUE(title->FullScreen());
  EXPECT_EQ(windowed, (std::vector<bool>{true, false}));

  Tick(1000);
  Click(720, 20);
  EXPECT_EQ(minimises, 1);
  Tick(1000);
  Click(780, 20);
  Click(780, 20);  // a double click on the close button
  EXPECT_EQ(quits, 2);
  EXPECT_EQ(below, 0);
}

TEST_F(AppTitleTest, ButtonsWithoutControlsDoNothingButTheGlyphFollowsFullScreen) {
  CanvasImage img(800, 60);
  Paint(img);
  // The full-screen look fills a band along the top of the glyph's rectangle (y 13.5..16.5).
  EXPECT_GT(img.At(750, 15).r, 150);
  Click(750, 20);
  EXPECT_FALSE(title->FullScreen());
  Paint(img);
  EXPECT_LT(img.At(750, 15).r, 150);
}

}  // namespace
}  // namespace Vantir::UI

namespace Vantir::UI {
namespace {

// With CORVANE_PNG_OUT set, the bar is also written as a picture to look at.
TEST_F(AppTitleTest, PictureOfTheBarWithTheShelfHidden) {
  auto* shelf = Add(RectF{600, 40, 800, 600}, nullptr, kSideShelfId);
  shelf->onDraw = UiTest::FillWith(Color{75, 73, 59, 200});
  Click(420, 20);
  window.OnMove(750, 20);  // hover the full-screen button
  CanvasImage img(800, 60);
  img.canvas.Clear(Color{170, 200, 230, 255});
  window.Paint(&img.canvas);
  EXPECT_EQ(shelf->visibility, uiView::kCollapsed);
  const Color hovered = img.At(740, 10);  // inside the full-screen button, off its glyph
  EXPECT_GT(hovered.b, hovered.r + 60);
  if (const char* out = std::getenv("CORVANE_PNG_OUT")) {
    img.canvas.EndDraw();
    cairo_surface_flush(img.image.Pixels());
    cairo_surface_write_to_png(img.image.Pixels(), out);
    img.canvas.BeginDraw();
  }
}

}  // namespace
}  // namespace Vantir::UI
