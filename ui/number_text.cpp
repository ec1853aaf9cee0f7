// The number rule of typed values, in one pass over the characters.
#include "ui/number_text.h"

#include <charconv>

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

bool ParseWholeNumber(std::string_view text, int32_t* value) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty()) return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  // from_chars takes a leading minus but not a plus.
  if (text.front() == '+') text.remove_prefix(1);
  int32_t parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  *value = parsed;
  return true;
}

}  // namespace Vantir::UI
