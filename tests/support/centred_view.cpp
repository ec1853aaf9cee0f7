// Views centred on a place at a chosen scale.
#include "tests/support/centred_view.h"

#include "render/geometry/chart_projection.h"
#include "render/canvas/display_units.h"

namespace Vantir::TestSupport {

// Builds an unrotated viewport by projecting the place and choosing offsets that put it on the
// middle pixel; projected y grows northward and screen y downward, hence the opposite signs.
Viewport CentredView(double lon, double lat, double denominator, int32_t width, int32_t height) {
  Viewport v;
  v.screenWidth = width;
  v.screenHeight = height;
  v.scale = double(1000.0f / GetPixelSizeMm()) / denominator;
  double x, y;
  ChartProjection().Forward(lon, lat, &x, &y);
  v.offsetX = width / 2.0 - x * v.scale;
  v.offsetY = height / 2.0 + y * v.scale;
  return v;
}

}  // namespace Vantir::TestSupport
