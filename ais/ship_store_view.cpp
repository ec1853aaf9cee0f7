// Centring a chart view on the focused target.
#include <mutex>

#include "ais/ship_store.h"
#include "foundation/distance_text.h"
#include "render/frame/chart.h"

namespace Vantir {

// Copies the focused target's position out of the store under `mutex`, preferring the full record
// to the compact one, then moves the view after the lock is released.
bool ShipStore::CenterViewOnFocused(Chart& view) {
  int32_t lat = kNoPositionE6, lon = kNoPositionE6;
  double x = kNoMapCoordinate, y = kNoMapCoordinate;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Without a focus, focused_ is kNoMmsi, which the store refuses to add, so both lookups miss.
    if (const ShipRecord* ship = FindShip(uint32_t(focused_))) {
      lat = ship->lat;
      lon = ship->lon;
      x = ship->x;
      y = ship->y;
    } else if (const ShipPosition* position = FindPosition(focused_)) {
      lat = position->lat;
      lon = position->lon;
      x = position->x;
      y = position->y;
    } else {
      return false;
    }
  }
  if (!IsValidPositionE6(lon, lat) || x == kNoMapCoordinate || y == kNoMapCoordinate) return false;
  view.CenterOn(x, y, false);
  view.FitMapRect(RectD{x - kMetresPerNauticalMile, y - kMetresPerNauticalMile, x + kMetresPerNauticalMile, y + kMetresPerNauticalMile}, 1.0);
  return true;
}

}  // namespace Vantir
