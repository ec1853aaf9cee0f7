// Reading a latitude or longitude typed by the operator: plain decimal degrees ("122.5", "-30.25"),
// degrees and minutes ("122°30.000E", the form the coordinate editor shows), or degrees, minutes
// and seconds ("122°30'15.5N", or three numbers ended by a double quote), with an optional leading
// minus sign or a trailing hemisphere letter (E/N positive, W/S negative, not both a sign and a
// letter). No range check here: the coordinate editor refuses latitudes beyond ±90 and longitudes
// beyond ±180 itself. Any thread.
#pragma once

#include <string>

namespace Vantir {

// The value in degrees; false (with *value 0) when the UTF-8 text is not one of the forms above.
bool ParseDegreeText(const std::string& text, double* value);

}  // namespace Vantir
