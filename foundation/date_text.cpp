// HTTP date and local date-time text parsers, and the HTTP date writer.
#include "foundation/date_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "foundation/text_convert.h"

namespace Vantir {

namespace {

// Bounds-checked view of the text: reads past the end give '\0', which no rule accepts.
struct Cursor {
  // Borrowed, not copied: the text must outlive the cursor.
  const std::string& s;
  char at(size_t i) const { return i < s.size() ? s[i] : '\0'; }
  bool digit(size_t i) const { return IsAsciiDigit(static_cast<unsigned char>(at(i))); }
  // Value of `count` digits at i, or -1 when any of them is not a digit.
  int digits(size_t i, int count) const {
    int v = 0;
    for (int k = 0; k < count; ++k) {
      // A position past the end reads as '\0' and fails here too, so callers need no length check
      // of their own.
      if (!digit(i + k)) return -1;
      v = v * 10 + (at(i + k) - '0');
    }
    return v;
  }
};

// Month 1..12 from its first letters, -1 for none.
int MonthFromName(const Cursor& c, size_t i) {
  const char c0 = c.at(i), c1 = c.at(i + 1), c2 = c.at(i + 2);
  switch (c0) {
    case 'A': return c1 == 'p' ? 4 : 8;
    case 'D': return 12;
    case 'F': return 2;
    // The second letter must be tested first, because "Jan" and "Jun" both end in 'n'.
    case 'J': return c1 == 'a' ? 1 : (c2 == 'n' ? 6 : 7);
    case 'M': return c2 == 'r' ? 3 : 5;
    case 'N': return 11;
    case 'O': return 10;
    case 'S': return 9;
    default: return -1;
  }
}

// Reads " hh:mm:ss" at i; false on any mismatch.
bool ReadClock(const Cursor& c, size_t i, int& h, int& m, int& s) {
  if (c.at(i) != ' ' || c.at(i + 3) != ':' || c.at(i + 6) != ':') return false;
  h = c.digits(i + 1, 2);
  m = c.digits(i + 4, 2);
  s = c.digits(i + 7, 2);
  return h >= 0 && m >= 0 && s >= 0;
}

bool IsLeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t DigitRunValue(const std::string& text, size_t begin, size_t end) {
  int64_t v = 0;
  for (size_t i = begin; i < end; ++i) {
    v = v * 10 + (text[i] - '0');
    // Stopping at the first value over the int32 range also keeps the 64-bit sum from overflowing
    // on a long run.
    if (v > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(v);
}

// Unchecked index: callers test i against the size first.
bool IsDigitAt(const std::string& t, size_t i) { return IsAsciiDigit(static_cast<unsigned char>(t[i])); }

void NumbersOfPieces(const std::string& text, const std::string& sep, std::vector<int32_t>& out) {
  if (sep.empty() || text.find(sep) == std::string::npos) return;
  std::vector<std::string> pieces;
  SplitNonEmpty(text, pieces, sep);
  for (size_t i = 0; i < pieces.size(); ++i) {
    // The first piece may carry other fields before its number and later pieces after theirs.
    // Splitting "2024-05-06 07:08:09" at ":" gives "2024-05-06 07", "08" and "09", hence 7, 8, 9;
    // splitting at "-" gives 2024, 5, 6.
    const int32_t v = i == 0 ? TrailingNumber(pieces[i]) : LeadingNumber(pieces[i]);
    if (v >= 0) out.push_back(v);
  }
}

}  // namespace

std::string FormatHttpDate(int64_t unixSeconds) {
  // Written by hand rather than with strftime, whose names follow the process locale.
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const time_t t = static_cast<time_t>(unixSeconds);
  // Catches a time_t too narrow for the value, which the cast would have changed.
  if (static_cast<int64_t>(t) != unixSeconds) return {};
  struct tm utc{};
  if (!gmtime_r(&t, &utc)) return {};
  if (utc.tm_wday < 0 || utc.tm_wday > 6 || utc.tm_mon < 0 || utc.tm_mon > 11) return {};
  const int64_t year = int64_t{utc.tm_year} + 1900;
  // Keeps the year at four digits, so the text has a fixed length of 29 characters and fits the
  // buffer.
  if (year < 0 || year > 9999) return {};
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday], utc.tm_mday,
                kMonths[utc.tm_mon], static_cast<int>(year), utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

int64_t ParseHttpDate(const std::string& text) {
  if (text.empty()) return -1;
  // The first separator tells the forms apart: a comma follows the weekday in the RFC 1123 and RFC
  // 850 forms, a space in asctime. The weekday itself is not compared with the date.
  const size_t sep = text.find_first_of(", ");
  if (sep == std::string::npos) return -1;
  const bool asctime = text[sep] == ' ';
  size_t p = sep + 1;
  while (p < text.size() && text[p] == ' ') ++p;
  // 18 is the length of the shortest form from here on, "06-Nov-94 08:49:37". p never exceeds the
  // size, so the subtraction cannot wrap.
  if (text.size() - p < 18) return -1;

  const Cursor c{text};
  int day, month, year, hour, minute, second;
  if (!asctime) {
    day = c.digits(p, 2);
    if (day < 0) return -1;
    const char form = c.at(p + 2);
    if (form == ' ') {  // RFC 1123: DD Mon YYYY hh:mm:ss
      if (text.size() - (p + 2) < 18) return -1;
      month = MonthFromName(c, p + 3);
      if (month < 0 || c.at(p + 6) != ' ') return -1;
      year = c.digits(p + 7, 4);
      if (year < 0 || !ReadClock(c, p + 11, hour, minute, second)) return -1;
    } else if (form == '-') {  // RFC 850: DD-Mon-YY hh:mm:ss
      month = MonthFromName(c, p + 3);
      if (month < 0 || c.at(p + 6) != '-') return -1;
      year = c.digits(p + 7, 2);
      if (year < 0) return -1;
      // Two-digit years pivot at 70: 94 becomes 1994 and 69 becomes 2069.
      year += year < 70 ? 2000 : 1900;
      if (!ReadClock(c, p + 9, hour, minute, second)) return -1;
    } else {
      return -1;
    }
  } else {  // asctime: Mon D hh:mm:ss YYYY, a one-digit day possibly after a second space
    month = MonthFromName(c, p);
    if (month < 0) return -1;
    size_t q = p + 4;
    if (c.at(q) == ' ') ++q;
    if (!c.digit(q)) return -1;
    day = c.at(q) - '0';
    ++q;
    if (c.digit(q)) {
      day = day * 10 + (c.at(q) - '0');
      ++q;
    }
    // 14 characters must remain for " hh:mm:ss YYYY".
    if (q > text.size() || text.size() - q < 14) return -1;
    if (!ReadClock(c, q, hour, minute, second) || c.at(q + 9) != ' ') return -1;
    year = c.digits(q + 10, 4);
    if (year < 0) return -1;
  }

  // Only upper bounds are tested, since ReadClock has already turned down negative values.
  if (hour > 23 || minute > 59 || second > 59) return -1;
  static const int kDaysIn[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int m0 = month - 1;
  const bool leapDay = m0 == 1 && day == 29 && IsLeapYear(year);
  // month is 1..12 by now, so the table index is in range. February 29 exceeds the table's 28 and
  // passes only through leapDay, as in 2000 but not in 1900.
  if (day < 1 || (day > kDaysIn[m0] && !leapDay)) return -1;

  // Days since 1970-01-01 with March-based years, so that the leap day ends the year.
  const int64_t y = m0 < 2 ? year - 1 : year;
  // The division counts the days of the months before this one, with January and February placed
  // at the end of the previous year. For 1994-11-06 it gives 275, and the sum is 6 + 727810 + 275
  // + 4 + 498 - 19 - 719499 = 9075 days.
  const int64_t days = day + 365 * y + (367 * m0 + 4404 * (m0 < 2 ? 1 : 0) - 367) / 12 + y / 400 + y / 4 - y / 100 -
                       719499;
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

// Signs are not read: "-5" gives 5, which leaves -1 free to mean that no digits were found.
int32_t LeadingNumber(const std::string& text) {
  size_t b = 0;
  while (b < text.size() && !IsDigitAt(text, b)) ++b;
  if (b == text.size()) return -1;
  size_t e = b;
  while (e < text.size() && IsDigitAt(text, e)) ++e;
  return DigitRunValue(text, b, e);
}

// Scans back from the end, first over non-digits and then over the run itself, so "a12b34c" gives
// 34.
int32_t TrailingNumber(const std::string& text) {
  size_t e = text.size();
  while (e > 0 && !IsDigitAt(text, e - 1)) --e;
  if (e == 0) return -1;
  size_t b = e;
  while (b > 0 && IsDigitAt(text, b - 1)) --b;
  return DigitRunValue(text, b, e);
}

void SplitDateTimeFields(const std::string& text, std::vector<int32_t>& dates, std::vector<int32_t>& times,
                         const std::string& dateSep, const std::string& timeSep) {
  dates.clear();
  times.clear();
  NumbersOfPieces(text, dateSep, dates);
  NumbersOfPieces(text, timeSep, times);
}

Time ParseDateTime(const std::string& text) {
  std::vector<int32_t> dates, times;
  SplitDateTimeFields(text, dates, times, "-", ":");
  // Padding guarantees three entries in each vector for the indexing below. "12:30" alone becomes
  // 1970-01-01 12:30:00, and a bare date becomes its midnight.
  if (dates.empty()) dates.push_back(1970);
  while (dates.size() < 3) dates.push_back(1);
  while (times.size() < 3) times.push_back(0);
  // The -1 leaves it to mktime to decide whether daylight saving applies on that date.
  return Time::FromDateTime(dates[0], dates[1], dates[2], times[0], times[1], times[2], -1);
}

std::string FormatDateTime(double unixSeconds) {
  // Tested before the cast below, because converting a NaN or an out-of-range double to an integer
  // is undefined.
  if (!std::isfinite(unixSeconds) || std::fabs(unixSeconds) > 1e15) return std::string();
  std::string out;
  // The cast drops the fraction toward zero. A result of -1 gives an empty text, as Format takes
  // it for "not set".
  Time::FromSeconds(int64_t(unixSeconds)).Format(out, "%Y-%m-%d %H:%M:%S", true);
  return out;
}

}  // namespace Vantir
