// Distance texts.
#include "foundation/distance_text.h"

#include <cmath>
#include <cstdio>

namespace Vantir {

// Picks the unit by magnitude: 500 reads "500.0m" and 1852 reads "1.00nm". NaN is caught first
// because it fails each comparison and would otherwise be printed as nautical miles.
std::string FormatDistance(double metres) {
  if (std::isnan(metres)) return "---";
  char text[64];
  if (std::fabs(metres) < kDistanceInMetresBelow) {
    std::snprintf(text, sizeof text, "%.1fm", metres);
  } else if (metres > kDistanceCapMetres) {
    return ">100nm";
  } else if (metres < -kDistanceCapMetres) {
    return "<-100nm";
  } else {
    std::snprintf(text, sizeof text, "%.2fnm", metres / kMetresPerNauticalMile);
  }
  return text;
}

}  // namespace Vantir
