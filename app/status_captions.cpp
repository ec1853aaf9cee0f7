// The status bar's live texts.
#include "app/status_captions.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "ais/motion_text.h"
#include "ais/ship_record.h"
#include "app/app_facade.h"
#include "app/engine_tick.h"
#include "foundation/lat_lon_text.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "ui/core/ui_window.h"

namespace Vantir {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Below this closing speed (metres per second) the point is not being closed.
constexpr double kLeastClosingSpeed = 1e-6;

std::string OneDecimal(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

// Both halves of the relative position go through here, so the own ship's and the focused ship's
// texts keep one layout. The time arrives already formatted, because each caller has its own rule
// for when there is none.
std::string BearingDistanceTime(const char* prefix, double bearing, double metres, const std::string& time) {
  std::string unit;
  const std::string number = FormatDistanceParts(metres, &unit);
  return std::string(prefix) + "方位 " + OneDecimal(bearing) + "°" + ", 距离 " + number + " " + unit + ", 时间 " + time;
}

// The map point under the pointer: the primary pointer, or before the first button the mouse's
// last position, so that the readouts follow a mouse that has only moved.
bool PointerMapPoint(uiWindow& root, double* x, double* y) {
  uiPoint p;
  float px = 0, py = 0;
  if (root.GetPrimaryPointer(&p)) {
    px = p.x;
    py = p.y;
  } else if (!root.LastMousePosition(&px, &py)) {
    return false;
  }
  // The result is in map coordinates; callers that show degrees still have to pass it through
  // GetMercator().Inverse.
  MainChart().SyncViewport().ScreenToMap(px, py, x, y);
  return true;
}

// Blank and empty differ: with a ship focused but no pointer yet, `blank` stays false and the text
// is empty, so StatusCaption still succeeds with an empty caption.
std::string RelativePosition(uiWindow& root, bool* blank) {
  *blank = false;
  double x = 0, y = 0;
  const bool pointer = PointerMapPoint(root, &x, &y);
  std::string text;
  std::vector<double> own;
  // The size test guards own[5], the highest index read. A time of 0x7FFFFFFF or more counts as no
  // time and is shown as FormatTimeToGo(0) shows it.
  if (pointer && MeasureFromOwnShip(x, y) && GetOwnShipMotion(&own) && own.size() >= 6) {
    text = BearingDistanceTime("距本船：", own[3], own[2],
                               own[5] >= double(0x7FFFFFFF) ? FormatTimeToGo(0) : FormatTimeToGo(own[5]));
  }
  std::vector<int32_t> ship;
  const bool focused = GetFocusedShip() != int32_t(kNoMmsi);
  if (text.empty() && !focused) {
    *blank = true;
    return text;
  }
  if (pointer && OwnShipVector(&ship) && ship.size() >= 5) {
    // Positions are stored in millionths of a degree: 121500000 is 121.5°.
    const double lon = ship[1] / 1e6, lat = ship[2] / 1e6;
    if (IsValidLonLat(lon, lat)) {
      double plon, plat;
      GetMercator().Inverse(x, y, &plon, &plat);
      if (!text.empty()) text += "; ";
      text += OtherShipCaption(lon, lat, ship[3], ship[4], plon, plat);
    }
  }
  return text;
}

}  // namespace

std::string OtherShipCaption(double shipLon, double shipLat, int32_t sog, int32_t cog, double pointLon,
                             double pointLat) {
  double distance = 0, bearing = 0;
  // RhumbLineInverse takes latitude before longitude, the reverse of this function's own
  // parameters.
  if (!GetEllipsoid().RhumbLineInverse(shipLat, shipLon, pointLat, pointLon, &bearing, &distance)) {
    return BearingDistanceTime("距他船：", 0, NAN, FormatTimeToGo(0));
  }
  std::string time = FormatTimeToGo(0);  // "---"
  // The limits are the highest real values AIS can report: 52576 mm/s is 102.2 knots and 35990 is
  // 359.9°. Anything beyond them means "not available" and leaves the time at "---".
  if (sog >= 0 && sog <= 52576 && cog >= 0 && cog <= 35990) {
    const double speed = sog / 1000.0;
    // Only the part of the speed along the bearing counts. At 5000 mm/s on course 60° towards a
    // point bearing 0°, the ship closes at 2.5 m/s, so 1000 m take 400 s. The cosine repeats every
    // 360°, so the difference needs no wrapping.
    const double closing = speed * std::cos((cog / 100.0 - bearing) * kPi / 180.0);
    if (closing > kLeastClosingSpeed) time = FormatTimeToGo(distance / closing);
  }
  return BearingDistanceTime("距他船：", bearing, distance, time);
}

bool StatusCaption(StatusItem item, uiWindow& root, std::string* caption, bool* alert) {
  double x = 0, y = 0, lon = 0, lat = 0;
  // Set before the item is judged, so for the feed status it is true even when the call returns
  // false.
  if (alert) *alert = item == StatusItem::kFeedStatus;
  switch (item) {
    case StatusItem::kRelativePosition: {
      bool blank = false;
      std::string text = RelativePosition(root, &blank);
      if (blank) return false;
      *caption = std::move(text);
      return true;
    }
    case StatusItem::kLatitude:
      // No pointer yet: the item stays blank rather than claiming the point 0°N 0°E.
      if (!PointerMapPoint(root, &x, &y)) return false;
      GetMercator().Inverse(x, y, &lon, &lat);
      *caption = "纬度:" + LatitudeToDegMin(lat);
      return true;
    case StatusItem::kLongitude:
      if (!PointerMapPoint(root, &x, &y)) return false;
      GetMercator().Inverse(x, y, &lon, &lat);
      *caption = "经度:" + LongitudeToDegMin(lon);
      return true;
    case StatusItem::kScale: {
      // Measured at the fixed point 0, 0, so the figure does not change as the pointer moves.
      const double n = MainChart().SyncViewport().ScaleDenominatorAt(0, 0, GetMercator(), GetPixelSizeMm());
      *caption = "当前比例尺 1:" + std::to_string(std::lround(n));
      return true;
    }
    case StatusItem::kFeedStatus:
      if (!ServerFeedDown()) return false;
      *caption = kFeedNotConnectedText;
      return true;
  }
  return false;
}

}  // namespace Vantir
