// Time-to-go, distance and speed texts.
#include "ais/motion_text.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "foundation/distance_text.h"

namespace Vantir {

namespace {

constexpr double kNoValue = 1.7e308;
constexpr double kKnotsPerMetrePerSecond = 1.9438444924406046;

std::string Fixed(double value, int decimals, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f%s", decimals, value, unit);
  return text;
}

// Assigning a short literal through operator= trips a false -Wrestrict of GCC 12 at -O2.
void SetUnit(std::string* unit, std::string_view text) { *unit = std::string(text); }

}  // namespace

std::string FormatTimeToGo(double x) {
  if (x == kNoValue || !(x > 0)) return "---";
  if (x < 60) return Fixed(x, 1, "s");
  if (x < 3600) return Fixed(x / 60, 1, "min");
  if (x / 3600 > 9) return ">9h";
  return Fixed(x / 3600, 1, "h");
}

std::string FormatDistanceParts(double x, std::string* unit) {
  if (std::isnan(x)) {
    SetUnit(unit, "m");
    return "---";
  }
  if (x >= kDistanceInMetresBelow) {
    SetUnit(unit, "nm");
    return x > kDistanceCapMetres ? ">100" : Fixed(x / kMetresPerNauticalMile, 2, "");
  }
  SetUnit(unit, "m");
  return Fixed(std::trunc(x) + 0.0, 0, "");  // + 0.0 turns a truncated -0 into 0
}

std::string FormatSpeedKnots(double x) { return Fixed(x * kKnotsPerMetrePerSecond, 1, ""); }

}  // namespace Vantir
