// What the conditional procedures read of the feature being drawn: attributes by S-57 acronym,
// numbers read from attribute text, list attributes, the point flag byte and the low-accuracy test.
// Render-thread state, like the current feature record it reads.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Vantir {

// Attribute code of an acronym in the object catalogue; 0 when the catalogue lacks it.
int32_t CspAttributeCode(std::string_view acronym);
// Text of the current feature's attribute; false when absent (or unknown to the catalogue).
bool CspAttributeText(std::string_view acronym, std::string* text);
// Present attribute read as a leading decimal integer (an empty text reads as 0).
bool CspAttributeInt(std::string_view acronym, int32_t* value);
// Present attribute with a non-empty text, read as a leading decimal number.
bool CspAttributeNumber(std::string_view acronym, double* value);
// List attribute as 32 flags; false when absent.
bool CspListAttribute(std::string_view acronym, uint32_t* set);

// Optional sign and digits at the start of the text; stops at the first other character and
// saturates at the int32 limits. Text without digits reads as 0.
int32_t LeadingInt(std::string_view text);
// Optional sign, digits, fraction and exponent at the start of the text, read in the "C"
// conventions whatever the process locale is. Text that is not numeric reads as 0; magnitudes
// beyond the double range saturate.
double LeadingNumber(std::string_view text);
// Values of a text such as "1,3" or "3/4" in their order: split at "," when the text holds one,
// else at "/", pieces trimmed of blanks and empty ones dropped; values outside 0..31 are dropped.
std::vector<int> ParseValueSequence(std::string_view text);

constexpr uint32_t ValueSet(std::initializer_list<int> values) {
  uint32_t set = 0;
  for (int v : values) set |= 1u << v;
  return set;
}
constexpr bool HasAny(uint32_t set, uint32_t of) { return (set & of) != 0; }
constexpr bool Has(uint32_t set, int value) { return (set >> value) & 1u; }

// Quality of position (bits 0..3 of a flag byte) between 2 and 9.
constexpr bool IsLowAccuracy(uint8_t flags) {
  const int q = flags & 0x0F;
  return q >= 2 && q <= 9;
}

// Flag byte of the point entry being drawn; the point pass sets it before it runs a procedure.
uint8_t CurrentPointFlags();
void SetCurrentPointFlags(uint8_t flags);

// a equals b within 1e-6.
constexpr bool NearlyEqual(double a, double b, double eps = 1e-6) { return b <= a + eps && b >= a - eps; }
// The stored marker of a value that is not given.
bool IsNotGiven(double v);

}  // namespace Vantir
