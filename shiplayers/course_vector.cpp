// Course vector ends.
#include "shiplayers/course_vector.h"

#include <algorithm>
#include <cmath>

#include "chartdata/mercator.h"
#include "chartdata/viewport.h"
#include "foundation/ellipsoid.h"

namespace Vantir {

// Takes the ship's screen point back through the map to longitude and latitude, because the rhumb
// line is computed on the ellipsoid, then projects its end forward again.
bool CourseVectorEnd(const Viewport& viewport, const Mercator& projection, const Ellipsoid& ellipsoid, double sx,
                     double sy, double course, double distance, double* ex, double* ey) {
  double mx, my, lon, lat;
  viewport.ScreenToMap(sx, sy, &mx, &my);
  projection.Inverse(mx, my, &lon, &lat);
  double endLat, endLon;
  if (!ellipsoid.RhumbLineDirect(lat, lon, course, distance, &endLat, &endLon)) return false;
  // The end is cut off at the 180th meridian, not wrapped: 181 becomes 180, not -179.
  endLon = std::clamp(endLon, -180.0, 180.0);
  endLat = std::clamp(endLat, -Mercator::kMaxLatitude, Mercator::kMaxLatitude);
  double x, y, px, py;
  projection.Forward(endLon, endLat, &x, &y);
  viewport.MapToScreenD(x, y, &px, &py);
  if (!std::isfinite(px) || !std::isfinite(py)) return false;
  *ex = px;
  *ey = py;
  return true;
}

}  // namespace Vantir
