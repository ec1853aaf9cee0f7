// Length and direction of a pair of touch points.
#include "ui/core/ui_point.h"

#include <cmath>

#include "foundation/value_types.h"

namespace Vantir {

float GestureTrack::Length() const { return std::hypot(second.x - first.x, second.y - first.y); }

int32_t GestureTrack::AngleCentiDegrees() const {
  const double a = std::atan2(double(second.y) - first.y, double(second.x) - first.x) * 18000.0 / M_PI;
  return RoundToInt32(a);
}

}  // namespace Vantir
