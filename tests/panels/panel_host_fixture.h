// Shared fixture of the panel tests: a host window without a native window (so that a click in an
// edit field binds the host's edit control and text can be typed into it) at 800 x 600 pixels (or
// the size a test asks for) and 0.2 mm per pixel, driven by a clock the test advances, with clicks, typing, pixel probes and
// pictures for looking at.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "render/canvas/display_units.h"
#include "tests/ui/picture_writer.h"
#include "tests/ui/ui_fixture.h"
#include "ui/host/edit_view.h"
#include "ui/host/host_window.h"
#include "ui/widgets/ui_palette.h"

namespace Vantir::UiTest {

class PanelHostTest : public ::testing::Test {
 protected:
  explicit PanelHostTest(int width = 800, int height = 600) : width_(width), height_(height), host(clock.Clock()) {
    ApplyUiPalette(0);
    SetPixelSizeMm(0.2f);
    host.OnWindowCreated();
    host.OnSize(width, height);
    root().SetUnitScale(0.2f);
  }
  ~PanelHostTest() override {
    host.OnWindowDestroying();
    root().RemoveView(0, true);
  }
  uiWindow& root() { return host.Root(); }

  void Tick(int64_t ms) {
    clock.Advance(ms);
    host.OnTimer();
  }
  // A click followed by the end of the double-click wait.
  void ClickAt(PointF p) {
    host.OnMouseMessage(CVantirWnd::MouseMessage::kLeftDown, p.x, p.y, false);
    host.OnMouseMessage(CVantirWnd::MouseMessage::kLeftUp, p.x, p.y, false);
    Tick(600);
  }
  // Clicks into the field and types; false when the click did not start editing.
  bool Type(uiEditView* field, const std::string& text) {
    const RectF f = field->Frame();
    if (!field->IsEditing()) ClickAt(PointF{(f.left + f.right) / 2, (f.top + f.bottom) / 2});
    if (!field->IsEditing()) return false;
    host.OnTextInput(text);
    return true;
  }
  Color PixelAt(PointF p) {
    CanvasImage img(width_, height_);
    root().Paint(&img.canvas);
    return img.At(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  void Picture(const std::string& name) {
    EXPECT_TRUE(UiTest::WritePicture(root(), name, width_, height_));
  }

  int width_;
  int height_;
  FakeClock clock;
  CVantirWnd host;
};

}  // namespace Vantir::UiTest
