// The live texts of the status bar: the pointer's position relative to the own ship and to the
// focused ship, the pointer's latitude and longitude, the chart scale, and while the AIS server's
// feed is lost (connection down, or a server that has stopped answering), that it is, as an alert
// (the ships shown then are not live). The status bar itself (a widget of the dialogs subsystem)
// asks for them every time it draws an item.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>

namespace Vantir {

class uiWindow;

enum class StatusItem : int32_t { kRelativePosition = 0, kLatitude = 1, kLongitude = 2, kScale = 3, kFeedStatus = 4 };

// The caption of an item for the pointer of `root`; false (caption untouched) when the item stays
// blank: the relative position without an own ship and without a focused ship, the latitude and
// longitude before the mouse has been seen at all, the feed status while the AIS server's feed is
// live (or no AIS server is configured, or its feed is paused). `alert`, when given, says whether
// the caption is an alert: the feed status, whenever it shows.
bool StatusCaption(StatusItem item, uiWindow& root, std::string* caption, bool* alert = nullptr);

// The focused ship's part of the relative position: bearing and distance from the ship at
// (shipLon, shipLat) to the point, and the time to go at the ship's speed (sog mm/s) and course
// (cog hundredths of a degree) towards it. The time is "---" when the ship is not closing the point
// (moving away, crossing at right angles, stopped, or without a valid speed or course).
std::string OtherShipCaption(double shipLon, double shipLat, int32_t sog, int32_t cog, double pointLon,
                             double pointLat);

}  // namespace Vantir
