// Positions as degree-and-minute text, e.g. "122°30.000E": whole degrees, the degree sign (U+00B0,
// UTF-8), minutes with three decimals and two integer digits, then the hemisphere letter.
#pragma once

#include <string>

namespace Vantir {

// 'E' for values >= 0 (including -0.0), 'W' otherwise. Empty for a non-finite value.
std::string LongitudeToDegMin(double degrees);
// 'N' for values >= 0 (including -0.0), 'S' otherwise. Empty for a non-finite value.
std::string LatitudeToDegMin(double degrees);

}  // namespace Vantir
