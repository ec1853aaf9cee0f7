// Date limits of chart features: S-57 dates and the test of DATSTA, DATEND, PERSTA and PEREND
// against a reference day.
#include "render/s52/s57_draw.h"

#include "chartdata/feature_record.h"
#include "chartdata/s57_catalogue.h"

namespace Vantir {

namespace {

int32_t LeadingDigits(std::string_view piece) {
  int32_t v = 0;
  for (char c : piece) {
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
    if (v > 99999999) break;
  }
  return v;
}

// Sign of (reference - bound) on the parts the bound gives: the year when not 0, always the month,
// the day when not 0.
int CompareToBound(const S57Date& reference, const S57Date& bound) {
  auto sign = [](int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; };
  if (bound.year != 0 && reference.year != bound.year) return sign(reference.year, bound.year);
  if (reference.month != bound.month) return sign(reference.month, bound.month);
  if (bound.day != 0) return sign(reference.day, bound.day);
  return 0;
}

bool DateAttribute(const FeatureRecord& feature, const char* acronym, S57Date* date) {
  const AttributeDef* def = S57Catalogue::Instance().FindAttribute(acronym);
  std::string text;
  return def && feature.GetAttribute(def->code, &text) && ParseS57Date(text, date);
}

}  // namespace

bool ParseS57Date(std::string_view text, S57Date* date) {
  *date = S57Date{};
  if (text.size() == 8) {
    date->year = LeadingDigits(text.substr(0, 4));
    date->month = LeadingDigits(text.substr(4, 2));
    date->day = LeadingDigits(text.substr(6, 2));
    return true;
  }
  if ((text.size() == 6 || text.size() == 4) && text[0] == '-' && text[1] == '-') {
    date->month = LeadingDigits(text.substr(2, 2));
    if (text.size() == 6) date->day = LeadingDigits(text.substr(4, 2));
    return true;
  }
  return false;
}

bool DateLimitsHide(const FeatureRecord& feature, std::time_t reference) {
  std::tm utc{};
  if (!gmtime_r(&reference, &utc)) return false;
  const S57Date today{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday};

  S57Date bound;
  if (DateAttribute(feature, "DATSTA", &bound) && CompareToBound(today, bound) < 0) return true;
  if (DateAttribute(feature, "DATEND", &bound) && CompareToBound(today, bound) > 0) return true;

  S57Date start, end;
  const bool hasStart = DateAttribute(feature, "PERSTA", &start);
  const bool hasEnd = DateAttribute(feature, "PEREND", &end);
  if (hasStart && hasEnd && start.year == 0 && end.year == 0 &&
      (start.month > end.month || (start.month == end.month && start.day > end.day && end.day != 0))) {
    // A recurring period across the year end: shown from the start to the end of the year and from
    // the beginning of the year to the end bound.
    return CompareToBound(today, start) < 0 && CompareToBound(today, end) > 0;
  }
  if (hasStart && CompareToBound(today, start) < 0) return true;
  if (hasEnd && CompareToBound(today, end) > 0) return true;
  return false;
}

}  // namespace Vantir
