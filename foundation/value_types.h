// Small value types passed by value everywhere: colours, points, rectangles, and the conversion
// between world metres (ellipsoidal Mercator) and the int32 centimetres in which world positions
// are stored and indexed. Plain structs: no heap, no virtuals, zeroed by default construction.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Vantir {

// Half side of the world square in centimetres: 20037508.3427892 m x 100, rounded.
inline constexpr int32_t WorldHalfExtentCm = 2003750834;

// Default tolerance of the engine's floating-point comparisons.
inline constexpr double kDefaultTolerance = 1e-6;

// True when b lies within [a - eps, a + eps], both bounds inclusive. NaN never agrees.
constexpr bool AgreeWithin(double a, double b, double eps = kDefaultTolerance) {
  return b <= a + eps && b >= a - eps;
}

// Rounds half away from zero to an int32: v > 0 gives trunc(v + 0.5), v <= 0 gives trunc(v - 0.5).
// Values beyond the int32 range saturate to +-2147483647 and NaN gives 0, so the conversion is
// always defined (a plain cast of such values is undefined behaviour).
inline int32_t RoundToInt32(double v) {
  if (std::isnan(v)) return 0;
  v = std::clamp(v, -2147483647.0, 2147483647.0);
  return static_cast<int32_t>(v > 0 ? v + 0.5 : v - 0.5);
}

struct Color {
  uint8_t r = 0, g = 0, b = 0, a = 0;

  static constexpr Color Zero() { return Color{}; }
  static constexpr Color FromRgb(uint8_t r, uint8_t g, uint8_t b) { return Color{r, g, b, 255}; }
  static constexpr Color FromRgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return Color{r, g, b, a}; }
  static constexpr Color WithAlpha(Color c, uint8_t a) { return Color{c.r, c.g, c.b, a}; }
  static constexpr bool Equals(Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
  static constexpr bool NotEquals(Color x, Color y) { return !Equals(x, y); }
  friend constexpr bool operator==(Color x, Color y) { return Equals(x, y); }
};

struct PointD;

struct PointI {
  int32_t x = 0, y = 0;

  static constexpr PointI FromXy(int32_t x, int32_t y) { return PointI{x, y}; }
  static constexpr PointI Copy(const PointI& p) { return p; }
  constexpr void Assign(const PointI& p) { x = p.x; y = p.y; }
  // Each coordinate rounded half away from zero (saturating, see RoundToInt32).
  static PointI FromPointD(const PointD& p);
  static constexpr bool PointsDiffer(const PointI& p, const PointI& q) { return p.x != q.x || p.y != q.y; }
  static constexpr bool PointsEqual(const PointI& p, const PointI& q) { return p.x == q.x && p.y == q.y; }
  friend constexpr bool operator==(const PointI& p, const PointI& q) { return PointsEqual(p, q); }
};

struct PointF {
  float x = 0, y = 0;

  static constexpr PointF FromXy(float x, float y) { return PointF{x, y}; }
  static constexpr PointF Copy(const PointF& p) { return p; }
  constexpr void Assign(const PointF& p) { x = p.x; y = p.y; }
};

struct PointD {
  double x = 0, y = 0;

  static constexpr PointD FromXy(double x, double y) { return PointD{x, y}; }
  static constexpr PointD Copy(const PointD& p) { return p; }
  constexpr void Assign(const PointD& p) { x = p.x; y = p.y; }
  // False when both coordinates agree within 1e-6 (inclusive), true otherwise.
  static constexpr bool NotEquals(const PointD& p, const PointD& q) {
    return !(AgreeWithin(p.x, q.x) && AgreeWithin(p.y, q.y));
  }
};

inline PointI PointI::FromPointD(const PointD& p) { return PointI{RoundToInt32(p.x), RoundToInt32(p.y)}; }

// World metres to stored centimetres: x100 in double, clamped to +-2147483647, rounded half away
// from zero. The int32 minimum never occurs; NaN gives 0.
inline PointI PointToCentimetres(double x, double y) {
  return PointI{RoundToInt32(x * 100.0), RoundToInt32(y * 100.0)};
}
inline PointD PointFromCentimetres(int32_t x, int32_t y) { return PointD{x / 100.0, y / 100.0}; }
constexpr double ToCentimetres(double metres) { return metres * 100.0; }
constexpr double FromCentimetres(double hundredths) { return hundredths / 100.0; }

struct RectD;

// Rectangles: left/top hold the smaller coordinates, right/bottom the larger ones (nothing enforces
// it and no operation reorders). Width = right - left, height = bottom - top.
struct RectS {
  int16_t left = 0, top = 0, right = 0, bottom = 0;

  static constexpr RectS FromLtrb(int16_t l, int16_t t, int16_t r, int16_t b) { return RectS{l, t, r, b}; }
  static constexpr RectS Copy(const RectS& r) { return r; }
  constexpr void Assign(const RectS& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
  constexpr int32_t Width() const { return int32_t{right} - int32_t{left}; }
  constexpr int32_t Height() const { return int32_t{bottom} - int32_t{top}; }
  // Sums in 32 bits, division truncating toward zero; both results fit int16.
  constexpr PointI Center() const {
    return PointI{static_cast<int16_t>((int32_t{left} + int32_t{right}) / 2),
                  static_cast<int16_t>((int32_t{top} + int32_t{bottom}) / 2)};
  }
  // With `replace` set copies `o`; otherwise grows this rectangle to cover `o` too.
  constexpr void Unite(const RectS& o, bool replace) {
    if (replace) {
      Assign(o);
      return;
    }
    left = std::min(left, o.left);
    top = std::min(top, o.top);
    right = std::max(right, o.right);
    bottom = std::max(bottom, o.bottom);
  }
  friend constexpr bool operator==(const RectS&, const RectS&) = default;
};

struct RectI {
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  static constexpr RectI FromLtrb(int32_t l, int32_t t, int32_t r, int32_t b) { return RectI{l, t, r, b}; }
  static constexpr RectI Copy(const RectI& r) { return r; }
  constexpr void Assign(const RectI& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
  // 64-bit so that no int32 pair overflows.
  constexpr int64_t Width() const { return int64_t{right} - int64_t{left}; }
  constexpr int64_t Height() const { return int64_t{bottom} - int64_t{top}; }
  constexpr PointI Center() const {
    return PointI{static_cast<int32_t>((int64_t{left} + int64_t{right}) / 2),
                  static_cast<int32_t>((int64_t{top} + int64_t{bottom}) / 2)};
  }
  constexpr bool Contains(int32_t x, int32_t y) const { return left <= x && x <= right && top <= y && y <= bottom; }
  constexpr bool Contains(const PointI& p) const { return Contains(p.x, p.y); }
  // Wider and taller than nothing.
  constexpr bool HasArea() const { return right > left && bottom > top; }
  // Shares pixels with `o`: touching edges do not meet.
  constexpr bool Meets(const RectI& o) const {
    return left < o.right && right > o.left && top < o.bottom && bottom > o.top;
  }
  // Wholly within `o`, edges included.
  constexpr bool Inside(const RectI& o) const {
    return left >= o.left && right <= o.right && top >= o.top && bottom <= o.bottom;
  }
  // Every edge pushed out by `by` (drawn in, for a negative `by`).
  constexpr RectI Grown(int32_t by) const { return RectI{left - by, top - by, right + by, bottom + by}; }
  constexpr RectI Moved(PointI by) const { return RectI{left + by.x, top + by.y, right + by.x, bottom + by.y}; }
  // Centimetres to metres, each field / 100.
  RectD ToMetreRect() const;
  friend constexpr bool operator==(const RectI&, const RectI&) = default;
};

struct RectF {
  float left = 0, top = 0, right = 0, bottom = 0;

  static constexpr RectF FromLtrb(float l, float t, float r, float b) { return RectF{l, t, r, b}; }
  static constexpr RectF Copy(const RectF& r) { return r; }
  static constexpr RectF FromRectI(const RectI& r) {
    return RectF{static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                 static_cast<float>(r.bottom)};
  }
  constexpr void Assign(const RectF& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
  constexpr void Set(float l, float t, float r, float b) { left = l; top = t; right = r; bottom = b; }
  constexpr float Width() const { return right - left; }
  constexpr float Height() const { return bottom - top; }
  constexpr PointF Center() const { return PointF{(left + right) * 0.5f, (top + bottom) * 0.5f}; }
  constexpr void Offset(float dx, float dy) { left += dx; right += dx; top += dy; bottom += dy; }
  constexpr void Grow(float dl, float dt, float dr, float db) { left += dl; top += dt; right += dr; bottom += db; }
  constexpr bool Contains(float x, float y) const { return left <= x && x <= right && top <= y && y <= bottom; }
  // Wider and taller than nothing: something drawn into it can be seen.
  constexpr bool HasArea() const { return Width() > 0 && Height() > 0; }
};

struct RectD {
  double left = 0, top = 0, right = 0, bottom = 0;

  static constexpr RectD Zero() { return RectD{}; }
  static constexpr RectD FromLtrb(double l, double t, double r, double b) { return RectD{l, t, r, b}; }
  static constexpr RectD Copy(const RectD& r) { return r; }
  static constexpr RectD FromRectI(const RectI& r) { return RectD{double(r.left), double(r.top), double(r.right), double(r.bottom)}; }
  constexpr void Assign(const RectD& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
  constexpr void AssignRectI(const RectI& r) { Assign(FromRectI(r)); }
  constexpr double Width() const { return right - left; }
  constexpr double Height() const { return bottom - top; }
  constexpr void Grow(double dl, double dt, double dr, double db) { left += dl; top += dt; right += dr; bottom += db; }
  // All four fields == 0.0: -0.0 counts as zero, NaN does not. An all-zero rectangle means "not set".
  constexpr bool IsAllZero() const { return left == 0.0 && top == 0.0 && right == 0.0 && bottom == 0.0; }
  static constexpr bool NearlyEquals(const RectD& p, const RectD& q) {
    return AgreeWithin(p.left, q.left) && AgreeWithin(p.top, q.top) && AgreeWithin(p.right, q.right) &&
           AgreeWithin(p.bottom, q.bottom);
  }
  constexpr bool Contains(double x, double y) const { return left <= x && x <= right && top <= y && y <= bottom; }
  constexpr bool Contains(const PointD& p) const { return Contains(p.x, p.y); }
  // Metres to centimetres, each field as PointToCentimetres converts it.
  RectI ToCentimetreRect() const {
    return RectI{RoundToInt32(left * 100.0), RoundToInt32(top * 100.0), RoundToInt32(right * 100.0),
                 RoundToInt32(bottom * 100.0)};
  }
};

inline RectD RectI::ToMetreRect() const { return RectD{left / 100.0, top / 100.0, right / 100.0, bottom / 100.0}; }

}  // namespace Vantir
