// The progress label's bar (none at 0, half at 50, whole and clamped above 100, none and clamped
// below 0, covered by a background) and the switch's pill, knob and pointer veil, in pixels.
#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.h"
#include "ui/widgets/progress_text_view.h"
#include "ui/widgets/switch_view.h"

namespace Vantir::UiTest {
namespace {

class ProgressTest : public WindowTest {
 protected:
  // Each call repaints the whole window into a fresh image, so a probe sees the state as it is at
  // that moment and nothing left from an earlier paint.
  Color PaintAt(int x, int y) {
    CanvasImage img(800, 600);
    window.Paint(&img.canvas);
    return img.At(x, y);
  }
};

bool IsBarGreen(Color c) { return c.r == 0 && c.g == 128 && c.b == 0; }

TEST_F(ProgressTest, BarGrowsFromTheLeftAndPercentIsClamped) {
  auto* p = Add<uiExTextView>(RectF{100, 100, 300, 140});
  ASSERT_EQ(window.Layout(), 0);
  struct Case {
    int32_t percent;
    bool at110, at190, at210, at290;
    int32_t kept;
  };
  // The label is 200 px wide from x 100, so 50 percent ends the bar at x 200: the probe at 190 is
  // green and the one at 210 is not.
  const Case cases[] = {
      {0, false, false, false, false, 0},
      {50, true, true, false, false, 50},
      {250, true, true, true, true, 100},
      {-30, false, false, false, false, 0},
  };
  for (const Case& c : cases) {
    p->percent = c.percent;
    CanvasImage img(800, 600);
    window.Paint(&img.canvas);
    EXPECT_EQ(IsBarGreen(img.At(110, 120)), c.at110) << c.percent;
    EXPECT_EQ(IsBarGreen(img.At(190, 120)), c.at190) << c.percent;
    EXPECT_EQ(IsBarGreen(img.At(210, 120)), c.at210) << c.percent;
    EXPECT_EQ(IsBarGreen(img.At(290, 120)), c.at290) << c.percent;
    EXPECT_FALSE(IsBarGreen(img.At(90, 120))) << c.percent;
    // Read after the paint, because the field itself must then hold the clamped value: 250 has
    // become 100 and -30 has become 0.
    EXPECT_EQ(p->percent, c.kept);
  }
}

TEST_F(ProgressTest, TheLabelDrawsOverTheBar) {
  auto* p = Add<uiExTextView>(RectF{100, 100, 300, 140});
  ASSERT_EQ(window.Layout(), 0);
  p->percent = 100;
  p->Text = "查询";
  p->TextColor = Color{255, 255, 255, 255};
  CanvasImage img(800, 600);
  window.Paint(&img.canvas);
  int white = 0;
  // Counts pure white pixels in a 40 px strip around the label's middle, since the exact place of
  // the glyph strokes depends on the font.
  for (int x = 180; x < 220; ++x) white += img.At(x, 120) == Color{255, 255, 255, 255};
  EXPECT_GT(white, 0);
  EXPECT_TRUE(IsBarGreen(img.At(110, 120)));
  // The percent is still 100 here, so blue at a spot that was green shows the background covering
  // the bar.
  p->BackColor = Color{0, 0, 255, 255};
  EXPECT_EQ(PaintAt(110, 120), (Color{0, 0, 255, 255}));
}

TEST_F(ProgressTest, SwitchDrawsItsStateAndAVeilUnderThePointer) {
  auto* s = new uiSwitch;
  s->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Px(100)));
  s->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Px(100)));
  ASSERT_TRUE(window.AddView(s));
  ASSERT_EQ(window.Layout(), 0);
  EXPECT_FLOAT_EQ(s->Frame().Width(), 40);  // 8 mm
  EXPECT_FLOAT_EQ(s->Frame().Height(), 25);  // 5 mm
  // Off: grey pill, knob at the left (radius 12.5 - 1.5 = 11 px, 2.2 mm).
  EXPECT_EQ(PaintAt(137, 112), (Color{133, 133, 133, 255}));
  // The knob's centre is 12.5 px from the pill's end: x 112.5 when off, 127.5 when on.
  EXPECT_EQ(PaintAt(112, 112), (Color{255, 255, 255, 255}));
  EXPECT_NEAR(PaintAt(112, 100).g, 133, 2);  // 12 px above the knob's centre: the pill
  s->on = true;
  // x 103 is now bare pill, as the knob's left edge has moved to about 116.
  EXPECT_EQ(PaintAt(103, 112), (Color{80, 193, 251, 255}));
  EXPECT_EQ(PaintAt(127, 112), (Color{255, 255, 255, 255}));
  s->onClick = [](uiView* v, float, float) { static_cast<uiSwitch*>(v)->on ^= true; };
  window.OnMove(105, 112);
  // The checks fix only the direction of the blend, less blue and more red than the plain pill,
  // not the veil's exact colour.
  const Color veiled = PaintAt(103, 112);
  EXPECT_LT(veiled.b, 251);
  EXPECT_GT(veiled.r, 80);
  Click(105, 112);
  Tick(600);
  EXPECT_FALSE(s->on);
}

}  // namespace
}  // namespace Vantir::UiTest
