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
// area keeps its top or left edge inside).
double Within(double value, double low, double high) { return std::max(low, std::min(value, high)); }

bool Overlaps(const RectD& a, const RectD& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

PointD UsualCorner(PointD point, const RectD& area, PointD size, double mm) {
  double left = point.x - kLeftOfPointMm * mm;
  double top = point.y - kAbovePointMm * mm;
  if (top < area.top) top = point.y + kBelowPointMm * mm;
  if (left < area.left) left = point.x;
  return PointD{Within(left, area.left, area.right - size.x), top};
}

PointD BesideCorner(const RectD& ship, const RectD& area, PointD size, double gap) {
  const double top = Within((ship.top + ship.bottom) / 2 - size.y / 2, area.top, area.bottom - size.y);
  const double leftOfShip = ship.left - gap - size.x;
  if (leftOfShip >= area.left) return PointD{leftOfShip, top};
  const double rightOfShip = ship.right + gap;
  if (rightOfShip + size.x <= area.right) return PointD{rightOfShip, top};
  const double left = Within((ship.left + ship.right) / 2 - size.x / 2, area.left, area.right - size.x);
  const double above = ship.top - gap - size.y;
  return PointD{left, above >= area.top ? above : ship.bottom + gap};
}

PointD Inside(PointD corner, const RectD& area, PointD size) {
  return PointD{Within(corner.x, area.left, area.right - size.x), Within(corner.y, area.top, area.bottom - size.y)};
}

}  // namespace

PointD ShipInfoFormCorner(const ShipOnScreen& ship, const RectD& area, PointD size, double pixelsPerMm) {
  const PointD usual = UsualCorner(ship.point, area, size, pixelsPerMm);
  const RectD form{usual.x, usual.y, usual.x + size.x, usual.y + size.y};
  if (form.top >= area.top && form.bottom <= area.bottom && !Overlaps(form, ship.box)) return usual;
  return Inside(BesideCorner(ship.box, area, size, kBesideGapMm * pixelsPerMm), area, size);
}

}  // namespace Vantir::UI
