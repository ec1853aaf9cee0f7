// Shared fixture of the toolkit tests: a root window driven by a clock the test advances, and
// helpers that place views at fixed rectangles and read pixels of a canvas image.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

#include "render/canvas/canvas.h"
#include "render/canvas/image.h"
#include "ui/core/json_members.h"
#include "ui/core/ui_pack.h"
#include "ui/core/ui_window.h"

namespace Vantir::UiTest {

// Wall and monotonic time that only move when the test says so.
struct FakeClock {
  std::atomic<int64_t> ms{1'700'000'000'000};
  std::atomic<int64_t> steadyNs{5'000'000'000};

  uiClock Clock() {
    return uiClock{[this] { return ms.load(); }, [this] { return steadyNs.load(); }};
  }
  void Advance(int64_t deltaMs) {
    ms += deltaMs;
    steadyNs += deltaMs * 1'000'000;
  }
};

// Anchors the view at `r` (pixels, relative to the pack's root group).
inline uiView* PlaceAt(uiView* v, const RectF& r) {
  v->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Px(r.left)));
  v->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Px(r.top)));
  v->SetFixedSize(r.Width(), r.Height());
  return v;
}

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() : window(clock.Clock()) { window.Root()->SetFrame(RectF{0, 0, 800, 600}); }

  // A view at `r` attached to `parent` (the root group by default).
  template <typename V = uiView>
  V* Add(const RectF& r, uiGroup* parent = nullptr, int32_t id = INT_MAX) {
    auto* v = new V(id);
    PlaceAt(v, r);
    EXPECT_TRUE((parent ? parent : window.Root())->AddChild(v));
    return v;
  }
  void Tick(int64_t advanceMs = 10) {
    clock.Advance(advanceMs);
    window.Tick();
  }
  void Click(float x, float y) {
    window.OnDown(x, y);
    window.OnUp(x, y);
  }

  FakeClock clock;
  uiWindow window;
};

// An image with a canvas bound to it, cleared to white.
struct CanvasImage {
  Image image;
  Canvas canvas;

  CanvasImage(int w, int h) {
    EXPECT_TRUE(image.Create(w, h, Image::kBgraPremultiplied));
    EXPECT_TRUE(canvas.BindImage(&image));
    canvas.BeginDraw();
    canvas.Clear(Color{255, 255, 255, 255});
  }
  Color At(int x, int y) {
    canvas.EndDraw();
    ImageLock lock;
    EXPECT_TRUE(lock.Lock(&image));
    const Color c = lock.PixelAt(x, y);
    lock.Unlock();
    canvas.BeginDraw();
    return c;
  }
};

// The smallest box around the pixels of `r` that `ink` accepts (left > right when there are none):
// where a text was drawn, how tall its glyphs are.
inline RectF InkBox(CanvasImage& img, const RectF& r, const std::function<bool(Color)>& ink) {
  RectF box{1e9f, 1e9f, -1e9f, -1e9f};
  for (int y = static_cast<int>(r.top); y < r.bottom; ++y) {
    for (int x = static_cast<int>(r.left); x < r.right; ++x) {
      if (!ink(img.At(x, y))) continue;
      box.left = std::min(box.left, float(x));
      box.top = std::min(box.top, float(y));
      box.right = std::max(box.right, float(x + 1));
      box.bottom = std::max(box.bottom, float(y + 1));
    }
  }
  return box;
}

// A draw handler filling the view's frame with one colour.
inline uiDrawHandler FillWith(Color c) {
  return [c](uiView* v, Canvas* canvas) {
    canvas->SetFillColor(c);
    canvas->DrawRect(v->Frame(), Canvas::DrawMode::kFill);
  };
}

}  // namespace Vantir::UiTest
