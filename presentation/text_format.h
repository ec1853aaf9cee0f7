// Formatting of TE display instructions. Their formats ("clr %4.1lf", "%03.0lf deg", "bn %s") come
// from chart data, so they are never handed to the C library's printf: this formatter knows the
// conversions that portrayal uses and refuses every other one.
//
// Supported: %d and %i (whole number), %f and %F (fixed point), %s (text) and %%; flags '-', '+',
// ' ' and '0'; a width up to 255 and a precision up to 64 written as digits; the length modifiers
// h, hh, l, ll and L, which change nothing. Each conversion takes the next argument text and reads
// it as the type it needs (leading decimal digits for %d, a decimal number for %f). Numbers are
// written in the "C" locale whatever the process locale is.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Vantir {

class InstTE;

// False (with `out` cleared) for an unsupported conversion, a '*' width or precision, a width or
// precision beyond the limits, a '%' at the end of the format, or fewer arguments than conversions.
// Extra arguments are ignored.
bool FormatInstructionText(std::string_view format, const std::vector<std::string>& args, std::string& out);

// Gives the value text of a feature attribute by its acronym; false when the feature lacks it.
using AttributeText = std::function<bool(std::string_view acronym, std::string& value)>;

// The text of a TE for one feature: the format without its enclosing apostrophes, each element of
// `attributes` taken as a literal when apostrophe-quoted and otherwise looked up. False when an
// attribute is missing or the format is refused.
bool FormatTEText(const InstTE& te, const AttributeText& lookup, std::string& out);

// Chart texts of the drawing passes (features and spatial-layer-store rows): the format without its
// enclosing apostrophes, its conversions filled value by value. Empty when the format is empty or
// every value is. When the values run out, the rest of the format stays as written; a '%' without
// a conversion letter after it ends the text; an empty value fills nothing but is used up; %s and
// %S copy the value as it is; every other conversion is formatted alone by FormatInstructionText
// (never by the C library), cut to 31 characters, and writes nothing when it is refused (%n, %p).
void FormatChartText(std::string_view format, const std::vector<std::string>& values, std::string& out);

}  // namespace Vantir
