// Affine 2D transform of the canvas.
#include "render/canvas/matrix2d.h"

#include <cmath>

namespace Vantir {

Matrix2D Matrix2D::Rotation(float degrees) {
  const float r = degrees * 0.017453292f;
  const float s = std::sin(r), co = std::cos(r);
  return Matrix2D{co, -s, 0, s, co, 0};
}

bool Matrix2D::IsInvertible() const {
  const float det = Determinant();
  // Finite entries can still overflow in the determinant: a = e = 1e30 makes it infinite in single
  // precision.
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(e) &&
         std::isfinite(f) && std::isfinite(det) && det != 0.0f;
}

Matrix2D& MakeRotationAboutPoint(Matrix2D& m, float degrees, float x, float y) {
  const float r = degrees * 0.017453292f;
  const float s = std::sin(r), co = std::cos(r);
  // The translation terms make (x, y) map to itself.
  const Matrix2D rot{co, -s, x - x * co + y * s, s, co, y - x * s - y * co};
  // The rotation acts on drawing coordinates first, then the old m.
  m = m.Then(rot);
  return m;
}

}  // namespace Vantir
