// The view state of one chart view: which part of the map is shown where on the screen, at which
// scale and rotation; converts between map metres and screen pixels.
#pragma once

#include <algorithm>
#include <cstdint>

#include "chartdata/mercator.h"
#include "foundation/value_types.h"

namespace Vantir {

// A plain value without a lock: the chart view changes its own under the engine mutex, everyone
// else works on copies. Map rectangles are RectD {min x, min y, max x, max y} in metres; screen
// rectangles {left, top, right, bottom} in pixels.
struct Viewport {
  static constexpr double kWorldHalf = 20037508.3427892;
  static constexpr double kWorldWidth = 40075016.6855784;

  int32_t screenX = 0;
  int32_t screenY = 0;
  int32_t screenWidth = 512;
  int32_t screenHeight = 512;
  double scale = 512 / kWorldWidth;  // pixels per map metre
  bool snapScale = true;
  double offsetX = 256;
  double offsetY = 256;
  RectD worldExtent{-kWorldHalf, -kWorldHalf, kWorldHalf, kWorldHalf};
  RectD worldOnScreen{0, 0, 512, 512};
  int32_t rotation = 0;  // hundredths of a degree, 0..35999
  double rotationSin = 0;
  double rotationCos = 1;
  double rotationCenterX = 0;
  double rotationCenterY = 0;

  RectI GetScreenRect() const;
  PointD GetCenter(bool inPixels) const;
  RectI VisibleScreenRect() const;
  // Inline: a ship's track maps hundreds of points a frame.
  void MapToScreenD(double x, double y, double* sx, double* sy) const {
    double xr, yr;
    RotateForward(x, y, &xr, &yr);
    *sx = xr * scale + offsetX;
    *sy = offsetY - yr * scale;
  }
  // Rounded half away from zero, clamped to +-2147483647.
  void MapToScreen(double x, double y, int32_t* sx, int32_t* sy) const {
    double dx, dy;
    MapToScreenD(x, y, &dx, &dy);
    *sx = RoundClamp(dx);
    *sy = RoundClamp(dy);
  }
  void ScreenToMap(double sx, double sy, double* x, double* y) const;
  double MetresToPixels(double length) const { return length * scale; }
  double PixelsToMetres(double length) const { return length / scale; }
  RectD WorldRectToScreen(const RectD& map) const;
  RectD RotatedBounds(const RectD& map) const;
  RectD ScreenRectToMap(const RectD& screen, bool clipToWorld) const;
  void ClampWorldInView();
  void ZoomBy(double factor);
  void ZoomAt(double factor, double x, double y);
  void CenterOn(double x, double y);
  void FitRect(const RectD& map, double fill);
  int32_t GetRotation() const { return rotation; }
  void SetRotation(int32_t hundredthsOfDegree);
  void SetRotationCenter(const PointD& p);
  double ScaleDenominatorAt(double x, double y, const Mercator& mercator, float pixelSizeMm,
                            double* latitudeFactor = nullptr) const;
  double CurrentScaleDenominator(const Mercator& mercator, float pixelSizeMm, double* latitudeFactor = nullptr) const;
  void SetScaleDenominatorAt(double n, double x, double y, const Mercator& mercator, float pixelSizeMm);
  bool SameView(const Viewport& other) const;

  // Forward and backward rotation about the rotation centre (identity when not rotated).
  void RotateForward(double x, double y, double* xr, double* yr) const {
    if (rotation == 0) {
      *xr = x;
      *yr = y;
      return;
    }
    const double dx = x - rotationCenterX, dy = y - rotationCenterY;
    *xr = rotationCos * dx - rotationSin * dy + rotationCenterX;
    *yr = rotationSin * dx + rotationCos * dy + rotationCenterY;
  }
  void RotateBackward(double xr, double yr, double* x, double* y) const;

 private:
  static int32_t RoundClamp(double v) {
    v = std::clamp(v, -2147483647.0, 2147483647.0);
    return static_cast<int32_t>(v >= 0 ? v + 0.5 : v - 0.5);
  }
  // Applies the scale limits and snapping; false when the scale is refused.
  bool LimitScale(double* s, bool clampInstead) const;
};

bool NearlyEqualRects(const RectD& a, const RectD& b);

}  // namespace Vantir
