// Clocks, `Time` conversions and formatting.
#include "foundation/clock.h"

#include <locale.h>
#include <time.h>

#include <vector>

namespace Vantir {

namespace {

// The "C" locale object used for strftime, created on first use and kept for the process.
locale_t CLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

bool ToTm(int64_t seconds, bool local, struct tm& out) {
  const time_t t = static_cast<time_t>(seconds);
  if (static_cast<int64_t>(t) != seconds) return false;
  return (local ? localtime_r(&t, &out) : gmtime_r(&t, &out)) != nullptr;
}

Time MakeLocal(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
               int32_t dst) {
  struct tm tm = {};
  tm.tm_sec = second;
  tm.tm_min = minute;
  tm.tm_hour = hour;
  tm.tm_mday = day;
  // Computed in 64 bits: a caller's year near the int32 limits must not overflow here.
  const int64_t mon = int64_t{month} - 1, yr = int64_t{year} - 1900;
  if (yr < INT32_MIN || yr > INT32_MAX) return Time{};
  tm.tm_mon = static_cast<int>(mon);
  tm.tm_year = static_cast<int>(yr);
  tm.tm_isdst = dst;
  return Time{static_cast<int64_t>(mktime(&tm))};
}

}  // namespace

int64_t NowSeconds() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec);
}

int64_t NowSecondsCoarse() {
#if defined(CLOCK_REALTIME_COARSE)
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec);
#else
  return NowSeconds();
#endif
}

int64_t NowMilliseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t SteadyMilliseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t ProcessCpuNs() {
  struct timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

Time Time::FromDate(int32_t year, int32_t month, int32_t day, int32_t dst) {
  return MakeLocal(year, month, day, 0, 0, 0, dst);
}

Time Time::FromDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                        int32_t dst) {
  return MakeLocal(year, month, day, hour, minute, second, dst);
}

bool Time::ToLocal(DateParts& out) const {
  struct tm tm;
  if (!ToTm(seconds, true, tm)) return false;
  out.tm_sec = tm.tm_sec;
  out.tm_min = tm.tm_min;
  out.tm_hour = tm.tm_hour;
  out.tm_mday = tm.tm_mday;
  out.tm_mon = tm.tm_mon;
  out.tm_year = tm.tm_year;
  out.tm_wday = tm.tm_wday;
  out.tm_yday = tm.tm_yday;
  out.tm_isdst = tm.tm_isdst;
  return true;
}

void Time::Format(std::string& out, const std::string& format, bool local) const {
  out.clear();
  struct tm tm;
  // -1 is "no time": never format it as one second before the epoch.
  if (seconds == -1 || !ToTm(seconds, local, tm) || format.empty()) return;
  // Every format in use fits 128 bytes; a longer result gets a larger buffer instead of garbage.
  for (size_t size = 128; size <= 16384; size *= 8) {
    std::vector<char> buf(size, '\0');
    const size_t n = strftime_l(buf.data(), size, format.c_str(), &tm, CLocale());
    if (n > 0) {
      out.assign(buf.data(), n);
      return;
    }
  }
}

}  // namespace Vantir
