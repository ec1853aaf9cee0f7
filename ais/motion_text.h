// Texts of times to go, distances and speeds as the own-ship displays, the status bar and the ship
// panels show them. UTF-8, fixed notation; pure functions, safe from any thread.
#pragma once

#include <string>

#include "foundation/distance_text.h"  // FormatDistance, the full text that FormatDistanceParts splits

namespace Vantir {

// "---" for none (0 or less, 1.7e308, not a number); seconds below a minute ("59.9s"), minutes
// below an hour ("1.0min"), hours up to nine ("9.0h"), then ">9h".
std::string FormatTimeToGo(double seconds);
// The number of FormatDistance without its unit, which goes to `unit` ("m" or "nm"); whole metres
// below 926 m, truncated towards zero.
std::string FormatDistanceParts(double metres, std::string* unit);
// Metres per second in knots with one decimal, no unit.
std::string FormatSpeedKnots(double metresPerSecond);

}  // namespace Vantir
