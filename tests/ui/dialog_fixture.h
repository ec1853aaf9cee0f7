// Shared fixture of the dialog tests: a root window of 800 x 600 pixels at 0.2 mm per pixel on an
// image canvas, clicks in the coordinates of a form's own views, and pictures for looking at.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/ui/picture_writer.h"
#include "tests/ui/ui_fixture.h"
#include "ui/forms/dialog_frame.h"
#include "ui/core/ui_form.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UiTest {

// The window rectangle of the view `id` of the form's pack.
inline RectF WindowRect(uiForm* form, int32_t id) {
  uiView* v = form->Pack().FindView(id);
  EXPECT_NE(v, nullptr) << "no view " << id;
  if (!v) return RectF{};
  const PointF o = form->Pack().offset;
  const RectF f = v->Frame();
  return RectF{f.left + o.x, f.top + o.y, f.right + o.x, f.bottom + o.y};
}
inline PointF Centre(const RectF& r) { return PointF{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class DialogTest : public WindowTest {
 protected:
  DialogTest() { ApplyUiPalette(0); }

  void Push(uiForm* form) { ASSERT_NE(window.PushForm(form, UI::kDialogMaskColor, false), nullptr); }
  bool IsShown(uiForm* form) const { return form && form->GetParent() != nullptr; }
  int Depth() const { return window.NextFormId() - firstFormId_; }

  // A click on the view `id` of the form, followed by the end of the double-click wait.
  void ClickView(uiForm* form, int32_t id) {
    const PointF c = Centre(WindowRect(form, id));
    Click(c.x, c.y);
    Tick(600);
  }
  void PressLong(uiForm* form, int32_t id) {
    const PointF c = Centre(WindowRect(form, id));
    window.OnDown(c.x, c.y);
    for (int i = 0; i < 20; ++i) Tick(100);
    window.OnUp(c.x, c.y);
    Tick(600);
  }
  // Paints the window into a PNG under the build folder's pictures/ and returns its path.
  std::string Picture(const std::string& name) {
    EXPECT_TRUE(UiTest::WritePicture(window, name));
    return UiTest::PicturePath(name);
  }

  int32_t firstFormId_ = window.NextFormId();
};

}  // namespace Vantir::UiTest
