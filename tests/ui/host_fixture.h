// A host window without a native window, driven through its message handlers: the toolkit side
// of the host (zoom, input routing, paint, edit control) tested without a display.
#pragma once

#include <gtest/gtest.h>

#include "render/canvas/canvas.h"
#include "tests/ui/ui_fixture.h"
#include "ui/host/host_window.h"

namespace Vantir::UiTest {

class HostTest : public ::testing::Test {
 protected:
  HostTest() : host(clock.Clock()) {
    host.OnWindowCreated();
    host.OnSize(800, 600);
  }
  ~HostTest() override { host.OnWindowDestroying(); }

  uiWindow& root() { return host.Root(); }
  template <typename V = uiView>
  V* Add(const RectF& r, int32_t id = INT_MAX) {
    auto* v = new V(id);
    PlaceAt(v, r);
    EXPECT_TRUE(root().AddView(v));
    root().Layout();
    return v;
  }
  void Click(float x, float y) {
    host.OnMouseMessage(CVantirWnd::MouseMessage::kLeftDown, x, y, false);
    host.OnMouseMessage(CVantirWnd::MouseMessage::kLeftUp, x, y, false);
  }
  void Key(int32_t vk, bool ctrl = false, bool shift = false) { host.OnKeyDown(vk, ctrl, shift); }
  // A pixel of the host's picture after a paint.
  Color Pixel(int x, int y) {
    host.OnPaint();
    cairo_surface_t* s = host.GetCanvas().WindowSurface();
    EXPECT_NE(s, nullptr);
    return SurfacePixel(s, x, y);
  }
  static Color SurfacePixel(cairo_surface_t* s, int x, int y);

  FakeClock clock;
  CVantirWnd host;
};

}  // namespace Vantir::UiTest
