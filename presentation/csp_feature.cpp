// Attribute access and number reading of the conditional procedures.
#include "presentation/csp_feature.h"

#include <cfloat>
#include <charconv>
#include <cmath>

#include "chartdata/feature_extra.h"
#include "chartdata/feature_record.h"
#include "chartdata/s57_catalogue.h"

namespace Vantir {

// Reads the current feature's attributes for the conditional procedures. An acronym is turned into
// a catalogue code, the code fetches text from the current FeatureRecord, and the text is then
// parsed here as an integer, a number or an ordered value list. Code 0 stands for an unknown
// acronym and makes each attribute reader return false before the record is touched. The point
// flag byte is separate shared state, which must be set before a procedure reads it.
int32_t CspAttributeCode(std::string_view acronym) {
  const AttributeDef* def = S57Catalogue::Instance().FindAttribute(std::string(acronym));
  return def ? def->code : 0;
}

bool CspAttributeText(std::string_view acronym, std::string* text) {
  const int32_t code = CspAttributeCode(acronym);
  if (code == 0) return false;
  return FeatureRecord::Current().GetAttribute(code, text);
}

// Leaves `value` untouched on failure, so a caller's initial value survives as its default.
// Present text without digits still succeeds and gives 0.
bool CspAttributeInt(std::string_view acronym, int32_t* value) {
  std::string text;
  if (!CspAttributeText(acronym, &text)) return false;
  *value = LeadingInt(text);
  return true;
}

bool CspAttributeNumber(std::string_view acronym, double* value) {
  std::string text;
  if (!CspAttributeText(acronym, &text) || text.empty()) return false;
  *value = LeadingNumber(text);
  return true;
}

// The set is cleared before the lookup, so a caller may ignore the result and treat an absent
// attribute as an empty set.
bool CspListAttribute(std::string_view acronym, uint32_t* set) {
  *set = 0;
  const int32_t code = CspAttributeCode(acronym);
  if (code == 0) return false;
  return FeatureRecord::Current().ParseListAttribute(code, set);
}

int32_t LeadingInt(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Digits stop accumulating once v passes 2147483648, so v stays far below the int64 limit yet
    // remains large enough to clamp. The +1 lets "-2147483648" be read exactly.
    if (v <= int64_t(INT32_MAX) + 1) v = v * 10 + (text[i] - '0');
  }
  if (negative) v = -v;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

double LeadingNumber(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t start = i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  // A lone sign, "." or "e5" has no mantissa digits and reads as 0.
  if (digits == 0) return 0.0;
  size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const size_t expDigits = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    // The exponent is taken only when at least one digit follows it: "5e" and "5e+" both read as
    // 5.
    if (j > expDigits) end = j;
  }
  double v = 0.0;
  // The range starts after the sign because from_chars rejects a leading '+'; the sign is applied
  // at the end.
  const auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, v, std::chars_format::general);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone; an exponent that large saturates, a tiny one is zero.
    const bool hugeExponent = text.substr(start, end - start).find("e-") == std::string_view::npos &&
                              text.substr(start, end - start).find("E-") == std::string_view::npos;
    v = hugeExponent ? DBL_MAX : 0.0;
  } else if (ec != std::errc()) {
    v = 0.0;
  }
  return negative ? -v : v;
}

std::vector<int> ParseValueSequence(std::string_view text) {
  std::vector<int> values;
  char separator = 0;
  if (text.find(',') != std::string_view::npos) {
    separator = ',';
  } else if (text.find('/') != std::string_view::npos) {
    separator = '/';
  }
  auto take = [&values](std::string_view piece) {
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
    if (piece.empty()) return;
    const int32_t v = LeadingInt(piece);
    // The 0..31 limit lets callers use each value as a shift count in a 32-bit set. A piece
    // without digits reads as 0 and is kept as value 0.
    if (v >= 0 && v <= 31) values.push_back(v);
  };
  if (separator == 0) {
    take(text);
    return values;
  }
  size_t from = 0;
  // With a trailing separator `from` equals the size, which substr accepts; the empty piece is
  // then dropped.
  while (from <= text.size()) {
    const size_t at = text.find(separator, from);
    const size_t end = at == std::string_view::npos ? text.size() : at;
    take(text.substr(from, end - from));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  return values;
}

namespace {
uint8_t& PointFlagsSlot() {
  static uint8_t flags = 0;
  return flags;
}
}  // namespace

uint8_t CurrentPointFlags() { return PointFlagsSlot(); }
void SetCurrentPointFlags(uint8_t flags) { PointFlagsSlot() = flags; }

bool IsNotGiven(double v) { return NearlyEqual(v, kValueNotGiven); }

}  // namespace Vantir
