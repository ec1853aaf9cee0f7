// Time in the engine: wall-clock and monotonic readings, `Time` (Unix seconds) with conversion to
// and from local calendar fields, strftime formatting, and `TimeSpan`. Calendar conversions follow
// the C runtime's local time zone (TZ); formatting uses the "C" locale whatever the user's locale.
// All functions are safe from any thread.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace Vantir {

// Current system time in whole Unix seconds / milliseconds (truncated).
int64_t NowSeconds();
int64_t NowMilliseconds();
// NowSeconds as the kernel's last timer tick saw it (a few milliseconds late at most across a
// second's turn) at a fraction of the cost: for a sweep that reads the clock once per item.
int64_t NowSecondsCoarse();
// Monotonic clock in milliseconds; its origin is arbitrary, only differences mean anything.
int64_t SteadyMilliseconds();
// Processor time used so far by all the process's threads, in nanoseconds.
int64_t ProcessCpuNs();

// Local calendar fields of a point in time, in the C runtime's broken-down order and meaning.
struct DateParts {
  int32_t tm_sec = 0;    // 0..60
  int32_t tm_min = 0;    // 0..59
  int32_t tm_hour = 0;   // 0..23
  int32_t tm_mday = 0;   // 1..31
  int32_t tm_mon = 0;    // 0..11
  int32_t tm_year = 0;   // years since 1900
  int32_t tm_wday = 0;   // 0..6, Sunday 0
  int32_t tm_yday = 0;   // 0..365
  int32_t tm_isdst = 0;  // > 0 in effect, 0 not, < 0 unknown

  int32_t Year() const { return tm_year + 1900; }
  int32_t Month() const { return tm_mon + 1; }
  int32_t Day() const { return tm_mday; }
  int32_t Hour() const { return tm_hour; }
  int32_t Minute() const { return tm_min; }
  int32_t Second() const { return tm_sec; }
};

// A duration in seconds.
struct TimeSpan {
  int64_t seconds = 0;

  static constexpr TimeSpan FromParts(int64_t days, int64_t hours, int64_t minutes, int64_t secs) {
    return TimeSpan{days * 86400 + hours * 3600 + minutes * 60 + secs};
  }
};

// A point in time as Unix seconds; -1 means "not set" (and is what mktime gives for a date it
// cannot represent).
struct Time {
  int64_t seconds = -1;

  static constexpr Time FromSeconds(int64_t s) { return Time{s}; }
  static constexpr Time Copy(const Time& t) { return t; }
  // Local midnight of year/month(1..12)/day; out-of-range fields are normalised; -1 when the date
  // cannot be represented. `dst` is the daylight-saving flag handed to mktime.
  static Time FromDate(int32_t year, int32_t month, int32_t day, int32_t dst);
  static Time FromDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                           int32_t dst);

  // Local calendar fields; false when the time cannot be converted.
  bool ToLocal(DateParts& out) const;
  void SubtractSpan(TimeSpan span) { seconds -= span.seconds; }
  static constexpr bool Equals(const Time& a, const Time& b) { return a.seconds == b.seconds; }
  // strftime of the time in local time (`local`) or UTC; empty when the time cannot be converted.
  void Format(std::string& out, const std::string& format, bool local) const;

  friend constexpr auto operator<=>(const Time&, const Time&) = default;
};

}  // namespace Vantir
