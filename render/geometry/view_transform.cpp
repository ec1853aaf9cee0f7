// World-to-screen mapping of one viewport in world centimetres.
#include "render/geometry/view_transform.h"

#include <algorithm>
#include <cstdlib>

namespace Vantir {

// Folds a viewport into an affine map from world centimetres to screen pixels and its inverse,
// then projects polylines through the one and turns screen rectangles into world bounds through
// the other. Setup has to run first: until then all coefficients are zero and every point lands at
// (0, 0). The scale must be non-zero, since the inverse divides by it. The free
// ProjectPointsBounded uses the shared pass transform, so its result follows the viewport last set
// there.
void ViewTransform::Setup(const Viewport& v, int32_t d) {
  const double s = v.scale, ox = v.offsetX, oy = v.offsetY;
  resolution_ = 1.0 / s * 100.0;
  if (d > 0) {
    // At scale 0.1 a pixel spans 1000 cm, so d = 2 gives 2000. At scale 500 it gives 0.4, which
    // rounds to 0 and is raised to 1, so exact repeats are still dropped.
    const int32_t dec = RoundToInt32(d * resolution_);
    decimation_ = dec > 0 ? dec : 1;
  }
  rotated_ = v.rotation != 0;
  if (!rotated_) {
    a11_ = s / 100;
    a12_ = 0;
    a13_ = ox;
    a21_ = 0;
    a22_ = -s / 100;
    a23_ = oy;
    b11_ = 100 / s;
    b12_ = 0;
    b13_ = -100 * ox / s;
    b21_ = 0;
    b22_ = -100 / s;
    b23_ = 100 * oy / s;
    return;
  }
  // The turn is about (cx, cy), in metres, which lands where it would without rotation. The
  // inverse uses the transposed rotation, so sn and cs must belong to one angle.
  const double sn = v.rotationSin, cs = v.rotationCos;
  const double cx = v.rotationCenterX, cy = v.rotationCenterY;
  a11_ = cs * s / 100;
  a12_ = -sn * s / 100;
  a13_ = s * (cx - cs * cx + sn * cy) + ox;
  a21_ = -sn * s / 100;
  a22_ = -cs * s / 100;
  a23_ = s * (cs * cy - cy + sn * cx) + oy;
  b11_ = 100 * cs / s;
  b12_ = -100 * sn / s;
  b13_ = 100 * (cx - cs * cx - sn * cy) - 100 * cs * ox / s + 100 * sn * oy / s;
  b21_ = -100 * sn / s;
  b22_ = -100 * cs / s;
  b23_ = 100 * (cy - cs * cy + sn * cx) + 100 * sn * ox / s + 100 * cs * oy / s;
}

// `out` must not be `points`: the last kept position is read from the input after the projected
// point is written.
int32_t ViewTransform::ProjectPoints(const PointI* points, int32_t count, PointI* out) const {
  if (count <= 0 || !points || !out) return 0;
  int32_t n = 0;
  WorldToScreenI(points[0].x, points[0].y, &out[n].x, &out[n].y);
  ++n;
  // 64-bit differences: coordinates near both ends of the int32 range must not overflow.
  int64_t lastX = points[0].x, lastY = points[0].y;
  for (int32_t i = 1; i < count - 1; ++i) {
    const PointI& p = points[i];
    // Distance counts from the last kept point, so small steps add up: with a threshold of 10 and
    // a start at x = 0, middle points at 4, 8 and 12 keep only 12.
    if (std::llabs(p.x - lastX) >= decimation_ || std::llabs(p.y - lastY) >= decimation_) {
      WorldToScreenI(p.x, p.y, &out[n].x, &out[n].y);
      ++n;
      lastX = p.x;
      lastY = p.y;
    }
  }
  if (count >= 2) {
    WorldToScreenI(points[count - 1].x, points[count - 1].y, &out[n].x, &out[n].y);
    ++n;
  }
  return n;
}

int32_t ViewTransform::ProjectPointsBounded(const PointI* points, int32_t count, PointI* out, RectI* bounds) const {
  const int32_t n = ProjectPoints(points, count, out);
  *bounds = RectI{};
  if (n == 0) return 0;
  RectI b{out[0].x, out[0].y, out[0].x, out[0].y};
  for (int32_t i = 1; i < n; ++i) {
    b.left = std::min(b.left, out[i].x);
    b.top = std::min(b.top, out[i].y);
    b.right = std::max(b.right, out[i].x);
    b.bottom = std::max(b.bottom, out[i].y);
  }
  *bounds = b;
  return n;
}

RectI ViewTransform::ScreenRectToWorld(const RectI& r) const {
  double minX, minY, maxX, maxY;
  if (!rotated_) {
    const double x0 = b11_ * r.left + b13_, x1 = b11_ * r.right + b13_;
    const double y0 = b22_ * r.bottom + b23_, y1 = b22_ * r.top + b23_;
    minX = std::min(x0, x1);
    maxX = std::max(x0, x1);
    minY = std::min(y0, y1);
    maxY = std::max(y0, y1);
  } else {
    // Under rotation any corner can hold an extreme, so all four are mapped.
    const double xs[4] = {double(r.left), double(r.right), double(r.right), double(r.left)};
    const double ys[4] = {double(r.top), double(r.top), double(r.bottom), double(r.bottom)};
    ScreenToWorld(xs[0], ys[0], &minX, &minY);
    maxX = minX;
    maxY = minY;
    for (int i = 1; i < 4; ++i) {
      double X, Y;
      ScreenToWorld(xs[i], ys[i], &X, &Y);
      minX = std::min(minX, X);
      maxX = std::max(maxX, X);
      minY = std::min(minY, Y);
      maxY = std::max(maxY, Y);
    }
  }
  const double lim = WorldHalfExtentCm;
  auto clampRound = [lim](double v) { return RoundToInt32(std::clamp(v, -lim, lim)); };
  return RectI{clampRound(minX), clampRound(minY), clampRound(maxX), clampRound(maxY)};
}

ViewTransform& PassViewTransform() {
  // The object is never deleted, so references to it stay valid through program exit.
  static ViewTransform* transform = new ViewTransform();
  return *transform;
}

int32_t ProjectPointsBounded(const PointI* points, int32_t count, PointI* out, RectI* bounds) {
  return PassViewTransform().ProjectPointsBounded(points, count, out, bounds);
}

}  // namespace Vantir
