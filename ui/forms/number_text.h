// The number rule of values typed into dialogs and editors: an optional sign, digits with at most
// one decimal point, and an optional exponent (E or e, an optional sign, digits). At least one
// digit must stand before the exponent and at least one after it, so a lone sign, "-.", "1e" or
// "1e+" is not a number. No spaces, thousands separators or non-ASCII digits. Any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace Vantir::UI {

// True when the UTF-8 text is a number by the rule above. Only the form is checked; the range is
// the caller's business (a text of many digits passes).
bool IsNumberText(std::string_view text);

// Reads a whole number written as an optional sign and digits only (no point, exponent or
// spaces) that fits an int32; false, leaving *value alone, for anything else.
bool ParseWholeNumber(std::string_view text, int32_t* value);

// The value of the longest leading part of the text that is a decimal number by the rule above,
// after any leading blanks (spaces, tabs, line ends); 0 when the text does not start with one
// ("12abc" gives 12, "abc" 0, "1e+" 1). A magnitude beyond the double range gives an infinity of
// its sign, one below it 0; callers that store the value check that it is finite.
double LeadingNumber(std::string_view text);

}  // namespace Vantir::UI
