// The demo focused-ship service (see demo_focused_ships.h).
#include "tools/demoservices/demo_focused_ships.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "tools/demoservices/demo_replies.h"

namespace Vantir::Demo {

using nlohmann::json;

namespace {

// The principal lunar semidiurnal period, in hours.
constexpr double kTidePeriodHours = 12.42;

}  // namespace

// Both groups are in the reply even when the traffic has no such ship: the lists start as
// json::array(), so an empty one is written as [] and not as null.
json ShipGroupsDocument(const DemoTraffic& traffic) {
  json pilots = json::array(), tugs = json::array();
  for (const DemoShip& ship : traffic.Ships()) {
    if (ship.shipType == 50) pilots.push_back(json{{"mmsi", ship.mmsi}, {"name", ship.name}});
    if (ship.shipType == 52) tugs.push_back(json{{"mmsi", ship.mmsi}, {"name", ship.name}});
  }
  return json::array({json{{"group", "引航船队"}, {"color", "00c8c8"}, {"data", std::move(pilots)}},
                      json{{"group", "港作拖轮"}, {"color", "a050f0"}, {"data", std::move(tugs)}}});
}

// Text after the hour number, such as ":00", is ignored. An hour outside 0 to 23 becomes 0, while
// a day that was read still counts.
json CurrentsDocument(const DemoTraffic& traffic, const std::string& hourText) {
  int year = 0, month = 0, day = 0, hour = 0;
  if (std::sscanf(hourText.c_str(), "%d-%d-%d %d", &year, &month, &day, &hour) != 4 || hour < 0 || hour > 23) hour = 0;
  // Hours since the first of the month keep the tide's phase moving on from one day to the next.
  const double hours = (day > 0 && day <= 31 ? day - 1 : 0) * 24.0 + hour;
  // Day 2 at hour 6 gives 24 + 6 = 30 hours, about 2.42 periods, so the tide is about 0.51: flood.
  // Day 1 at hour 0 gives exactly 0, which counts as flood below.
  const double tide = std::sin(2 * std::numbers::pi * hours / kTidePeriodHours);  // > 0 flood (to the west), < 0 ebb
  json data = json::array();
  for (int row = -4; row <= 4; ++row) {
    for (int column = -4; column <= 4; ++column) {
      // Nine by nine points from -20000 to 20000 on each axis of the local plane, less those in
      // the island's shallows.
      const double x = column * 5000.0, y = row * 5000.0;
      if (InIslandShallows(x, y)) continue;
      double lon = 0, lat = 0;
      traffic.PlaneToDegrees(x, y, &lon, &lat);
      // Faster in the open water, turned a little by the island.
      const double strength = 0.4 + 1.6 * std::fabs(tide) * (0.6 + 0.4 * std::min(1.0, std::hypot(x, y) / 20000));
      // The strength above runs from 0.4 at slack water to 2.0 at full tide 20000 or more from the
      // centre. The direction stays within 12 degrees of 285 on the flood and of 105 on the ebb,
      // so it turns about in one go when the tide changes sign.
      const double direction = (tide >= 0 ? 285.0 : 105.0) + 12.0 * std::sin((x - y) / 9000);
      data.push_back(json{{"lon", std::round(lon * 1e5) / 1e5},
                          {"lat", std::round(lat * 1e5) / 1e5},
                          {"cv", std::round(strength * 100) / 100},
                          {"cd", std::round(std::fmod(direction + 360, 360))}});
    }
  }
  return json{{"time", hourText}, {"data", std::move(data)}};
}

// When `handled` comes back false, the 404 is only a placeholder that the caller can replace with
// another service's answer.
Test::FixtureReply AnswerFocusedShips(const DemoTraffic& traffic, const Test::FixtureRequest& request, bool* handled) {
  const std::string path = RequestPath(request.target);
  *handled = request.method == "GET" && (path == kShipGroupsPath || path == kCurrentsPath);
  if (!*handled) return JsonReply(404, json::object());
  if (path == kShipGroupsPath) return JsonReply(200, ShipGroupsDocument(traffic));
  return JsonReply(200, CurrentsDocument(traffic, QueryValue(request.target, "st")));
}

}  // namespace Vantir::Demo
