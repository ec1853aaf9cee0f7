// The two pages of the settings panel and what their rows do: the main page (scales, screen size,
// zoom, rotation, mouse tracking, AIS service, ship display, version update, online map, refresh
// settings, about) and the ship display page (course vector, past track, heading line, ship names).
// Each row shows the value read when its page was built and, on a click, edits it through a dialog
// or toggles it, writes it to the configuration store when the store is open and applies it.
//
// UI thread only. A page is a shelf owning its rows; the caller owns the page it gets.
#pragma once

#include <string>

namespace Vantir {
class uiView;
}

namespace Vantir::UI {

// The thin band between neighbouring rows of one group ("符号比例" to "地图旋转", for instance).
inline constexpr float kSettingsRowGapMm = 0.2f;

uiView* BuildMainPage();
uiView* BuildShipDisplayPage();

// Formatting and checks of the typed values, shared with the tests.
// The value with one decimal in fixed notation ("0.6", "1.0").
std::string OneDecimal(float value);
// Reads the number the text starts with (0 when none); the rest of the text is ignored.
float LeadingNumber(const std::string& text);
// The symbol or font scale a typed text gives: rounded to one decimal, then in (0, 5]. False, with
// the rounded text still given, when it is out of range.
bool ParseDisplayScale(const std::string& text, float* value, std::string* rounded);

}  // namespace Vantir::UI
