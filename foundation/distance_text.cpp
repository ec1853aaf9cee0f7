// Distance texts.
#include "foundation/distance_text.h"

#include <cmath>
#include <cstdio>

namespace Vantir {

std::string FormatDistance(double metres) {
  constexpr double kNauticalMile = 1852.0;
  char text[64];
  if (std::fabs(metres) < 926.0) {
    std::snprintf(text, sizeof text, "%.1fm", metres);
  } else if (metres > 185200.0) {
    return ">100nm";
  } else if (metres < -185200.0) {
    return "<-100nm";
  } else {
    std::snprintf(text, sizeof text, "%.2fnm", metres / kNauticalMile);
  }
  return text;
}

}  // namespace Vantir
