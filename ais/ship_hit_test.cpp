// Which ship lies under a click on a chart view. The outlines are built exactly as the ship layer
// draws them (same angle, same hull centre), so a ship is hit where it is seen.
#include <cmath>
#include <map>

#include "ais/ship_geometry.h"
#include "ais/ship_store.h"
#include "chartdata/mercator.h"
#include "chartdata/viewport.h"
#include "foundation/planar_geometry.h"

namespace Vantir {

namespace {

// Ships are dots at scales smaller than this, and drawn as symbols (never hulls) below the second.
constexpr double kDotScale = 1000000;
constexpr double kSymbolScale = 500000;

// The outline the ship layer draws for `ship` at screen point (sx, sy) and its bounding box; the
// number of points of the closed ring (4 for the symbol, 8 for a hull).
int ShipScreenRing(const ShipRecord& ship, const Viewport& view, double pixelSizeMm, const Mercator& projection,
                   double sx, double sy, PointI ring[8], RectI* box) {
  const double denominator = (1000.0 / pixelSizeMm) / view.scale;
  const double u = ShipScreenAngle(ship.hdg, ship.cog, view.rotation);
  if (denominator > kSymbolScale) {
    ShipSymbolOutline(ring, box, sx, sy, u, 2, float(pixelSizeMm));
    return 4;
  }
  const HullPlacement h = PlaceHull(ship.length, ship.width, ship.left, ship.trail, ship.lat / 1e6, projection,
                                    view.scale, float(pixelSizeMm), sx, sy, u);
  if (h.drawHull) {
    ShipHullOutline(ring, box, h.lengthPx, h.widthPx, h.x, h.y, u);
    return 8;
  }
  ShipSymbolOutline(ring, box, h.x, h.y, u, 2, float(pixelSizeMm));
  return 4;
}

}  // namespace

int32_t ShipStore::HitTest(const Viewport& view, double px, double py, bool* changed, float pixelSizeMm,
                           const Mercator& projection) {
  const double p = pixelSizeMm > 0 ? pixelSizeMm : 0.2;
  const double s = view.scale;
  const double denominator = (1000.0 / p) / s;
  std::lock_guard<std::mutex> lock(mutex);
  if (denominator > kDotScale) {  // ships are dots at these scales
    *changed = false;
    return focused_;
  }
  double mx, my, lon, lat;
  view.ScreenToMap(px, py, &mx, &my);
  projection.Inverse(mx, my, &lon, &lat);
  const double radius = std::max(10 / p, 500 * projection.semiMajorAxis / projection.ParallelRadius(lat) * s);

  int32_t result = int32_t(kNoMmsi);
  bool ringHit = false;
  std::map<double, int32_t> candidates;
  for (size_t i = Ships().size(); i-- > 0;) {
    const ShipRecord& ship = *Ships()[i];
    if (!ship.HasPosition()) continue;
    double sx, sy;
    view.MapToScreenD(ship.x, ship.y, &sx, &sy);
    const double d = std::hypot(px - sx, py - sy);
    if (d > radius) continue;
    PointI ring[8];
    RectI box;
    const int count = ShipScreenRing(ship, view, p, projection, sx, sy, ring, &box);
    const int32_t cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    const int32_t half = std::max(box.right - box.left, box.bottom - box.top) / 2;
    if (px < cx - half || px > cx + half || py < cy - half || py > cy + half) continue;
    if (PointInPolygon(px, py, ring, count)) {
      result = int32_t(ship.mmsi);
      ringHit = true;
      if (int32_t(ship.mmsi) != focused_) break;
      continue;  // the focused ship: a further click selects the next one beneath
    }
    candidates.emplace(d, int32_t(ship.mmsi));
  }
  if (!ringHit && !candidates.empty()) result = candidates.begin()->second;
  *changed = focused_ != result;
  SetFocused(result);
  return result;
}

bool ShipStore::FocusedScreenBox(const Viewport& view, float pixelSizeMm, const Mercator& projection, RectI* box) {
  const double p = pixelSizeMm > 0 ? pixelSizeMm : 0.2;
  std::lock_guard<std::mutex> lock(mutex);
  const ShipRecord* ship = FindShip(uint32_t(focused_));
  if (!ship || !ship->HasPosition()) return false;
  double sx, sy;
  view.MapToScreenD(ship->x, ship->y, &sx, &sy);
  PointI ring[8];
  ShipScreenRing(*ship, view, p, projection, sx, sy, ring, box);
  return true;
}

}  // namespace Vantir
