// Plain colours that picture tests paint with and look for.
#pragma once

#include <cstdlib>

#include "foundation/value_types.h"

namespace Vantir::TestSupport {

inline constexpr Color kWhite{255, 255, 255, 255};
inline constexpr Color kRed{255, 0, 0, 255};

// Red, green and blue each within `tolerance` of the other colour's; alpha is not compared.
inline bool NearRgb(Color a, Color b, int tolerance = 6) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

}  // namespace Vantir::TestSupport
