// Planar geometry on integer points (see planar_geometry.h for the contracts).
#include "foundation/planar_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace Vantir {

namespace {

// Answers side, containment and crossing questions on integer points, and derives offset lines,
// label anchors, arcs and projections from them. Side decisions rest on the sign of a determinant,
// which is computed without rounding: in 128-bit integers for whole numbers, and from split
// mantissas for other doubles. Lengths, angles and positions are worked out in double and then
// rounded to integers where the result is a PointI. Polyline offsetting goes corner by corner
// through OffsetCorner, while a polygon's label tries the centroid first and falls back to a scan
// line. No state is kept between calls.
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2;

using Int128 = __int128;
using UInt128 = unsigned __int128;

int SignOf(Int128 v) { return (v > 0) - (v < 0); }

// Exact sign for integer operands of magnitude below 2^62: the products stay below 2^124 and
// their difference below 2^125, well inside 128 bits.
int DeterminantSignInt(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  // Widening one factor of each product is enough, since the other is converted before the
  // multiplication and no 64-bit product is formed.
  return SignOf(Int128{x1} * y2 - Int128{y1} * x2);
}

constexpr double kTwo62 = 4611686018427387904.0;

// Accepts the values that convert to int64 without loss and stay within the operand bound of
// DeterminantSignInt.
bool IsSmallInteger(double v) { return std::fabs(v) <= kTwo62 && v == std::trunc(v); }

// A finite double as m * 2^e with |m| < 2^53 (exact, subnormals included).
void Decompose(double v, int64_t* m, int* e) {
  if (v == 0) {
    *m = 0;
    *e = 0;
    return;
  }
  int ex = 0;
  // frexp gives a fraction of magnitude in [0.5, 1), and a double has 53 significant bits, so
  // scaling by 2^53 leaves a whole number. For 1.5 the fraction is 0.75 with ex = 1, which makes e
  // = -52.
  const double fr = std::frexp(v, &ex);
  *m = static_cast<int64_t>(std::ldexp(fr, 53));
  *e = ex - 53;
}

// The form is not unique: 1.5 * 1.5 has exponent -104 and 2.25 * 1 has -103 although both are
// 2.25. Magnitudes must therefore be aligned before they are compared.
struct ExactProduct {
  int sign;       // -1, 0, 1
  UInt128 mag;    // below 2^106
  int exp;        // value = sign * mag * 2^exp
};

ExactProduct Multiply(double a, double b) {
  int64_t ma, mb;
  int ea, eb;
  Decompose(a, &ma, &ea);
  Decompose(b, &mb, &eb);
  ExactProduct p{0, 0, 0};
  // A zero factor leaves sign 0, which DeterminantSign handles before it compares magnitudes.
  if (ma == 0 || mb == 0) return p;
  p.sign = ((ma < 0) != (mb < 0)) ? -1 : 1;
  p.mag = UInt128(static_cast<uint64_t>(std::llabs(ma))) * static_cast<uint64_t>(std::llabs(mb));
  p.exp = ea + eb;
  return p;
}

// Number of bits up to the highest set one, 0 for zero. Each half is tested first because
// __builtin_clzll is undefined for 0.
int BitLength(UInt128 v) {
  const uint64_t hi = static_cast<uint64_t>(v >> 64);
  if (hi) return 128 - __builtin_clzll(hi);
  const uint64_t lo = static_cast<uint64_t>(v);
  return lo ? 64 - __builtin_clzll(lo) : 0;
}

// Compares |p| with |q| for non-zero magnitudes: -1, 0 or 1.
int CompareMagnitude(const ExactProduct& p, const ExactProduct& q) {
  // Bit length plus exponent gives the binary order of the value. When the orders differ the
  // answer is known without a shift, which matters because the exponents may lie further apart
  // than 128 bits.
  const int lp = BitLength(p.mag) + p.exp;
  const int lq = BitLength(q.mag) + q.exp;
  if (lp != lq) return lp < lq ? -1 : 1;
  // Same leading bit position: aligning the one with the larger exponent keeps it within the
  // other's bit length (at most 106 bits), so the shift cannot overflow.
  UInt128 a = p.mag, b = q.mag;
  if (p.exp > q.exp) {
    a <<= (p.exp - q.exp);
  } else if (q.exp > p.exp) {
    b <<= (q.exp - p.exp);
  }
  return (a > b) - (a < b);
}

bool SamePoint(const PointI& a, const PointI& b) { return a.x == b.x && a.y == b.y; }

// Sign of the turn taken at b on the way from a to c, 0 when the three points are collinear.
// (0,0), (10,0), (10,5) gives 10 * 5 - 0 * 0, so +1, a clockwise turn when y grows downward. The
// differences are taken in 64 bits because they can exceed int32.
int Orientation(const PointI& a, const PointI& b, const PointI& c) {
  return DeterminantSignInt(int64_t{b.x} - a.x, int64_t{b.y} - a.y, int64_t{c.x} - b.x,
                            int64_t{c.y} - b.y);
}

// Integer coordinates summed in 64 bits and saturated to int32.
int32_t SaturatingAdd(int32_t base, int32_t delta) {
  const int64_t v = int64_t{base} + delta;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

double SegmentLength(const PointI& a, const PointI& b) {
  return std::hypot(double(b.x) - double(a.x), double(b.y) - double(a.y));
}

// A point in this box lies on the segment a-b only if it is already known to be collinear with it,
// as it is in SegmentIntersection.
bool InBox(const PointI& p, const PointI& a, const PointI& b) {
  return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
         p.y <= std::max(a.y, b.y);
}

// Needs n >= 1, since the first point is read unconditionally. The right and bottom sides are the
// largest coordinates themselves, not one past them.
RectI RingBox(const PointI* pts, int32_t n) {
  RectI r{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (int32_t i = 1; i < n; ++i) {
    r.left = std::min(r.left, pts[i].x);
    r.top = std::min(r.top, pts[i].y);
    r.right = std::max(r.right, pts[i].x);
    r.bottom = std::max(r.bottom, pts[i].y);
  }
  return r;
}

int64_t LongerSide(const RectI& r) { return std::max(r.Width(), r.Height()); }

// Label anchor on a scan line through the middle of `box`, across every ring (each closed on
// itself). The line cuts the box across its narrower extent (horizontal when the box is taller than
// wide); the anchor is the middle of the inside stretch nearest to the box's centre.
PointI ScanLineLabel(const PointI* pts, const int32_t* sizes, int32_t parts, const RectI& box) {
  const int64_t w = box.Width();
  const int64_t h = box.Height();
  // A box this thin has no useful interior to scan, so its centre is the answer.
  if (w < 2 || h < 2) {
    return PointI{static_cast<int32_t>(box.left + w / 2), static_cast<int32_t>(box.top + h / 2)};
  }
  const int64_t mx = box.left + w / 2;
  const int64_t my = box.top + h / 2;
  const bool horizontal = w < h;
  const int64_t scan = horizontal ? my : mx;
  const int64_t centre_along = horizontal ? mx : my;
  // These two accessors let one loop serve both scan directions: `across` is the coordinate
  // compared with the scan line, `along` the one the crossings are measured in.
  auto across = [horizontal](const PointI& p) -> int64_t { return horizontal ? p.y : p.x; };
  auto along = [horizontal](const PointI& p) -> int64_t { return horizontal ? p.x : p.y; };

  std::vector<int64_t> crossings;
  int64_t start = 0;
  for (int32_t part = 0; part < parts; ++part) {
    const int32_t n = sizes[part];
    const PointI* ring = pts + start;
    for (int32_t i = 0; i < n; ++i) {
      PointI a = ring[i];
      PointI b = ring[(i + 1) % n];
      if (across(a) > across(b)) std::swap(a, b);
      const int64_t a0 = across(a), b0 = across(b);
      if (a0 == b0) {
        if (a0 == scan && along(a) != along(b)) {
          crossings.push_back(along(a));
          crossings.push_back(along(b));
        }
        continue;
      }
      // Half-open, so a vertex on the scan line where the outline passes through counts once: with
      // scan = 5, the edge from 0 to 5 is left out and the edge from 5 to 10 is taken.
      if (a0 <= scan && scan < b0) {
        // In double because the product of two coordinate differences can exceed int64. An edge
        // from (0,0) to (10,4) cut at y = 2 gives t = 10 * 2 / 4 = 5.
        const double t = double(along(b) - along(a)) * double(scan - a0) / double(b0 - a0);
        crossings.push_back(static_cast<int64_t>(double(along(a)) + t + 0.5));
      }
    }
    start += n;
  }

  // The box centre stays the answer when the line meets fewer than two crossings.
  int64_t best = centre_along;
  if (crossings.size() >= 2) {
    std::sort(crossings.begin(), crossings.end());
    int64_t best_gap = -1;
    // After sorting, each pair of crossings bounds an inside stretch by the even-odd rule.
    // Crossings 0, 10, 20, 50 with the centre at 25 give middles 5 and 35 at distances 20 and 10,
    // so 35 is chosen. On a tie the earlier stretch wins.
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const int64_t mid = (crossings[i] + crossings[i + 1]) / 2;
      const int64_t gap = mid > centre_along ? mid - centre_along : centre_along - mid;
      if (best_gap < 0 || gap < best_gap) {
        best_gap = gap;
        best = mid;
      }
    }
  }
  const int32_t along_result = static_cast<int32_t>(std::clamp<int64_t>(best, INT32_MIN, INT32_MAX));
  return horizontal ? PointI{along_result, static_cast<int32_t>(my)}
                    : PointI{static_cast<int32_t>(mx), along_result};
}

}  // namespace

// Sign of x1 * y2 - y1 * x2. Non-finite input gives 0, which a caller cannot tell from a true
// zero.
int DeterminantSign(double x1, double y1, double x2, double y2) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
    return 0;
  }
  if (IsSmallInteger(x1) && IsSmallInteger(y1) && IsSmallInteger(x2) && IsSmallInteger(y2)) {
    return DeterminantSignInt(static_cast<int64_t>(x1), static_cast<int64_t>(y1),
                              static_cast<int64_t>(x2), static_cast<int64_t>(y2));
  }
  // General doubles: both products exactly as 106-bit mantissas with binary exponents.
  const ExactProduct p = Multiply(x1, y2);
  const ExactProduct q = Multiply(y1, x2);
  if (q.sign == 0) return p.sign;
  if (p.sign == 0) return -q.sign;
  if (p.sign != q.sign) return p.sign;
  // For two negative products the larger magnitude is the smaller value, hence the factor: p = -6
  // and q = -4 compare as 1 and give -1.
  return p.sign * CompareMagnitude(p, q);
}

// Casts a ray from the point towards larger x and flips `inside` at each edge it crosses. Points
// on the outline, vertices included, count as outside.
bool PointInPolygon(double px, double py, const PointI* ring, int32_t count) {
  if (!ring || count < 1 || std::isnan(px) || std::isnan(py)) return false;
  int32_t n = count;
  if (n > 1 && SamePoint(ring[n - 1], ring[0])) --n;  // the closing edge is implied
  // Integral query points (the common case: hit tests in world centimetres) take the integer
  // route; differences of int32 values and such points stay below 2^33.
  const bool integral = std::fabs(px) <= 4294967296.0 && std::fabs(py) <= 4294967296.0 &&
                        px == std::trunc(px) && py == std::trunc(py);
  const int64_t ipx = integral ? static_cast<int64_t>(px) : 0;
  const int64_t ipy = integral ? static_cast<int64_t>(py) : 0;
  bool inside = false;
  for (int32_t i = 0; i < n; ++i) {
    const PointI& b = ring[i];
    const PointI& a = ring[(i + 1 == n) ? 0 : i + 1];
    // An edge wholly to the left of the point cannot meet the ray.
    if (px > a.x && px > b.x) continue;
    if (px == b.x && py == b.y) return false;
    if (a.y == b.y) {
      if (py == a.y) {
        if (std::min(a.x, b.x) <= px && px <= std::max(a.x, b.x)) return false;
      }
      continue;
    }
    // Half-open in y, so that a vertex level with the point is counted once when the outline
    // passes through it, and twice or not at all when it turns back there. Horizontal edges were
    // dealt with above.
    if ((a.y > py && py >= b.y) || (b.y > py && py >= a.y)) {
      int s;
      if (integral) {
        s = DeterminantSignInt(a.x - ipx, a.y - ipy, b.x - ipx, b.y - ipy);
      } else {
        s = DeterminantSign(a.x - px, a.y - py, b.x - px, b.y - py);
      }
      if (s == 0) return false;
      // Makes the sign independent of the edge's direction, so that s > 0 means the crossing lies
      // to the right of the point. For the point (0,5), b = (10,0) and a = (10,10) the determinant
      // is -100, and the flip turns it into a crossing that counts.
      if (a.y > b.y) s = -s;
      if (s > 0) inside = !inside;
    }
  }
  return inside;
}

// Returns 0 when the segments do not meet, 1 when they share a single point, touching ends
// included, and 2 when they overlap on one line. A segment of zero length lying on the other also
// gives 2.
int SegmentIntersection(PointI p1, PointI p2, PointI q1, PointI q2) {
  if (std::max(p1.x, p2.x) < std::min(q1.x, q2.x) || std::max(q1.x, q2.x) < std::min(p1.x, p2.x) ||
      std::max(p1.y, p2.y) < std::min(q1.y, q2.y) || std::max(q1.y, q2.y) < std::min(p1.y, p2.y)) {
    return 0;
  }
  const int a = Orientation(p1, p2, q1);
  const int b = Orientation(p1, p2, q2);
  // Both ends of q lie strictly on the same side of p's line, so the segments cannot meet. An end
  // on the line gives 0 and goes on.
  if (a * b > 0) return 0;
  const int c = Orientation(q1, q2, p1);
  const int d = Orientation(q1, q2, p2);
  if (c * d > 0) return 0;
  if (a || b || c || d) return 1;

  // Collinear: overlap or a single shared end point.
  const bool q1p = InBox(q1, p1, p2), q2p = InBox(q2, p1, p2);
  const bool p1q = InBox(p1, q1, q2), p2q = InBox(p2, q1, q2);
  if (q1p && q2p) return 2;
  if (p1q && p2q) return 2;
  // Here one end of each segment lies on the other. They merely touch if those ends coincide and
  // no other end is inside: 0..10 and 10..20 on a line give 1, 0..10 and 5..20 give 2. The four
  // lines cover the four pairings of ends.
  if (q1p && p1q) return (SamePoint(q1, p1) && !q2p && !p2q) ? 1 : 2;
  if (q1p && p2q) return (SamePoint(q1, p2) && !q2p && !p1q) ? 1 : 2;
  if (q2p && p1q) return (SamePoint(q2, p1) && !q1p && !p2q) ? 1 : 2;
  if (q2p && p2q) return (SamePoint(q2, p2) && !q1p && !p1q) ? 1 : 2;
  return 0;
}

// Looks in turn for a quad corner in the rectangle, for an edge passing through it, and for a
// rectangle corner inside the quad, which covers a rectangle wholly enclosed by the quad.
bool IntersectsQuad(const RectI& rect, const PointI quad[4]) {
  const int32_t L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
  for (int i = 0; i < 4; ++i) {
    if (rect.Contains(quad[i])) return true;
  }
  for (int i = 0; i < 4; ++i) {
    // A triangle may be passed with its first point repeated as the fourth; its last edge has no
    // length.
    if (i == 3 && SamePoint(quad[3], quad[0])) break;
    const PointI& p = quad[i];
    const PointI& q = quad[(i + 1) % 4];
    if ((p.x <= L && q.x <= L) || (p.x >= R && q.x >= R) || (p.y <= T && q.y <= T) ||
        (p.y >= B && q.y >= B)) {
      continue;
    }
    // An axis-parallel edge that got past the test above must run through the interior. Returning
    // here also keeps the slope below finite and non-zero.
    if (p.x == q.x || p.y == q.y) return true;
    const double k = (double(q.y) - p.y) / (double(q.x) - p.x);
    // The four values are where the edge's infinite line meets the rectangle's sides. The line can
    // stand for the edge because edges ending short of the rectangle were dropped above.
    const double y_left = (double(L) - p.x) * k + p.y;
    const double y_right = (double(R) - p.x) * k + p.y;
    const double x_top = (double(T) - p.y) / k + p.x;
    const double x_bottom = (double(B) - p.y) / k + p.x;
    if ((T < y_left && y_left < B) || (T < y_right && y_right < B) || (L < x_top && x_top < R) ||
        (L < x_bottom && x_bottom < R)) {
      return true;
    }
  }
  const PointI corners[4] = {{L, T}, {R, T}, {R, B}, {L, B}};
  for (const PointI& c : corners) {
    if (PointInPolygon(c.x, c.y, quad, 4)) return true;
  }
  return false;
}

void OffsetPointPerpendicular(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t distance,
                              int32_t* out_x, int32_t* out_y) {
  // y is negated going in and coming out, so angles run counter-clockwise on a picture whose y
  // grows downward. From (0,0) towards (10,0) a distance of 5 gives (0,-5); a negative distance
  // gives the other side.
  double theta = std::atan2(double(y1) - y2, double(x2) - x1);
  if (theta < 0) theta += kTwoPi;
  theta += kHalfPi;
  *out_x = RoundToInt32(x1 + std::cos(theta) * distance);
  *out_y = RoundToInt32(y1 - std::sin(theta) * distance);
}

// Offsets the corner between two edges. Returns 1 with a joined point in out[0], or 2 with the end
// of the incoming edge in out[0] and the start of the outgoing edge in out[1].
int OffsetCorner(PointI prev, PointI corner, PointI next, int32_t distance, PointI out[2]) {
  double u = std::atan2(double(corner.y) - prev.y, double(prev.x) - corner.x);
  if (u < 0) u += kTwoPi;
  double o = std::atan2(double(corner.y) - next.y, double(next.x) - corner.x);
  if (o < 0) o += kTwoPi;
  // u and o point from the corner to its two neighbours and w halves them. A is, up to its sign,
  // the sine of half the corner angle, so the joined point lies d / A from the corner.
  const double w = (u + o) / 2;
  const double A = std::cos(w - u + kHalfPi);
  const int turn = DeterminantSignInt(int64_t{corner.x} - prev.x, int64_t{corner.y} - prev.y,
                                      int64_t{next.x} - corner.x, int64_t{next.y} - corner.y);
  const double d = distance;

  if (turn * int64_t{distance} < 0) {
    // Inner side: the two offset edges normally cross; their crossing is the corner.
    PointI p1, p2, p3, p4;
    OffsetPointPerpendicular(prev.x, prev.y, corner.x, corner.y, distance, &p1.x, &p1.y);
    // Seen from the far end the edge runs the other way, so the distance is negated to stay on the
    // same side.
    OffsetPointPerpendicular(corner.x, corner.y, prev.x, prev.y, -distance, &p2.x, &p2.y);
    OffsetPointPerpendicular(corner.x, corner.y, next.x, next.y, distance, &p3.x, &p3.y);
    OffsetPointPerpendicular(next.x, next.y, corner.x, corner.y, -distance, &p4.x, &p4.y);
    const double dx12 = double(p1.x) - p2.x, dy12 = double(p1.y) - p2.y;
    const double dx34 = double(p3.x) - p4.x, dy34 = double(p3.y) - p4.y;
    const double cross = dx12 * dy34 - dy12 * dx34;
    // Edges too short for the distance do not cross once shifted, and both ends are kept. The
    // cross test avoids a division by zero when the shifted edges only touch end to end on one
    // line.
    if (SegmentIntersection(p1, p2, p3, p4) == 1 && cross != 0) {
      const double t = ((double(p1.x) - p3.x) * dy34 - (double(p1.y) - p3.y) * dx34) / cross;
      out[0] = PointI{RoundToInt32(p1.x - t * dx12), RoundToInt32(p1.y - t * dy12)};
      return 1;
    }
    out[0] = p2;
    out[1] = p3;
    return 2;
  }
  // |A| >= 0.5 keeps the joined point within twice the distance. For (0,0), (10,0), (10,10) and
  // distance 5, A is about -0.707 and the result is (15,-5).
  if (std::fabs(A) >= 0.5) {
    out[0] = PointI{RoundToInt32(corner.x + std::cos(w) * d / A),
                    RoundToInt32(corner.y - std::sin(w) * d / A)};
    return 1;
  }
  // Sharper than 60 degrees on the outer side: a mitre would reach too far, so bevel.
  out[0] = PointI{RoundToInt32(corner.x + std::cos(u + kHalfPi) * -d),
                  RoundToInt32(corner.y - std::sin(u + kHalfPi) * -d)};
  // The outgoing edge leaves the corner along o, while u points back along the incoming one; their
  // shifts therefore carry opposite signs to end up on the same side.
  out[1] = PointI{RoundToInt32(corner.x + std::cos(o + kHalfPi) * d),
                  RoundToInt32(corner.y - std::sin(o + kHalfPi) * d)};
  return 2;
}

// Writes x, y pairs to `out` and returns the number of points. `part_sizes` stays empty for one
// unbroken line, otherwise it holds the point count of each part. Both vectors are cleared first,
// even when the input is refused.
int32_t OffsetPolyline(const PointI* points, int32_t count, int32_t distance, std::vector<int32_t>& out,
                       std::vector<int32_t>& part_sizes) {
  out.clear();
  part_sizes.clear();
  if (!points || count < 2) return 0;
  if (distance == 0) {
    out.reserve(size_t(count) * 2);
    for (int32_t i = 0; i < count; ++i) {
      out.push_back(points[i].x);
      out.push_back(points[i].y);
    }
    return count;
  }
  std::vector<int32_t> kept;
  kept.reserve(size_t(count));
  kept.push_back(0);
  for (int32_t i = 1; i < count; ++i) {
    // Repeated points are dropped because an edge of no length has no direction to offset from.
    if (!SamePoint(points[i], points[kept.back()])) kept.push_back(i);
  }
  const size_t k = kept.size();
  if (k < 2) return 0;
  out.reserve(k * 4);
  auto at = [&](size_t j) -> const PointI& { return points[kept[j]]; };
  auto push = [&](const PointI& p) {
    out.push_back(p.x);
    out.push_back(p.y);
  };
  auto written = [&]() { return static_cast<int32_t>(out.size() / 2); };

  PointI corner[2];
  bool closed_by_first = false;
  // Closed line: its first point is a corner between the last and first edges. Neighbouring kept
  // points differ, so k is at least 3 here and k - 2 is a different point.
  if (SamePoint(at(k - 1), at(0))) {
    const int r = OffsetCorner(at(k - 2), at(0), at(1), distance, corner);
    if (r == 1) {
      push(corner[0]);
      closed_by_first = true;
    } else {
      push(corner[1]);
    }
  } else {
    PointI first;
    OffsetPointPerpendicular(at(0).x, at(0).y, at(1).x, at(1).y, distance, &first.x, &first.y);
    push(first);
  }

  int32_t part_start = 0;
  for (size_t j = 1; j + 1 < k; ++j) {
    const int r = OffsetCorner(at(j - 1), at(j), at(j + 1), distance, corner);
    push(corner[0]);
    // An unjoined corner ends the current part and starts the next. Three input points with such a
    // corner in the middle give four points and part sizes 2 and 2.
    if (r == 2) {
      part_sizes.push_back(written() - part_start);
      part_start = written();
      push(corner[1]);
    }
  }

  if (closed_by_first) {
    // Repeats the joined start point exactly, so that rounding cannot leave a gap.
    push(PointI{out[0], out[1]});
  } else {
    PointI last;
    OffsetPointPerpendicular(at(k - 1).x, at(k - 1).y, at(k - 2).x, at(k - 2).y, -distance, &last.x,
                             &last.y);
    push(last);
  }
  if (!part_sizes.empty()) part_sizes.push_back(written() - part_start);
  return written();
}

// Walks the line twice, once for its length and once to the half-way mark. For (0,0), (10,0),
// (10,30) half is 20, so t = 10 / 30 on the second edge gives (10,10).
PointI PolylineMidpoint(const PointI* points, int32_t count) {
  if (!points || count <= 0) return PointI{};
  if (count == 1) return points[0];
  double total = 0;
  for (int32_t i = 0; i + 1 < count; ++i) total += SegmentLength(points[i], points[i + 1]);
  const double half = total / 2;
  double sum = 0;
  for (int32_t i = 0; i + 1 < count; ++i) {
    const PointI& a = points[i];
    const PointI& b = points[i + 1];
    const double len = SegmentLength(a, b);
    if (half <= sum + len) {
      // Integer points less than 1 apart coincide; this avoids 0 / 0 when all points are the same.
      if (len < 1) return a;
      const double t = (half - sum) / len;
      return PointI{RoundToInt32(a.x + (double(b.x) - a.x) * t), RoundToInt32(a.y + (double(b.y) - a.y) * t)};
    }
    sum += len;
  }
  return points[count - 1];
}

PointI PolygonLabelPoint(const PointI* ring, int32_t count, RectI* out_box) {
  RectI local;
  RectI* box = out_box ? out_box : &local;
  *box = RectI{};
  if (!ring || count <= 0) return PointI{};
  *box = RingBox(ring, count);

  // Each cross term is exact in 128 bits; the sums are taken in double.
  double twice_area = 0, cx = 0, cy = 0;
  for (int32_t i = 0; i < count; ++i) {
    const PointI& p = ring[i];
    const PointI& q = ring[(i + 1) % count];
    // Terms of the shoelace sum. The square (0,0), (10,0), (10,10), (0,10) gives twice_area 200
    // and cx 3000, hence 3000 / 600 = 5. The direction of the ring cancels out in the division,
    // and a repeated closing point adds nothing.
    const double h = double(Int128{p.x} * q.y - Int128{q.x} * p.y);
    twice_area += h;
    cx += (double(p.x) + q.x) * h;
    cy += (double(p.y) + q.y) * h;
  }
  const double area = twice_area / 2;
  if (AgreeWithin(area, 0)) return PolylineMidpoint(ring, count);
  const PointI centroid{RoundToInt32(cx / (6 * area)), RoundToInt32(cy / (6 * area))};
  // The centroid of a concave ring can fall outside it, and then the scan line finds an inside
  // stretch.
  if (PointInPolygon(centroid.x, centroid.y, ring, count)) return centroid;
  return ScanLineLabel(ring, &count, 1, *box);
}

PointI MultiPolygonLabelPoint(const PointI* points, int32_t total_points, const int32_t* part_sizes,
                              int32_t part_count, RectI* out_box) {
  RectI local;
  RectI* box = out_box ? out_box : &local;
  *box = RectI{};
  if (!points || !part_sizes || part_count < 1) return PointI{};
  int64_t sum = 0;
  for (int32_t i = 0; i < part_count; ++i) {
    // RingBox reads the first point of each ring, so an empty part refuses the whole input, as do
    // sizes that add up to more than the points given.
    if (part_sizes[i] < 1) return PointI{};
    sum += part_sizes[i];
  }
  if (sum > total_points) return PointI{};
  int64_t start = 0;
  for (int32_t i = 0; i < part_count; ++i) {
    const RectI r = RingBox(points + start, part_sizes[i]);
    // The ring with the longest side sets the scan line and the returned box; on a tie the earlier
    // ring stays. All rings are then cut by that line, so inner rings split its stretches.
    if (LongerSide(r) > LongerSide(*box)) *box = r;
    start += part_sizes[i];
  }
  return ScanLineLabel(points, part_sizes, part_count, *box);
}

// Appends to `out` up to segment_count + 1 points as x, y pairs. Angles are in degrees and y is
// not negated here, so a positive sweep turns from +x towards +y.
void ArcPoints(int32_t cx, int32_t cy, double radius, double start_deg, double sweep_deg,
               int32_t segment_count, std::vector<int32_t>& out) {
  const double sweep = std::clamp(sweep_deg, -360.0, 360.0);
  const int32_t n = std::max<int32_t>(segment_count, 0);
  const double step = n > 0 ? sweep / n : 0;
  const size_t first = out.size();
  double angle = start_deg;
  int32_t x = 0, y = 0;
  for (int32_t i = 0; i <= n; ++i) {
    if (i > 0) angle += step;
    const double rad = angle * std::numbers::pi / 180;
    x = SaturatingAdd(cx, RoundToInt32(radius * std::cos(rad)));
    y = SaturatingAdd(cy, RoundToInt32(radius * std::sin(rad)));
    // Points that round to the same place as the one before are dropped. Testing i == 0 first
    // keeps the comparison away from pairs that were in `out` before the call.
    if (i == 0 || x != out[out.size() - 2] || y != out[out.size() - 1]) {
      out.push_back(x);
      out.push_back(y);
    }
  }
  // If everything rounded to one point, as with radius 0, it is repeated so that the caller gets
  // at least two.
  if (out.size() - first < 4) {
    out.push_back(x);
    out.push_back(y);
  }
}

RectI BoundingRect(const std::vector<PointI>& points) {
  return BoundingRect(points.data(), static_cast<int32_t>(points.size()));
}

RectI BoundingRect(const PointI* points, int32_t count) {
  if (!points || count <= 0) return RectI{};
  return RingBox(points, count);
}

// Returns -1 when the foot lies at or before a, 1 at or beyond b, and 0 in between. The foot is on
// the infinite line and is not clamped to the segment; a segment of almost no length uses a
// itself.
int32_t ProjectOnSegment(const PointD& p, const PointD& a, const PointD& b, double* distance, PointD* foot) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  if (std::fabs(dx) <= 1e-6 && std::fabs(dy) <= 1e-6) {
    *foot = a;
    *distance = std::hypot(p.x - a.x, p.y - a.y);
    return -1;
  }
  const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  *foot = PointD{a.x + t * dx, a.y + t * dy};
  *distance = std::hypot(p.x - foot->x, p.y - foot->y);
  // The sign tells the side: for a = (0,0), b = (10,0), p = (4,3) the foot is (4,0), the cross
  // term is 30 and the distance becomes -3.
  if (*distance > 0 && (p.y - a.y) * dx - (p.x - a.x) * dy > 0) *distance = -*distance;
  return t <= 0 ? -1 : t >= 1 ? 1 : 0;
}

}  // namespace Vantir
