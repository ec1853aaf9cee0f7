// The number rule of typed values, in one pass over the characters.
#include "ui/forms/number_text.h"

#include <algorithm>
#include <charconv>
#include <limits>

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

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The length of the longest prefix of `text` that passes IsNumberText; 0 when none does.
size_t NumberPrefixLength(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  // An exponent counts only with at least one digit after it.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const size_t firstDigit = j;
    while (j < text.size() && IsDigit(text[j])) ++j;
    if (j > firstDigit) i = j;
  }
  return i;
}

// For an unsigned decimal number that from_chars found out of range: true when it is too small
// (its decimal order, the exponent plus the place of the first significant digit, is negative).
bool IsBelowRange(std::string_view number) {
  long order = 0;
  bool significant = false;
  bool afterPoint = false;
  size_t i = 0;
  for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
    const char c = number[i];
    if (c == '.') {
      afterPoint = true;
    } else if (!significant && c == '0') {
      if (afterPoint) --order;
    } else if (!significant) {
      significant = true;
      if (!afterPoint) ++order;
    } else if (!afterPoint) {
      ++order;
    }
  }
  long exponent = 0;
  bool negativeExponent = false;
  if (i < number.size()) {
    ++i;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) negativeExponent = number[i++] == '-';
    // A long exponent saturates; the sign is all that matters then.
    for (; i < number.size(); ++i) exponent = std::min(exponent * 10 + (number[i] - '0'), 1'000'000L);
  }
  return order + (negativeExponent ? -exponent : exponent) < 0;
}

}  // namespace

double LeadingNumber(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  std::string_view number = text.substr(start, NumberPrefixLength(text.substr(start)));
  if (number.empty()) return 0;
  const bool negative = number.front() == '-';
  // from_chars takes no leading plus sign.
  if (number.front() == '+' || number.front() == '-') number.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (ec == std::errc::result_out_of_range) {
    value = IsBelowRange(number) ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (ec != std::errc()) {
    return 0;
  }
  return negative ? -value : value;
}

}  // namespace Vantir::UI
