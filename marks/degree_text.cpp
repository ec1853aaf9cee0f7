// The degree-text reader. Any character other than an ASCII digit separates the degree, minute and
// second numbers, so that "°", "'", spaces or letters all work, whichever degree sign the text has.
#include "marks/degree_text.h"

#include <cstdlib>
#include <vector>

#include "foundation/text_convert.h"
#include "ui/forms/number_text.h"

namespace Vantir {
namespace {

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string Trim(const std::u16string& s) {
  size_t from = 0, to = s.size();
  while (from < to && IsSpace(s[from])) ++from;
  while (to > from && IsSpace(s[to - 1])) --to;
  return s.substr(from, to - from);
}

// The leading number of a piece as far as it forms one; 0 when it begins with none.
double LeadingNumber(const std::u16string& piece) {
  const std::string text = WideToUtf8(piece);
  return std::strtod(text.c_str(), nullptr);
}

bool StrictNumber(const std::u16string& piece, double* value) {
  const std::string text = WideToUtf8(Trim(piece));
  if (!UI::IsNumberText(text)) return false;
  *value = std::strtod(text.c_str(), nullptr);
  return true;
}

struct Pieces {
  std::vector<std::u16string> texts;
  size_t lastSeparator = std::u16string::npos;
};

// Splits at every non-digit up to the first point; what follows the last separator becomes one
// more piece when that separator is neither the first nor the last character.
Pieces SplitPieces(const std::u16string& s) {
  Pieces out;
  size_t start = 0;
  for (size_t i = 0; i < s.size() && s[i] != u'.'; ++i) {
    if (IsDigit(s[i])) continue;
    out.texts.push_back(s.substr(start, i - start));
    out.lastSeparator = i;
    start = i + 1;
  }
  if (out.lastSeparator != std::u16string::npos && out.lastSeparator > 0 && out.lastSeparator + 1 < s.size()) {
    out.texts.push_back(s.substr(out.lastSeparator + 1));
  }
  return out;
}

double FromSeconds(const Pieces& p) {
  return LeadingNumber(p.texts[0]) + (LeadingNumber(p.texts[1]) + LeadingNumber(p.texts[2]) / 60) / 60;
}

// Removes a trailing hemisphere letter; false for any other trailing non-digit.
bool TakeHemisphere(std::u16string* s, bool* negative) {
  const char16_t c = s->back();
  if (c == u'E' || c == u'e' || c == u'N' || c == u'n') {
    *negative = false;
  } else if (c == u'W' || c == u'w' || c == u'S' || c == u's') {
    *negative = true;
  } else {
    return false;
  }
  s->pop_back();
  *s = Trim(*s);
  return !s->empty();
}

bool ParseUnsigned(std::u16string s, bool signGiven, bool* negative, double* value) {
  if (s.back() == u'"') {
    s.pop_back();
    s = Trim(s);
    if (s.empty()) return false;
    const Pieces p = SplitPieces(s);
    if (p.texts.size() != 3) return false;
    *value = FromSeconds(p);
    return true;
  }
  if (!IsDigit(s.back())) {
    if (signGiven || !TakeHemisphere(&s, negative)) return false;
  }
  const Pieces p = SplitPieces(s);
  if (p.texts.size() == 2) {
    double degrees = 0, minutes = 0;
    if (!StrictNumber(s.substr(0, p.lastSeparator), &degrees) || !StrictNumber(s.substr(p.lastSeparator + 1), &minutes)) {
      return false;
    }
    *value = degrees + minutes / 60;
    return true;
  }
  if (p.texts.size() == 3) {
    *value = FromSeconds(p);
    return true;
  }
  return StrictNumber(s, value);
}

}  // namespace

bool ParseDegreeText(const std::string& text, double* value) {
  *value = 0;
  std::u16string s = Trim(Utf8ToWide(text));
  if (s.empty()) return false;
  bool negative = false;
  const bool signGiven = s.front() == u'-';
  if (signGiven) {
    negative = true;
    s = Trim(s.substr(1));
    if (s.empty()) return false;
  }
  double v = 0;
  if (!ParseUnsigned(s, signGiven, &negative, &v)) return false;
  *value = negative ? -v : v;
  return true;
}

}  // namespace Vantir
