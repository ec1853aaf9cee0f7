// World-to-screen mapping of one viewport in the units of stored geometry: world coordinates are
// int32 centimetres of the ellipsoidal Mercator plane. The viewport's scale, offsets and rotation
// are folded into one affine transform and its inverse, with a decimation threshold that drops
// points too close together to be seen.
//
// A plain value. The drawing passes share one process-wide instance (PassViewTransform), set up
// and read by the render thread alone; layers and hit tests make their own.
#pragma once

#include <cstdint>

#include "chartdata/viewport.h"
#include "foundation/value_types.h"

namespace Vantir {

class ViewTransform {
 public:
  ViewTransform() = default;

  // Derives every field from the viewport. `decimationPixels` > 0 sets the decimation distance
  // to that many pixels in world centimetres (at least 1); otherwise the distance is kept.
  void Setup(const Viewport& viewport, int32_t decimationPixels);

  double Resolution() const { return resolution_; }  // world centimetres per screen pixel
  int32_t Decimation() const { return decimation_; }
  bool Rotated() const { return rotated_; }

  void WorldToScreen(double X, double Y, double* x, double* y) const {
    if (rotated_) {
      *x = a11_ * X + a12_ * Y + a13_;
      *y = a21_ * X + a22_ * Y + a23_;
    } else {
      *x = a11_ * X + a13_;
      *y = a22_ * Y + a23_;
    }
  }
  // Each result rounded half away from zero (saturating to the int32 range).
  void WorldToScreenI(int32_t X, int32_t Y, int32_t* x, int32_t* y) const {
    double sx, sy;
    WorldToScreen(X, Y, &sx, &sy);
    *x = RoundToInt32(sx);
    *y = RoundToInt32(sy);
  }
  void ScreenToWorld(double x, double y, double* X, double* Y) const {
    *X = b11_ * x + b12_ * y + b13_;
    *Y = b21_ * x + b22_ * y + b23_;
  }

  // Maps a polyline of `count` (X, Y) pairs to screen points: the first and the last point
  // always, a middle point only when it lies at least `Decimation()` from the last kept point
  // along x or y (compared in world units). `out` must hold `count` points. Returns how many
  // points were written.
  int32_t ProjectPoints(const PointI* points, int32_t count, PointI* out) const;
  // The same, also returning the bounding box (min x, min y, max x, max y) of the points written.
  int32_t ProjectPointsBounded(const PointI* points, int32_t count, PointI* out, RectI* bounds) const;

  // Bounding box in world centimetres of a screen rectangle, clamped to the world square and
  // rounded half away from zero: (min X, min Y, max X, max Y).
  RectI ScreenRectToWorld(const RectI& screen) const;

 private:
  bool rotated_ = false;
  double resolution_ = 0;
  int32_t decimation_ = 1;
  double a11_ = 0, a12_ = 0, a13_ = 0, a21_ = 0, a22_ = 0, a23_ = 0;
  double b11_ = 0, b12_ = 0, b13_ = 0, b21_ = 0, b22_ = 0, b23_ = 0;
};

// The drawing passes' transform (render thread only).
ViewTransform& PassViewTransform();

// ViewTransform::ProjectPointsBounded with the passes' transform.
int32_t ProjectPointsBounded(const PointI* points, int32_t count, PointI* out, RectI* bounds);

}  // namespace Vantir
