// Distance texts.
#include "foundation/distance_text.h"

#include <cmath>
#include <cstdio>

namespace Vantir {

std::string FormatDistance(double metres) {
  char text[64];
  if (std::fabs(metres) < 926.0) {
    std::snprintf(text, sizeof text, "%.1fm", metres);
  } else if (metres > 185200.0) {
    return ">100nm";
  } else if (metres < -185200.0) {
    return "<-100nm";
  } else {
    std::snprintf(text, sizeof text, "%.2fnm", metres / kMetresPerNauticalMile);
  }
  return text;
}

}  // namespace Vantir
