// Viewport conversions, zooming, rotation and the world clamp.
#include "chartdata/viewport.h"

#include <algorithm>
#include <cmath>

namespace Vantir {

namespace {

// Turns map metres into pixels in two steps: a point is rotated about the rotation centre, then
// scaled and shifted by the offsets, with y flipped because map y grows upwards and screen y
// downwards. The offsets are therefore the pixel position of the rotated plane's origin. Zooming,
// centring, fitting and rotating change scale, angle or offsets and finish in ClampWorldInView,
// which also refreshes worldOnScreen. Clipping and the current scale denominator read that
// rectangle, so code that sets the fields directly must call ClampWorldInView afterwards.
constexpr double kMinScale = 1e-6;
constexpr double kMaxScale = 100;

double ClampWorld(double v) { return std::clamp(v, -Viewport::kWorldHalf, Viewport::kWorldHalf); }

}  // namespace

bool NearlyEqualRects(const RectD& a, const RectD& b) {
  return AgreeWithin(a.left, b.left) && AgreeWithin(a.top, b.top) && AgreeWithin(a.right, b.right) &&
         AgreeWithin(a.bottom, b.bottom);
}

// Multiplies by the transposed matrix of RotateForward, which is its inverse. The unrotated
// shortcut returns the input bit for bit, without rounding from the centre's subtraction and
// addition.
void Viewport::RotateBackward(double xr, double yr, double* x, double* y) const {
  if (rotation == 0) {
    *x = xr;
    *y = yr;
    return;
  }
  double dx = xr - rotationCenterX, dy = yr - rotationCenterY;
  *x = rotationCos * dx + rotationSin * dy + rotationCenterX;
  *y = rotationCos * dy - rotationSin * dx + rotationCenterY;
}

RectI Viewport::GetScreenRect() const {
  return RectI{screenX, screenY, screenX + screenWidth, screenY + screenHeight};
}

PointD Viewport::GetCenter(bool inPixels) const {
  double cx = screenX + screenWidth * 0.5, cy = screenY + screenHeight * 0.5;
  if (inPixels) return PointD{cx, cy};
  double x, y;
  ScreenToMap(cx, cy, &x, &y);
  // A view panned past the world's edge reports a point on the border here, while the pixel centre
  // above is returned unclamped.
  return PointD{ClampWorld(x), ClampWorld(y)};
}

RectI Viewport::VisibleScreenRect() const {
  // Left and top round down, right and bottom up, so partly covered pixels count: a world from
  // 10.4 to 99.2 gives 10 to 100.
  return RectI{static_cast<int32_t>(std::floor(std::max(worldOnScreen.left, double(screenX)))),
               static_cast<int32_t>(std::floor(std::max(worldOnScreen.top, double(screenY)))),
               static_cast<int32_t>(std::ceil(std::min(worldOnScreen.right, double(screenX) + screenWidth))),
               static_cast<int32_t>(std::ceil(std::min(worldOnScreen.bottom, double(screenY) + screenHeight)))};
}

void Viewport::ScreenToMap(double sx, double sy, double* x, double* y) const {
  // Undoes the steps of MapToScreenD in reverse order: offset and scale first, rotation last.
  RotateBackward((sx - offsetX) / scale, (offsetY - sy) / scale, x, y);
}

// The result lies in the rotated plane, not in map coordinates, and is the upright box round the
// four turned corners: a square of side 2 at 45 degrees gives one of side 2.83.
RectD Viewport::RotatedBounds(const RectD& map) const {
  if (rotation == 0) return map;
  double xs[4], ys[4];
  RotateForward(map.left, map.top, &xs[0], &ys[0]);
  RotateForward(map.right, map.top, &xs[1], &ys[1]);
  RotateForward(map.right, map.bottom, &xs[2], &ys[2]);
  RotateForward(map.left, map.bottom, &xs[3], &ys[3]);
  return RectD{*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
               *std::max_element(ys, ys + 4)};
}

RectD Viewport::WorldRectToScreen(const RectD& map) const {
  RectD b = RotatedBounds(map);
  // The largest y is the upper screen edge, hence b.bottom for the top. With the default fields
  // the world comes out as 0, 0, 512, 512.
  return RectD{b.left * scale + offsetX, offsetY - b.bottom * scale, b.right * scale + offsetX,
               offsetY - b.top * scale};
}

RectD Viewport::ScreenRectToMap(const RectD& screen, bool clipToWorld) const {
  RectD s = screen;
  if (clipToWorld) {
    s.left = std::max(s.left, worldOnScreen.left);
    s.top = std::max(s.top, worldOnScreen.top);
    s.right = std::min(s.right, worldOnScreen.right);
    s.bottom = std::min(s.bottom, worldOnScreen.bottom);
  }
  double xs[4], ys[4];
  ScreenToMap(s.left, s.top, &xs[0], &ys[0]);
  ScreenToMap(s.right, s.bottom, &xs[1], &ys[1]);
  // Without rotation two opposite corners hold all extremes. With rotation any corner may be the
  // outermost, so all four are needed.
  int n = 2;
  if (rotation != 0) {
    ScreenToMap(s.right, s.top, &xs[2], &ys[2]);
    ScreenToMap(s.left, s.bottom, &xs[3], &ys[3]);
    n = 4;
  }
  return RectD{ClampWorld(*std::min_element(xs, xs + n)), ClampWorld(*std::min_element(ys, ys + n)),
               ClampWorld(*std::max_element(xs, xs + n)), ClampWorld(*std::max_element(ys, ys + n))};
}

// Moves the view only as far as needed for the world to touch the screen, not to fill it: with a
// screen of 0 to 512 and the world's left edge at 600, dx is -88.
void Viewport::ClampWorldInView() {
  worldOnScreen = WorldRectToScreen(worldExtent);
  double dx = 0, dy = 0;
  double right = double(screenX) + screenWidth, bottom = double(screenY) + screenHeight;
  if (worldOnScreen.left > right) {
    dx = right - worldOnScreen.left;
  } else if (screenX > worldOnScreen.right) {
    dx = screenX - worldOnScreen.right;
  }
  if (worldOnScreen.top > bottom) {
    dy = bottom - worldOnScreen.top;
  } else if (screenY > worldOnScreen.bottom) {
    dy = screenY - worldOnScreen.bottom;
  }
  // The rectangle moves with the offsets, so it matches them without a second conversion.
  worldOnScreen.left += dx;
  worldOnScreen.right += dx;
  worldOnScreen.top += dy;
  worldOnScreen.bottom += dy;
  offsetX += dx;
  offsetY += dy;
}

bool Viewport::LimitScale(double* s, bool clampInstead) const {
  // Written as a negated range test so that NaN also fails it. A refusal leaves the caller's value
  // unchanged.
  if (!(*s >= kMinScale && *s <= kMaxScale)) {
    if (!clampInstead) return false;
    *s = std::clamp(std::isnan(*s) ? kMinScale : *s, kMinScale, kMaxScale);
  }
  if (snapScale) {
    // Scale times world width is the world's width in pixels, which is rounded to a whole number:
    // 512.4 becomes 512. A zoom factor close to 1 can therefore leave the scale as it was.
    double whole = std::floor(*s * kWorldWidth + 0.5);
    // Capped before the cast, since converting a double beyond the range of uint32_t is undefined.
    uint32_t n = whole >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(whole);
    // The whole pixel widths that still lie within the scale limits: 1e-6 gives 40.08, rounded up
    // to 41, and 100 gives 4007501668.56, rounded down.
    n = std::clamp<uint32_t>(n, 41u, 4007501668u);
    *s = n / kWorldWidth;
  }
  return true;
}

void Viewport::ZoomBy(double factor) {
  if (!(factor > 0)) return;
  double cx = screenX + screenWidth / 2.0, cy = screenY + screenHeight / 2.0;
  // The screen centre in the rotated plane. It needs no turning back, because the offsets apply to
  // that plane.
  double xr = (cx - offsetX) / scale, yr = (offsetY - cy) / scale;
  double s = scale * factor;
  if (!LimitScale(&s, false)) return;
  scale = s;
  offsetX = cx - xr * scale;
  offsetY = cy + yr * scale;
  ClampWorldInView();
}

void Viewport::ZoomAt(double factor, double x, double y) {
  if (!(factor > 0)) return;
  double s1 = scale * factor;
  if (!LimitScale(&s1, false)) return;
  double xr, yr;
  RotateForward(x, y, &xr, &yr);
  double s0 = scale;
  scale = s1;
  // Keeps the given map point on its pixel: at xr 1000, going from scale 0.1 to 0.2 moves it from
  // 100 to 200 pixels, so the offset drops by 100. s1 must be the snapped scale.
  offsetX += (s0 - s1) * xr;
  offsetY += (s1 - s0) * yr;
  ClampWorldInView();
}

void Viewport::CenterOn(double x, double y) {
  double xr, yr;
  RotateForward(x, y, &xr, &yr);
  offsetX = screenX + screenWidth / 2.0 - xr * scale;
  offsetY = screenY + screenHeight / 2.0 + yr * scale;
  ClampWorldInView();
}

void Viewport::FitRect(const RectD& map, double fill) {
  if (!(map.right - map.left > 0) || !(map.bottom - map.top > 0)) return;
  RectD b = RotatedBounds(map);
  if (!(b.right - b.left > 0) || !(b.bottom - b.top > 0)) return;
  // The tighter direction decides: 1000 by 500 metres on 512 by 512 pixels gives 0.512 before
  // `fill`.
  double s = std::min(screenWidth / (b.right - b.left), screenHeight / (b.bottom - b.top)) * fill;
  // Clamping mode cannot refuse, so the result needs no test.
  LimitScale(&s, true);
  scale = s;
  offsetX = screenX + screenWidth / 2.0 - (b.left + b.right) / 2 * s;
  offsetY = screenY + screenHeight / 2.0 + (b.top + b.bottom) / 2 * s;
  ClampWorldInView();
}

void Viewport::SetRotation(int32_t value) {
  int32_t r = value % 36000;
  // The remainder keeps the sign of the value: -9000 becomes 27000.
  if (r < 0) r += 36000;
  // The rotation centre keeps its screen position: it is a fixed point of the rotation itself.
  double sx, sy;
  MapToScreenD(rotationCenterX, rotationCenterY, &sx, &sy);
  rotation = r;
  double rad = r / 100.0 * 0.017453292519943295;
  rotationSin = std::sin(rad);
  rotationCos = std::cos(rad);
  double nx, ny;
  MapToScreenD(rotationCenterX, rotationCenterY, &nx, &ny);
  offsetX += sx - nx;
  offsetY += sy - ny;
  ClampWorldInView();
}

void Viewport::SetRotationCenter(const PointD& p) {
  double qx, qy;
  // Taken with the old centre still in place. Changing the centre shifts every rotated point by
  // the same p minus q, so moving the offsets by the opposite amount leaves the picture where it
  // was.
  RotateForward(p.x, p.y, &qx, &qy);
  rotationCenterX = p.x;
  rotationCenterY = p.y;
  offsetX += scale * (qx - p.x);
  offsetY -= scale * (qy - p.y);
  ClampWorldInView();
}

double Viewport::ScaleDenominatorAt(double x, double y, const Mercator& mercator, float pixelSizeMm,
                                    double* latitudeFactor) const {
  double k = 1;
  if (std::fabs(y) > 1e-6) {
    double lon, lat;
    mercator.Inverse(x, y, &lon, &lat);
    k = mercator.ParallelRadius(lat) / mercator.semiMajorAxis;
  }
  if (latitudeFactor) *latitudeFactor = k;
  // One pixel covers k / scale metres on the ground and pixelSizeMm / 1000 on the screen. With k
  // 1, scale 0.1 and 0.25 mm pixels the result is 40000.
  return k * 1000.0 / pixelSizeMm / scale;
}

double Viewport::CurrentScaleDenominator(const Mercator& mercator, float pixelSizeMm, double* latitudeFactor) const {
  double l = std::max(worldOnScreen.left, double(screenX));
  double t = std::max(worldOnScreen.top, double(screenY));
  double r = std::min(worldOnScreen.right, double(screenX) + screenWidth);
  double b = std::min(worldOnScreen.bottom, double(screenY) + screenHeight);
  double cx, cy;
  // Measures at the middle of the visible part of the world, as the screen's own centre may lie
  // outside it. Without an overlap the world's centre serves.
  if (l < r && t < b) {
    cx = (l + r) / 2;
    cy = (t + b) / 2;
  } else {
    cx = (worldOnScreen.left + worldOnScreen.right) / 2;
    cy = (worldOnScreen.top + worldOnScreen.bottom) / 2;
  }
  double x, y;
  ScreenToMap(cx, cy, &x, &y);
  return ScaleDenominatorAt(x, y, mercator, pixelSizeMm, latitudeFactor);
}

void Viewport::SetScaleDenominatorAt(double n, double x, double y, const Mercator& mercator, float pixelSizeMm) {
  if (n < 100 || n > 1e8) return;
  double g = ScaleDenominatorAt(x, y, mercator, pixelSizeMm) / n;
  // g is the zoom still needed: 80000 now and 40000 wanted gives 2. Snapping or a refused zoom can
  // keep g outside the tolerance for good, so the passes are limited.
  for (int i = 0; i < 16 && !(g > 0.9999999999 && g < 1.0000000001); ++i) {
    ZoomAt(g, x, y);
    g = ScaleDenominatorAt(x, y, mercator, pixelSizeMm) / n;
  }
}

bool Viewport::SameView(const Viewport& o) const {
  // worldOnScreen, the sine and the cosine follow from the compared fields and are left out.
  return scale == o.scale && offsetX == o.offsetX && offsetY == o.offsetY && rotation == o.rotation &&
         AgreeWithin(rotationCenterX, o.rotationCenterX) && AgreeWithin(rotationCenterY, o.rotationCenterY) &&
         screenX == o.screenX && screenY == o.screenY && screenWidth == o.screenWidth &&
         screenHeight == o.screenHeight && NearlyEqualRects(worldExtent, o.worldExtent);
}

}  // namespace Vantir
