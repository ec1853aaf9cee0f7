// Clocks, Time conversions in different time zones, formatting, and the date-text parsers.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <locale.h>
#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/date_text.h"
#include "tests/foundation/scratch_folder.h"

using namespace Vantir;

namespace {
// Switches the process time zone for one test and restores UTC afterwards.
class ZoneGuard {
 public:
  // The new zone holds until the guard goes out of scope, so it must be declared before the first
  // local conversion. The destructor sets UTC rather than the earlier value, so an inner guard
  // would not hand back an outer guard's zone.
  explicit ZoneGuard(const char* tz) { Set(tz); }
  ~ZoneGuard() { Set("UTC"); }

 private:
  // TZ belongs to the whole process, and tzset makes the C library read it again. Without that
  // call localtime_r may go on using the previous zone.
  static void Set(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
};
}  // namespace

TEST(Clock, WallClockReadingsAgree) {
  // The millisecond reading is taken between two second readings, so its whole seconds must lie
  // between them, even when a second ticks over midway.
  const int64_t s1 = NowSeconds();
  const int64_t ms = NowMilliseconds();
  const int64_t s2 = NowSeconds();
  EXPECT_LE(s1, ms / 1000);
  EXPECT_LE(ms / 1000, s2);
  EXPECT_GT(s1, 1600000000);  // sanity: a reading after 2020
  // Two steady readings can fall in the same millisecond, so equality is accepted; going backwards
  // is not.
  const int64_t a = SteadyMilliseconds();
  EXPECT_LE(a, SteadyMilliseconds());
}

TEST(Clock, TimeFromLocalFieldsAndBack) {
  ZoneGuard zone("CST-8");  // UTC+8, no daylight saving; POSIX form needs no zone database
  Time t = Time::FromDate(2024, 2, 29, -1);
  // 1709164800 is midnight UTC on 29 February 2024. Midnight at UTC+8 comes eight hours earlier,
  // at 1709136000.
  EXPECT_EQ(t.seconds, 1709164800 - 8 * 3600);
  DateParts d;
  // Second 0 is 08:00 local time. The accessors give the full year and a month counted from 1,
  // while tm_wday is the raw field counted from Sunday as 0.
  ASSERT_TRUE(Time::FromSeconds(0).ToLocal(d));
  EXPECT_EQ(d.Year(), 1970);
  EXPECT_EQ(d.Month(), 1);
  EXPECT_EQ(d.Day(), 1);
  EXPECT_EQ(d.Hour(), 8);
  EXPECT_EQ(d.tm_wday, 4);  // a Thursday
  // Out-of-range fields are normalised: 31 April is 1 May; month 13 is January of the next year.
  EXPECT_EQ(Time::FromDateTime(2023, 4, 31, 0, 0, 0, -1).seconds, Time::FromDate(2023, 5, 1, -1).seconds);
  EXPECT_EQ(Time::FromDate(2023, 13, 1, -1).seconds, Time::FromDate(2024, 1, 1, -1).seconds);
  // This year cannot be moved to a 1900 base in 32 bits, so the result is -1, the value a default
  // Time holds.
  EXPECT_EQ(Time::FromDate(INT32_MIN, 1, 1, -1).seconds, -1);
}

TEST(Clock, DaylightSavingFollowsTheZone) {
  // Winter is UTC+1 and summer UTC+2, from the last Sunday in March to the last Sunday in October.
  // With -1 as the last argument the zone's own rule picks the offset for the date.
  ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
  // 2024-07-01 12:00 local is 10:00 UTC in summer, 2024-01-01 12:00 is 11:00 UTC.
  EXPECT_EQ(Time::FromDateTime(2024, 7, 1, 12, 0, 0, -1).seconds, 1719828000);
  EXPECT_EQ(Time::FromDateTime(2024, 1, 1, 12, 0, 0, -1).seconds, 1704106800);
  DateParts d;
  ASSERT_TRUE(Time::FromSeconds(1719828000).ToLocal(d));
  EXPECT_EQ(d.Hour(), 12);
  EXPECT_GT(d.tm_isdst, 0);
}

TEST(Clock, FormatLocalAndUtc) {
  ZoneGuard zone("CST-8");
  // The old content shows that Format replaces the string rather than appending to it.
  std::string s = "old";
  Time t = Time::FromSeconds(784111777);  // 1994-11-06 08:49:37 UTC
  // The last argument selects local time when true and UTC when false, so 08:49 UTC is written as
  // 16:49 here and as 08:49 below.
  t.Format(s, "%Y-%m-%d %H:%M:%S", true);
  EXPECT_EQ(s, "1994-11-06 16:49:37");
  t.Format(s, "%m-%d %H:%M", false);
  EXPECT_EQ(s, "11-06 08:49");
  t.Format(s, "%a %b", false);  // English names whatever the locale
  EXPECT_EQ(s, "Sun Nov");
  // A default Time holds -1 and formats to nothing, and the "Sun Nov" left from the previous call
  // must be cleared as well.
  Time().Format(s, "%Y", true);
  EXPECT_EQ(s, "");
  // The result is 304 characters long. strftime returns 0 when its buffer is too small, so a short
  // fixed buffer would lose this text.
  std::string longFormat(300, 'x');
  t.Format(s, longFormat + "%Y", false);
  EXPECT_EQ(s, longFormat + "1994");
}

TEST(Clock, SpansAndComparisons) {
  // 86400 + 2 * 3600 + 3 * 60 + 4 = 93784.
  EXPECT_EQ(TimeSpan::FromParts(1, 2, 3, 4).seconds, 93784);
  Time t = Time::FromSeconds(100000);
  // SubtractSpan changes t itself, so the checks below see 13600.
  t.SubtractSpan(TimeSpan::FromParts(1, 0, 0, 0));
  EXPECT_EQ(t.seconds, 100000 - 86400);
  EXPECT_TRUE(Time::Equals(t, Time::Copy(t)));
  // The unset value is -1 and not 0, because 0 is a real time, the start of 1970.
  EXPECT_EQ(Time().seconds, -1);
  EXPECT_LT(Time::FromSeconds(1), Time::FromSeconds(2));
}

TEST(HttpDate, ParsesTheThreeForms) {
  // The rows cover both sides of the two-digit year split: 69 is read as 2069 and 70 as 1970. The
  // 2039 row lies beyond the range of a signed 32-bit count. The weekday is not checked against
  // the date: 16 November 1994 was a Wednesday, yet its row says Sun and is accepted.
  struct Case {
    const char* text;
    int64_t want;
  } cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
      {"Sun Nov  6 08:49:37 1994", 784111777},
      {"Sun Nov 6 08:49:37 1994", 784111777},
      {"Sun Nov 16 08:49:37 1994", 784111777 + 10 * 86400},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      {"Tue, 29 Feb 2000 00:00:00 GMT", 951782400},
      {"Sat, 31 Dec 2039 23:59:59 GMT", 2208988799},
      {"Wed, 01 Mar 2023 00:00:00 GMT", 1677628800},
      {"Sun, 06 Nov 1994 08:49:37", 784111777},  // the zone word is not read
      {"Wednesday, 01-Jan-69 00:00:00 GMT", 3124224000},  // 2069
      {"Thursday, 01-Jan-70 00:00:00 GMT", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseHttpDate(c.text), c.want) << c.text;
}

TEST(HttpDate, RejectsInvalidDates) {
  // Fields are range-checked here, not normalised as in Time::FromDate: 31 April is refused
  // instead of becoming 1 May. The year 1900 has no 29 February because it divides by 100 but not
  // by 400, while 2000 passes in the test above.
  const char* bad[] = {
      "",
      "Sun",
      "Sun, 06 Nov 1994",                // too short
      "Sun, 06 Nov 1994 08:49:3",        // 17 characters after the day
      "Mon, 29 Feb 1900 00:00:00 GMT",   // not a leap year
      "Sun, 06 Nov 1994 24:00:00 GMT",
      "Sun, 06 Nov 1994 08:60:00 GMT",
      "Sun, 06 Nov 1994 08:49:60 GMT",
      "Sun, 31 Apr 1994 08:49:37 GMT",
      "Sun, 00 Nov 1994 08:49:37 GMT",
      "Sun, 06 Xov 1994 08:49:37 GMT",
      "Sun, 06/Nov/1994 08:49:37 GMT",
      "Sun, 06 Nov 19a4 08:49:37 GMT",
      "Sun, 06 Nov 1994 08-49:37 GMT",
      "Sun Nov  6 08:49:37 94",
      "Sun Nov  x 08:49:37 1994",
      "Sunday,06-Nov-94 08:49:3",
      "NoSeparatorAtAll",
  };
  for (const char* t : bad) EXPECT_EQ(ParseHttpDate(t), -1) << t;
  // Embedded NUL bytes are not digits.
  EXPECT_EQ(ParseHttpDate(std::string("Sun, 06 Nov 1994 08:4\0:37 GMT", 29)), -1);
}

TEST(DateText, LeadingAndTrailingNumbers) {
  // Letters before the digits are skipped, so the first run of digits counts here and the last run
  // in TrailingNumber. With no digits the result is -1, which keeps a missing number apart from a
  // real 0.
  EXPECT_EQ(LeadingNumber("ab12cd34"), 12);
  EXPECT_EQ(TrailingNumber("ab12cd34"), 34);
  EXPECT_EQ(LeadingNumber("abc"), -1);
  EXPECT_EQ(TrailingNumber("abc"), -1);
  EXPECT_EQ(LeadingNumber(""), -1);
  EXPECT_EQ(LeadingNumber("007x"), 7);
  // Twenty digits do not fit in 32 bits, so the value stops at the largest int32_t instead of
  // wrapping.
  EXPECT_EQ(TrailingNumber("x99999999999999999999"), 2147483647);
}

TEST(DateText, SplitsDateAndTimeFields) {
  // Both vectors start with a stale 9 to show that the call clears them before adding fields.
  std::vector<int32_t> d = {9}, t = {9};
  SplitDateTimeFields("2023-05-06 12:34:56", d, t, "-", ":");
  EXPECT_EQ(d, (std::vector<int32_t>{2023, 5, 6}));
  EXPECT_EQ(t, (std::vector<int32_t>{12, 34, 56}));
  SplitDateTimeFields("2024-03-05", d, t, "-", ":");
  EXPECT_EQ(d, (std::vector<int32_t>{2024, 3, 5}));
  EXPECT_TRUE(t.empty());  // a date alone does not become an hour
  // A separator without digits around it gives no fields, rather than zeros or -1 entries.
  SplitDateTimeFields("x-y", d, t, "-", ":");
  EXPECT_TRUE(d.empty());
}

TEST(DateText, ParsesLocalDateTimes) {
  // The zone must be set before the table is built, because the expected values are themselves
  // local conversions. A missing date means 1 January 1970 and a missing time means midnight, so
  // the empty text gives -28800 and not -1.
  ZoneGuard zone("CST-8");
  struct Case {
    const char* text;
    Time want;
  } cases[] = {
      {"2024-02-29 23:59:59", Time::FromDateTime(2024, 2, 29, 23, 59, 59, -1)},
      {"2024-3-5 7:08", Time::FromDateTime(2024, 3, 5, 7, 8, 0, -1)},
      {"2024-03-05", Time::FromDate(2024, 3, 5, -1)},
      {"12:30", Time::FromDateTime(1970, 1, 1, 12, 30, 0, -1)},
      {"", Time::FromDate(1970, 1, 1, -1)},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDateTime(c.text).seconds, c.want.seconds) << c.text;
  // The table compares against Time itself; this row checks the result against an independent
  // number.
  EXPECT_EQ(ParseDateTime("2024-02-29 23:59:59").seconds, 1709251199 - 8 * 3600);
}

TEST(DateText, WritesLocalDateTimesThatReadBack) {
  ZoneGuard zone("CST-8");
  const int64_t seconds = 1709251199 - 8 * 3600;  // 2024-02-29 23:59:59 at UTC+8
  EXPECT_EQ(FormatDateTime(double(seconds)), "2024-02-29 23:59:59");
  EXPECT_EQ(ParseDateTime(FormatDateTime(double(seconds))).seconds, seconds);
  // The fraction is dropped. Rounding 0.9 up would move the text to 2024-03-01 00:00:00.
  EXPECT_EQ(FormatDateTime(seconds + 0.9), "2024-02-29 23:59:59");  // whole seconds
  // NaN, the infinities and a time some 63 million years ahead have no four-digit year, so they
  // give empty text.
  for (double none : {std::nan(""), HUGE_VAL, -HUGE_VAL, 2e15}) EXPECT_EQ(FormatDateTime(none), "") << none;
}

TEST(HttpDate, WritesTheFixedFormAndReadsItBack) {
  EXPECT_EQ(FormatHttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(FormatHttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
  EXPECT_EQ(FormatHttpDate(951782400), "Tue, 29 Feb 2000 00:00:00 GMT");
  // The last value is 2099-12-31 23:59:59, which needs more than 32 bits. No zone guard is needed
  // because both directions work in UTC.
  for (int64_t t : {int64_t{0}, int64_t{784111777}, int64_t{1700000000}, int64_t{4102444799}})
    EXPECT_EQ(ParseHttpDate(FormatHttpDate(t)), t) << t;
  // Times that have no four-digit calendar year give no text.
  EXPECT_EQ(FormatHttpDate(INT64_MAX), "");
  // This is one second before the start of year 0, so the year would be negative.
  EXPECT_EQ(FormatHttpDate(-62167219201), "");
}

// A German locale built into a scratch folder: strftime then writes "So" and "Okt", the writer
// must not.
TEST(HttpDate, WritesEnglishNamesWhateverTheLocale) {
  corvane_test::ScratchFolder folder;
  const std::string command = "localedef -i de_DE -f UTF-8 '" + folder.File("de_DE.UTF-8") + "' >/dev/null 2>&1";
  // An empty folder path ends the test before the command runs, since || stops at the first true
  // operand. A missing tool or locale source skips the test instead of failing it.
  if (folder.Path().empty() || std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot build de_DE";
  const char* oldPath = getenv("LOCPATH");
  // The value is copied because the setenv below may invalidate the pointer that getenv returned.
  const std::string saved = oldPath ? oldPath : "";
  setenv("LOCPATH", folder.Path().c_str(), 1);
  ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  time_t t = 784111777;
  struct tm utc{};
  gmtime_r(&t, &utc);
  char localName[32];
  strftime(localName, sizeof localName, "%a", &utc);
  const std::string german = localName;
  // Both texts are made while the German locale is active and compared after it has been reset.
  // October is added because its short German name differs from the English one, whereas "Nov" is
  // the same in both.
  const std::string written = FormatHttpDate(784111777);
  const std::string october = FormatHttpDate(1697000000);
  setlocale(LC_ALL, "C.UTF-8");
  if (oldPath) setenv("LOCPATH", saved.c_str(), 1); else unsetenv("LOCPATH");
  EXPECT_EQ(german, "So");  // the locale really was in effect
  EXPECT_EQ(written, "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(october, "Wed, 11 Oct 2023 04:53:20 GMT");
}
