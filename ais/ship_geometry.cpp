// Ship symbol and hull outlines.
#include "ais/ship_geometry.h"

#include <cmath>

#include "chartdata/mercator.h"
#include "foundation/planar_geometry.h"

namespace Vantir {

namespace {

// Computes ship outlines as integer pixel rings and the point they are centred on. A caller first
// turns heading or course into a screen angle with ShipScreenAngle, passes it to PlaceHull, and
// then builds either the hull or the symbol at the returned point. Everything works on its
// arguments alone and shares no state.
int32_t Round(double v) { return RoundToInt32(v); }

}  // namespace

void ShipSymbolOutline(PointI out[4], RectI* box, double x, double y, double u, double factor, float pixelSizeMm) {
  // With factor 1, 0.25 mm pixels and u = 0 at the origin, f is 6 and e is 3.708, which gives the
  // tip (6, 0) and the rear corners (-6, 4) and (-6, -4).
  const double f = factor * 1.5 / pixelSizeMm;
  const double e = factor * 0.927 / pixelSizeMm;
  const double c = std::cos(u), s = std::sin(u);
  out[0] = PointI{Round(x + c * f), Round(y - s * f)};
  const double bx = x - c * f, by = y + s * f;
  out[1] = PointI{Round(bx + s * e), Round(by + c * e)};
  out[2] = PointI{Round(bx - s * e), Round(by - c * e)};
  out[3] = out[0];
  *box = BoundingRect(out, 3);
}

void ShipHullOutline(PointI out[8], RectI* box, double length, double width, double x, double y, double u) {
  const double a = length / 2, b = width / 2;
  // Corners are rounded before the rotation and again after it. Length 100 and width 20 give the
  // bow edge at 50, the shoulders at (35, 10) and (35, -10), and the stern at -50.
  const int32_t q[7][2] = {
      {Round(a), 0},
      {Round(a), Round(b / 2)},
      {Round(a - 1.5 * b), Round(b)},
      {Round(-a), Round(b)},
      {Round(-a), -Round(b)},
      {Round(a - 1.5 * b), -Round(b)},
      {Round(a), -Round(b / 2)},
  };
  const double c = std::cos(u), s = std::sin(u);
  for (int i = 0; i < 7; ++i) {
    const double al = q[i][0], be = q[i][1];
    out[i] = PointI{Round(al * c + x + be * s), Round(be * c + y - al * s)};
  }
  out[7] = out[0];
  *box = BoundingRect(out, 7);
}

HullPlacement PlaceHull(uint16_t length, uint16_t width, uint16_t left, uint16_t trail, double latitude,
                        const Mercator& projection, double scale, float pixelSizeMm, double sx, double sy, double u) {
  HullPlacement h;
  h.x = sx;
  h.y = sy;
  const int32_t L = length, W = width;
  // Besides choosing the band, this keeps zero out of the divisions by L and W below.
  if (L == 0 || W == 0 || L <= 2 * W || L >= 5000 || L >= 20 * W) return h;
  h.hullBand = true;
  // Mercator stretches lengths by this ratio, about 2 at 60 degrees, so 1000 dm cover about 200
  // map metres there.
  const double q = projection.semiMajorAxis / projection.ParallelRadius(latitude);
  h.lengthPx = L / 10.0 * q * scale;
  h.widthPx = W / 10.0 * q * scale;
  h.drawHull = h.lengthPx * pixelSizeMm >= 3;
  if (left <= W && trail <= L) {
    // With L = 1000, trail = 300 and 100 px on the screen, the centre lies 20 px ahead of the
    // reference point. The angle u - 90 degrees used for g points to starboard.
    const double f = (L / 2.0 - trail) * h.lengthPx / L;
    const double g = (W / 2.0 - left) * h.widthPx / W;
    h.x += std::cos(u) * f + std::cos(u - M_PI / 2) * g;
    h.y -= std::sin(u) * f + std::sin(u - M_PI / 2) * g;
  }
  return h;
}

double ShipScreenAngle(uint16_t hdg, uint16_t cog, int32_t rotation) {
  const double h = hdg <= 35900 ? hdg : (cog <= 35990 ? cog : 0);
  return (90.0 - (h / 100.0 - rotation / 100.0)) * M_PI / 180.0;
}

}  // namespace Vantir
