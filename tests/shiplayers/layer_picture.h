// A white picture with a canvas drawing into it, a viewport over it centred on a map point, and the
// embedded presentation library as the process-wide one, for the pixel tests of the own-ship,
// predicted-ship and ruler layers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "chartdata/viewport.h"
#include "presentation/colour_tables.h"
#include "presentation/display_settings.h"
#include "presentation/presentation_library.h"
#include "render/canvas/canvas.h"
#include "render/canvas/image.h"

namespace Vantir::LayerTest {

inline constexpr Color kWhite{255, 255, 255, 255};

class Picture {
 public:
  Picture(int32_t width, int32_t height) {
    if (!ProcessPresentationLibrary()) {
      auto library = std::make_unique<PresentationLibrary>();
      EXPECT_TRUE(LoadEmbeddedPresentationLibrary(*library));
      SetProcessPresentationLibrary(std::move(library));
      installed_ = true;
    }
    EXPECT_TRUE(image.Create(width, height, 1));
    EXPECT_TRUE(canvas.BindImage(&image));
    canvas.BeginDraw();
    canvas.Clear(kWhite);
    viewport.screenWidth = width;
    viewport.screenHeight = height;
  }
  ~Picture() {
    canvas.EndDraw();
    if (installed_) SetProcessPresentationLibrary(nullptr);
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  // `pixelsPerMapMetre` with (x, y) in the middle of the picture.
  void CentreOn(double x, double y, double pixelsPerMapMetre) {
    viewport.scale = pixelsPerMapMetre;
    viewport.CenterOn(x, y);
  }
  PointD Screen(PointD map) const {
    PointD s;
    viewport.MapToScreenD(map.x, map.y, &s.x, &s.y);
    return s;
  }
  Color At(double x, double y) {
    canvas.EndDraw();
    ImageLock lock;
    Color c = lock.Lock(&image) ? lock.PixelAt(int32_t(std::floor(x)), int32_t(std::floor(y))) : Color{};
    lock.Unlock();
    canvas.BeginDraw();
    return c;
  }
  bool White(double x, double y) { return At(x, y) == kWhite; }
  // Pixels that are not white.
  bool Untouched() {
    canvas.EndDraw();
    ImageLock lock;
    RectI bounds;
    const bool inked = lock.Lock(&image) && lock.OpaqueBounds(kWhite, &bounds);
    lock.Unlock();
    canvas.BeginDraw();
    return !inked;
  }
  static Color Token(const char* name) {
    const Palette* palette =
        ProcessPresentationLibrary()->colourTables.GetPalette(DisplaySettings::Instance().GetPaletteId());
    return palette ? palette->ColourByToken(name) : Color{};
  }

  Image image;
  Canvas canvas;
  Viewport viewport;

 private:
  bool installed_ = false;
};

// Each channel within `tolerance` of the colour's.
inline bool Near(Color got, Color want, int tolerance = 40) {
  return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance;
}

// `got` lies on the way from white to `want`, at least a third of the way (a thin antialiased line
// of that colour over white).
inline bool TintOf(Color got, Color want) {
  const int g[3] = {got.r, got.g, got.b}, w[3] = {want.r, want.g, want.b};
  double lo = 2, hi = -1;
  for (int i = 0; i < 3; ++i) {
    if (255 - w[i] < 50) {
      if (g[i] < 200) return false;
      continue;
    }
    const double t = double(255 - g[i]) / double(255 - w[i]);
    lo = std::min(lo, t);
    hi = std::max(hi, t);
  }
  return hi >= 0 && lo > 0.33 && hi - lo < 0.3;
}

}  // namespace Vantir::LayerTest
