// The display zoom form on a host window without a native window: step buttons apply and store
// each half step within 1..3, a drag applies only when released, "我是大屏幕" gives 2.5, nothing
// happens without a host, and the two exits.
#include <gtest/gtest.h>

#include "dialogs/scale_factor_form.h"
#include "render/canvas/display_units.h"
#include "tests/dialogs/settings_fixture.h"
#include "ui/widgets/form_title.h"
#include "ui/host/host_window.h"
#include "ui/widgets/slider_view.h"

namespace Vantir::UiTest {
namespace {

using UI::ScaleFactorForm;

// Drives the zoom form by simulated clicks and drags on the fixture's window, while the zoom it
// sets lands on a separate host window. Open builds, pushes and paints the form; tests then turn
// slider geometry into window points and compare up to three places a factor must reach: the
// host's zoom, the application configuration and the store. The painting has to come before any
// slider rectangle is read.
class ScaleFactorFormTest : public SettingsTest {
 protected:
  ScaleFactorFormTest() { SetPixelSizeMm(0.2f); }

  ScaleFactorForm* Open(CVantirWnd* target) {
    auto* form = new ScaleFactorForm(target);
    form->Build();
    form->OnClosed = [this] { ++closed; };
    Push(form);
    Tick();
    CanvasImage img(800, 600);
    window.Paint(&img.canvas);  // places the slider's buttons
    return form;
  }
  // Slider rectangles are relative to the form's pack, while clicks and moves take window
  // coordinates, so the pack's offset is added.
  static PointF InWindow(ScaleFactorForm* form, PointF p) {
    return PointF{p.x + form->Pack().offset.x, p.y + form->Pack().offset.y};
  }
  void ClickAt(PointF p) {
    Click(p.x, p.y);
    Tick(600);
  }
  float StoredFactor(bool* found) { return Store().GetConfigFloat(ConfigKey::kScaleFactor, found); }

  CVantirWnd host;
  int closed = 0;
};

TEST_F(ScaleFactorFormTest, StepButtonsApplyAndStoreEachHalfStepWithinOneToThree) {
  ScaleFactorForm* form = Open(&host);
  const PointF plus = InWindow(form, form->Slider()->PlusRect().Center());
  const PointF minus = InWindow(form, form->Slider()->MinusRect().Center());
  bool found = false;
  // Starting from 1, four clicks reach 3; the fifth must leave it there.
  for (float want : {1.5f, 2.0f, 2.5f, 3.0f, 3.0f}) {
    ClickAt(plus);
    EXPECT_FLOAT_EQ(host.GetZoom(), want);
    EXPECT_FLOAT_EQ(GetAppConfig().scaleFactor, want);
    EXPECT_FLOAT_EQ(StoredFactor(&found), want);
  }
  // Four clicks lead from 3 back to 1, and the fifth checks the lower end.
  for (int i = 0; i < 5; ++i) ClickAt(minus);
  EXPECT_FLOAT_EQ(host.GetZoom(), 1);
  EXPECT_FLOAT_EQ(StoredFactor(&found), 1);
}

TEST_F(ScaleFactorFormTest, DragAppliesTheExactFactorOnlyWhenReleased) {
  ScaleFactorForm* form = Open(&host);
  uiSliderView* slider = form->Slider();
  const float y = InWindow(form, slider->ThumbRect().Center()).y;
  const float left = InWindow(form, PointF{slider->TrackLeft(), 0}).x;
  const float right = InWindow(form, PointF{slider->TrackRight(), 0}).x;
  // 1 + 0.365 * 2 = 1.73, chosen to lie between two half steps: rounding to the nearest would give
  // 1.5, which the last checks rule out.
  const float target = left + (right - left) * 0.365f;  // about 1.73
  window.OnDown(left, y);
  for (float x : {left + 20, target}) {
    Tick();
    window.OnMove(x, y);
  }
  EXPECT_FLOAT_EQ(host.GetZoom(), 1);  // nothing applied while dragging
  bool found = false;
  StoredFactor(&found);
  EXPECT_FALSE(found);
  window.OnUp(target, y);
  Tick(600);
  EXPECT_NEAR(host.GetZoom(), 1.73f, 0.02f);
  EXPECT_NE(host.GetZoom(), 1.5f);  // not rounded to a step
  // Compared with the host's own zoom rather than 1.73, so the stored and applied factors must
  // agree far more closely than the pointer position allows.
  EXPECT_NEAR(StoredFactor(&found), host.GetZoom(), 1e-4);
}

TEST_F(ScaleFactorFormTest, LargeScreenButtonAlwaysGivesTwoAndAHalf) {
  // Set before opening, since the slider takes its starting value from the configuration.
  GetAppConfig().scaleFactor = 1.2f;
  ScaleFactorForm* form = Open(&host);
  EXPECT_FLOAT_EQ(form->Slider()->GetValue(), 1.2f);
  ClickView(form, ScaleFactorForm::kLargeScreenId);
  EXPECT_FLOAT_EQ(form->Slider()->GetValue(), 2.5f);
  EXPECT_FLOAT_EQ(host.GetZoom(), 2.5f);
  bool found = false;
  EXPECT_FLOAT_EQ(StoredFactor(&found), 2.5f);
  Picture("scale_factor_form");
}

TEST_F(ScaleFactorFormTest, WithoutAHostNothingIsAppliedOrStored) {
  ScaleFactorForm* form = Open(nullptr);
  ClickView(form, ScaleFactorForm::kLargeScreenId);
  ClickAt(InWindow(form, form->Slider()->PlusRect().Center()));
  EXPECT_FLOAT_EQ(GetAppConfig().scaleFactor, 1);
  // Starts as true so that the check passes only if the lookup itself clears it.
  bool found = true;
  StoredFactor(&found);
  EXPECT_FALSE(found);
}

TEST_F(ScaleFactorFormTest, CloseButtonRunsOnClosedTheCloseBoxDoesNot) {
  ScaleFactorForm* form = Open(&host);
  ClickView(form, UI::kFormTitleCloseId);
  EXPECT_EQ(Depth(), 0);
  EXPECT_EQ(closed, 0);
  // The counter is still 0 here, so the final 1 comes from this second form alone.
  form = Open(&host);
  ClickView(form, ScaleFactorForm::kCloseId);
  EXPECT_EQ(Depth(), 0);
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace Vantir::UiTest
