// The slider in a root window at 0.2 mm per pixel: its track ends with and without step buttons,
// drags that follow the pointer and report each step and the release, step clicks with clamping
// and whole numbers, a range of one value, code changes that call nothing, and its pixels (filled
// part, thumb, tip bubble, hovered step button, scale labels).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render/canvas/display_units.h"
#include "tests/ui/ui_fixture.h"
#include "ui/widgets/slider_view.h"

namespace Vantir::UiTest {
namespace {

// 400 x 80 px: 80 px is the slider's default 16 mm, so every size keeps its default.
constexpr RectF kSliderRect{100, 100, 500, 180};

class SliderTest : public WindowTest {
 protected:
  SliderTest() {
    SetPixelSizeMm(0.2f);
    slider = Add<uiSliderView>(kSliderRect);
    slider->OnValueStepped = [this](float v) { stepped.push_back(v); };
    slider->OnValueChanging = [this](float v) { changing.push_back(v); };
    slider->OnValueReleased = [this](float v) { released.push_back(v); };
    EXPECT_EQ(window.Layout(), 0);
    Paint();
  }
  void Paint() {
    image = std::make_unique<CanvasImage>(800, 600);
    window.Paint(&image->canvas);
  }
  void Drag(float fromX, const std::vector<float>& toX) {
    const float y = 150;
    window.OnDown(fromX, y);
    for (float x : toX) {
      Tick();
      window.OnMove(x, y);
    }
    window.OnUp(toX.back(), y);
    Tick(600);
  }
  int CallCount() const { return int(stepped.size() + changing.size() + released.size()); }

  uiSliderView* slider = nullptr;
  std::unique_ptr<CanvasImage> image;
  std::vector<float> stepped, changing, released;
};

TEST_F(SliderTest, TrackEndsLeaveRoomForTheButtonsOrTheBareInset) {
  EXPECT_NEAR(slider->TrackLeft(), 100 + 39, 1e-3);  // 7.8 mm
  EXPECT_NEAR(slider->TrackRight(), 500 - 39, 1e-3);
  EXPECT_NEAR(slider->MinusRect().Width(), 25, 1e-3);
  EXPECT_NEAR(slider->PlusRect().right, 500 - 2.5f, 1e-3);
  slider->SetStepButtonsVisible(false);
  Paint();
  EXPECT_NEAR(slider->TrackLeft(), 100 + 25, 1e-3);  // 5 mm
  EXPECT_NEAR(slider->TrackRight(), 500 - 25, 1e-3);
  EXPECT_FLOAT_EQ(slider->MinusRect().Width(), 0);
  EXPECT_FLOAT_EQ(slider->PlusRect().Width(), 0);
}

TEST_F(SliderTest, DragFollowsThePointerReportsEveryStepAndTheReleaseOnce) {
  const float left = slider->TrackLeft(), right = slider->TrackRight();
  const float quarter = left + (right - left) / 4;
  Drag(left, {left + 30, quarter, right + 50});
  ASSERT_FALSE(changing.empty());
  EXPECT_NEAR(changing[changing.size() - 2], 25, 1e-3);
  EXPECT_FLOAT_EQ(changing.back(), 100);  // beyond the track end: the maximum
  ASSERT_EQ(released.size(), 1u);
  EXPECT_FLOAT_EQ(released[0], 100);
  EXPECT_FLOAT_EQ(slider->GetValue(), 100);
  EXPECT_FALSE(slider->IsDragging());
  EXPECT_TRUE(stepped.empty());  // a drag is no click
  for (size_t i = 1; i < changing.size(); ++i) EXPECT_NE(changing[i], changing[i - 1]) << "one report per move";
  EXPECT_LE(changing.size(), 3u);

  changing.clear();
  Drag(right, {right - 30, left - 80});
  EXPECT_FLOAT_EQ(changing.back(), 0);  // before the track: the minimum
}

TEST_F(SliderTest, WholeNumbersRoundDragsAndSteps) {
  slider->SetWholeNumbers(true);
  slider->SetRange(-10, 10);
  const float left = slider->TrackLeft(), right = slider->TrackRight();
  Drag(left, {left + 30, left + (right - left) * 0.52f});
  EXPECT_FLOAT_EQ(released.back(), 0);  // 0.4 rounds to 0

  struct Case {
    float start;
    bool plus;
    float expected;
  };
  const Case cases[] = {{2, true, 3}, {-2, false, -3}, {2, false, 2}, {9.5f, true, 10}};
  for (const Case& c : cases) {
    slider->SetValue(c.start);
    const PointF button = (c.plus ? slider->PlusRect() : slider->MinusRect()).Center();
    Click(button.x, button.y);
    Tick(600);
    EXPECT_FLOAT_EQ(slider->GetValue(), c.expected) << c.start << (c.plus ? " +" : " -");
  }
}

TEST_F(SliderTest, StepClicksClampAndEveryClickReports) {
  slider->SetValue(100);
  Click(slider->PlusRect().Center().x, 150);
  Tick(600);
  EXPECT_FLOAT_EQ(slider->GetValue(), 100);
  ASSERT_EQ(stepped.size(), 1u);
  EXPECT_FLOAT_EQ(stepped[0], 100);

  Click(slider->MinusRect().Center().x, 150);
  Tick(600);
  EXPECT_FLOAT_EQ(slider->GetValue(), 99.5f);
  Click(300, 170);  // on neither button
  Tick(600);
  ASSERT_EQ(stepped.size(), 3u);
  EXPECT_FLOAT_EQ(stepped[2], 99.5f);
}

TEST_F(SliderTest, ARangeOfOneValueIgnoresDragsButStillSteps) {
  slider->SetRange(5, 5);
  slider->SetValue(5);
  Paint();
  EXPECT_NEAR(slider->ThumbRect().Center().x, slider->TrackLeft(), 1e-3);
  Drag(300, {330, 400});
  EXPECT_TRUE(changing.empty());
  EXPECT_FLOAT_EQ(slider->GetValue(), 5);
  Click(slider->PlusRect().Center().x, 150);
  Tick(600);
  EXPECT_FLOAT_EQ(slider->GetValue(), 5);  // 5.5 clamped
  EXPECT_EQ(stepped.size(), 1u);
}

TEST_F(SliderTest, CodeChangesCallNothingAndAFixedSliderIgnoresTheUser) {
  slider->SetValue(40);
  slider->SetRange(0, 50);
  EXPECT_FLOAT_EQ(slider->GetValue(), 40);
  slider->SetValue(70);  // not clamped
  EXPECT_FLOAT_EQ(slider->GetValue(), 70);
  slider->SetAdjustable(true);
  EXPECT_FLOAT_EQ(slider->GetValue(), 0);  // reset even when turned on
  EXPECT_EQ(CallCount(), 0);

  slider->SetAdjustable(false);
  slider->SetValue(20);
  Click(slider->PlusRect().Center().x, 150);
  Tick(600);
  Drag(200, {230, 400});
  EXPECT_FLOAT_EQ(slider->GetValue(), 20);
  EXPECT_EQ(CallCount(), 0);
}

TEST_F(SliderTest, PixelsShowFilledPartThumbTipAndHoveredButton) {
  slider->SetValue(50);
  Paint();
  const float cy = 180 - 29;  // bottom - (scale band + track half height)
  const float thumbX = slider->ThumbRect().Center().x;
  EXPECT_NEAR(thumbX, 300, 1e-3);
  const Color filled = image->At(200, int(cy));
  EXPECT_GT(filled.r, 220);  // (250, 225, 0, 200) over the grey track over white
  EXPECT_LT(filled.b, 80);
  const Color track = image->At(400, int(cy));
  EXPECT_NEAR(track.r, track.b, 2);  // grey
  EXPECT_LT(track.r, 180);
  // The bubble's outline crosses the vertical through the thumb 4 tip steps (30 px) above the
  // thumb's top; the value "50.0" is written inside.
  const float y0 = cy - 9;
  int outline = 255;
  for (int y = int(y0 - 32); y <= int(y0 - 28); ++y) outline = std::min<int>(outline, image->At(int(thumbX) + 10, y).r);
  EXPECT_LT(outline, 245);
  EXPECT_GT(image->At(int(thumbX) + 10, int(y0 - 24)).r, 250);  // inside the box: not filled
  bool text = false;
  for (int x = int(thumbX) - 15; x < thumbX + 15; ++x) text |= image->At(x, int(y0 - 15)).r < 235;
  EXPECT_TRUE(text);

  const PointF plus = slider->PlusRect().Center();
  Click(700, 500);  // the mouse position is known once a button went down and up
  Tick(600);
  const Color before = image->At(int(plus.x) + 5, int(plus.y) + 5);
  window.OnMove(plus.x, plus.y);
  Paint();
  const Color hovered = image->At(int(plus.x) + 5, int(plus.y) + 5);
  EXPECT_GT(hovered.b, hovered.r + 60);  // (0, 120, 232, 200)
  EXPECT_GT(before.r, 240);
}

TEST_F(SliderTest, ScaleWritesTheMinimumCutTowardsZeroAndTheMaximumRoundedUp) {
  slider->SetRange(-2.5f, 2.5f);
  slider->SetValueTipVisible(false);
  Paint();
  // The same labels written by hand with the slider's font at the slider's places.
  CanvasImage expected(800, 600);
  const float top = 180 - 29 + 5 + 2.5f;  // cy + filled half height + margin
  expected.canvas.SetFont(std::string(), 22.5f);
  expected.canvas.SetTextColor(Color{200, 200, 200, 200});
  expected.canvas.DrawText(slider->TrackLeft(), top, "-2");
  const float w = expected.canvas.MeasureText(0, 0, "3").Width();
  expected.canvas.DrawText(slider->TrackRight() - w, top, "3");
  int inked = 0;
  for (int y = int(top); y < 180; ++y) {
    for (int x : {int(slider->TrackLeft()) + 2, int(slider->TrackLeft()) + 8, int(slider->TrackRight()) - 4}) {
      ASSERT_EQ(image->At(x, y), expected.At(x, y)) << x << "," << y;
      inked += expected.At(x, y).r < 250;
    }
  }
  EXPECT_GT(inked, 5);
}

}  // namespace
}  // namespace Vantir::UiTest
