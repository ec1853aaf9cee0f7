// The hit test of camera markers.
#include "dialogs/camera_items.h"

#include "chartdata/mercator.h"
#include "chartdata/viewport.h"

namespace Vantir {

// Finds the clicked camera by projecting each item to screen pixels and comparing the click with a
// square around it, stopping at the first match, so the earlier of two overlapping markers wins.
// At 0.25 mm per pixel the half side is 10 / 0.25 = 40 pixels.
bool HitTestCameraItems(const CameraLayer& layer, const Viewport& viewport, const Mercator& mercator,
                        float pixelSizeMm, float x, float y, std::vector<CameraItem>& found) {
  if (!(pixelSizeMm > 0)) return false;
  if (viewport.CurrentScaleDenominator(mercator, pixelSizeMm) > kCameraClickMaxScale) return false;
  const double d = kCameraHitHalfSizeMm / pixelSizeMm;
  found.clear();
  for (const CameraItem& item : layer.items) {
    double mx, my;
    mercator.Forward(item.longitude, item.latitude, &mx, &my);
    int32_t sx, sy;
    viewport.MapToScreen(mx, my, &sx, &sy);
    if (x >= sx - d && x <= sx + d && y >= sy - d && y <= sy + d) {
      found.push_back(item);
      return true;
    }
  }
  return false;
}

}  // namespace Vantir
