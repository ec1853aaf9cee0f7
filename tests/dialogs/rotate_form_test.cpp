// The chart rotation form: the slider starts at the stored angle (brought in line with the chart
// first), the chart follows a drag at every move while the store is written only when the thumb is
// released, step buttons turn by one degree within 0..360 and store at once, and the two exits.
#include <gtest/gtest.h>

#include "dialogs/rotate_form.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "tests/dialogs/settings_fixture.h"
#include "ui/widgets/form_title.h"
#include "ui/widgets/slider_view.h"

namespace Vantir::UiTest {
namespace {

using UI::RotateForm;

class RotateFormTest : public SettingsTest {
 protected:
  RotateFormTest() { SetPixelSizeMm(0.2f); }
  ~RotateFormTest() override { MainChart().SetRotation(0); }

  RotateForm* Open() {
    auto* form = new RotateForm;
    form->OnClosed = [this] { ++closed; };
    Push(form);
    Tick();
    PaintOnce();  // the slider places its buttons and thumb when drawn
    return form;
  }
  void PaintOnce() {
    CanvasImage img(800, 600);
    window.Paint(&img.canvas);
  }
  // A point of the slider's pack rectangle in window coordinates.
  static PointF InWindow(RotateForm* form, PointF p) {
    return PointF{p.x + form->Pack().offset.x, p.y + form->Pack().offset.y};
  }
  int32_t StoredRotation(bool* found) { return Store().GetConfigInt(ConfigKey::kMapRotate, found); }
  int32_t ChartRotation() { return MainChart().SyncViewport().GetRotation(); }

  int closed = 0;
};

TEST_F(RotateFormTest, StartsAtTheChartsAngleInWholeDegreesAndStoresItWhenTheStoreDiffers) {
  struct Case {
    int32_t chart;
    int32_t stored;  // -1: missing
    float slider;
  };
  for (const Case c : {Case{4550, -1, 45}, Case{35999, 35999, 359}, Case{9000, 100, 90}, Case{0, 500, 0}}) {
    SCOPED_TRACE(c.chart);
    MainChart().SetRotation(c.chart);
    if (c.stored >= 0) {
      ASSERT_TRUE(Store().SetConfigInt(ConfigKey::kMapRotate, c.stored));
    }
    RotateForm* form = Open();
    EXPECT_FLOAT_EQ(form->Slider()->GetValue(), c.slider);
    bool found = false;
    EXPECT_EQ(StoredRotation(&found), c.chart);
    ClickView(form, UI::kFormTitleCloseId);
  }
}

TEST_F(RotateFormTest, DragTurnsTheChartLiveAndStoresOnlyOnRelease) {
  RotateForm* form = Open();
  uiSliderView* slider = form->Slider();
  const float y = InWindow(form, slider->ThumbRect().Center()).y;
  const float left = InWindow(form, PointF{slider->TrackLeft(), 0}).x;
  const float right = InWindow(form, PointF{slider->TrackRight(), 0}).x;
  const float quarter = left + (right - left) / 4;

  window.OnDown(left, y);
  for (float x : {left + 20, quarter}) {
    Tick();
    window.OnMove(x, y);
  }
  EXPECT_TRUE(slider->IsDragging());
  EXPECT_EQ(ChartRotation(), 9000);  // a quarter of 0..360 while the thumb is held
  bool found = false;
  StoredRotation(&found);
  EXPECT_FALSE(found);  // nothing stored during the drag

  window.OnUp(quarter, y);
  Tick(600);
  EXPECT_EQ(StoredRotation(&found), 9000);
  EXPECT_TRUE(found);
}

TEST_F(RotateFormTest, StepButtonsTurnOneDegreeWithinTheRangeAndStoreAtOnce) {
  struct Case {
    int32_t start;  // hundredths
    bool plus;
    int32_t want;
  };
  for (const Case c : {Case{4500, true, 4600}, Case{4500, false, 4400}, Case{35900, true, 36000},
                       Case{0, false, 0}}) {
    SCOPED_TRACE(c.start);
    MainChart().SetRotation(c.start);
    RotateForm* form = Open();
    if (c.start == 35900) {  // one more step to reach the end, then one past it
      const PointF plus = InWindow(form, form->Slider()->PlusRect().Center());
      Click(plus.x, plus.y);
      Tick(600);
    }
    uiSliderView* slider = form->Slider();
    const PointF button = InWindow(form, (c.plus ? slider->PlusRect() : slider->MinusRect()).Center());
    Click(button.x, button.y);
    Tick(600);
    bool found = false;
    EXPECT_EQ(StoredRotation(&found), c.want);
    EXPECT_EQ(ChartRotation(), c.want % 36000);
    ClickView(form, UI::kFormTitleCloseId);
  }
}

TEST_F(RotateFormTest, CloseButtonRunsOnClosedTheCloseBoxDoesNot) {
  RotateForm* form = Open();
  ClickView(form, UI::kFormTitleCloseId);
  EXPECT_EQ(Depth(), 0);
  EXPECT_EQ(closed, 0);
  form = Open();
  Picture("rotate_form");
  ClickView(form, RotateForm::kCloseId);
  EXPECT_EQ(Depth(), 0);
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace Vantir::UiTest
