// The number rule of typed values, in one pass over the characters.
#include "ui/number_text.h"

namespace Vantir::UI {

bool IsNumberText(std::string_view text) {
  bool seenPoint = false;
  bool seenExponent = false;
  bool mantissaDigits = false;
  bool exponentDigits = false;
  size_t exponentAt = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+' || c == '-') {
      // A sign opens the number or its exponent, nowhere else.
      if (i != 0 && !(seenExponent && i == exponentAt + 1)) return false;
    } else if (c == '.') {
      if (seenPoint || seenExponent) return false;
      seenPoint = true;
    } else if (c == 'e' || c == 'E') {
      if (seenExponent || !mantissaDigits) return false;
      seenExponent = true;
      exponentAt = i;
    } else if (c >= '0' && c <= '9') {
      (seenExponent ? exponentDigits : mantissaDigits) = true;
    } else {
      return false;
    }
  }
  return mantissaDigits && (!seenExponent || exponentDigits);
}

}  // namespace Vantir::UI
