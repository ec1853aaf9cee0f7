// Placement of the ship information form near its ship.
#include "panels/ship_info_place.h"

#include <algorithm>

namespace Vantir::UI {

namespace {

constexpr double kLeftOfPointMm = 70;
constexpr double kAbovePointMm = 100;
constexpr double kBelowPointMm = 10;
constexpr double kBesideGapMm = 10;  // between the ship's box and a form placed beside it

// `value` kept within [low, high]; `low` when the range is empty (a form taller or wider than the
// screen keeps its top or left edge on the screen).
double Within(double value, double low, double high) { return std::max(low, std::min(value, high)); }

bool Overlaps(const RectD& a, const RectD& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

PointD UsualCorner(PointD point, const RectD& screen, double mm) {
  double left = point.x - kLeftOfPointMm * mm;
  double top = point.y - kAbovePointMm * mm;
  if (top < screen.top) top = point.y + kBelowPointMm * mm;
  if (left < screen.left) left = point.x;
  return PointD{left, top};
}

PointD BesideCorner(const RectD& ship, const RectD& screen, PointD size, double gap) {
  const double top = Within((ship.top + ship.bottom) / 2 - size.y / 2, screen.top, screen.bottom - size.y);
  const double leftOfShip = ship.left - gap - size.x;
  if (leftOfShip >= screen.left) return PointD{leftOfShip, top};
  const double rightOfShip = ship.right + gap;
  if (rightOfShip + size.x <= screen.right) return PointD{rightOfShip, top};
  const double left = Within((ship.left + ship.right) / 2 - size.x / 2, screen.left, screen.right - size.x);
  const double above = ship.top - gap - size.y;
  return PointD{left, above >= screen.top ? above : ship.bottom + gap};
}

}  // namespace

PointD ShipInfoFormCorner(const ShipOnScreen& ship, const RectD& screen, PointD size, double pixelsPerMm) {
  const PointD usual = UsualCorner(ship.point, screen, pixelsPerMm);
  if (!Overlaps(RectD{usual.x, usual.y, usual.x + size.x, usual.y + size.y}, ship.box)) return usual;
  return BesideCorner(ship.box, screen, size, kBesideGapMm * pixelsPerMm);
}

}  // namespace Vantir::UI
