// Affine 2D transform of the canvas, in row order: a point (x, y) becomes
// (a*x + b*y + c, d*x + e*y + f). The identity is (1, 0, 0, 0, 1, 0).
#pragma once

namespace Vantir {

struct Matrix2D {
  float a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;

  static constexpr Matrix2D Identity() { return Matrix2D{}; }
  static constexpr Matrix2D Translation(float dx, float dy) { return Matrix2D{1, 0, dx, 0, 1, dy}; }
  static constexpr Matrix2D Scaling(float sx, float sy) { return Matrix2D{sx, 0, 0, 0, sy, 0}; }
  // Rotation by `degrees` (degrees x 0.017453292 radians, single precision); positive turns
  // clockwise on a screen whose y axis points down.
  static Matrix2D Rotation(float degrees);

  // this x m: m applies first to the drawing coordinates, this after it.
  constexpr Matrix2D Then(const Matrix2D& m) const {
    return Matrix2D{a * m.a + b * m.d, a * m.b + b * m.e, a * m.c + b * m.f + c,
                    d * m.a + e * m.d, d * m.b + e * m.e, d * m.c + e * m.f + f};
  }
  constexpr float MapX(float x, float y) const { return a * x + b * y + c; }
  constexpr float MapY(float x, float y) const { return d * x + e * y + f; }
  constexpr float Determinant() const { return a * e - b * d; }
  // Finite and invertible.
  bool IsInvertible() const;
  friend constexpr bool operator==(const Matrix2D&, const Matrix2D&) = default;
};

// m = m x (rotation by `degrees` about (x, y)); returns m. The rotation about a point is
// (cos, -sin, x - x*cos + y*sin, sin, cos, y - x*sin - y*cos).
Matrix2D& MakeRotationAboutPoint(Matrix2D& m, float degrees, float x, float y);

}  // namespace Vantir
