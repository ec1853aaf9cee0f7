// Distances as the operator reads them: metres below half a nautical mile, nautical miles above,
// and a cap at 100 nautical miles. UTF-8 text.
#pragma once

#include <string>

namespace Vantir {

inline constexpr double kMetresPerNauticalMile = 1852.0;
// Distances shorter than half a nautical mile read in metres, longer ones in nautical miles.
inline constexpr double kDistanceInMetresBelow = kMetresPerNauticalMile / 2;
// Beyond 100 nautical miles a distance reads as capped.
inline constexpr double kDistanceCapMetres = 100 * kMetresPerNauticalMile;

// Below 926 m in absolute value: the metres with one decimal and "m" ("925.9m"); beyond
// +-185200 m ">100nm" or "<-100nm"; otherwise nautical miles with two decimals and "nm" ("0.50nm");
// "---" when not a number (no distance known).
std::string FormatDistance(double metres);

}  // namespace Vantir
