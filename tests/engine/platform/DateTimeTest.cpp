/*
 * Pins down calendar arithmetic on a date held as one 64-bit count of 100 ns ticks since
 * 0001-01-01. Known tick values and a slow day count anchor the conversion between parts and
 * ticks; the later tests build on it to check steps, keys, spans and text. Two outcomes recur for
 * bad input: parts that form no real date give an unset value, while arithmetic that leaves years
 * 1 to 9999 stops at the nearest end.
 */
#include "engine/platform/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

// One calendar moment with its expected tick count. A millisecond is 10,000 ticks, so the two 2026
// rows, 123 ms apart, differ by 1,230,000.
struct KnownInstant {
  int y, mo, d, h, mi, s, ms;
  int64_t ticks;
};

TEST(DateTime, KnownTickValuesAndParts) {
  const KnownInstant cases[] = {
      {1, 1, 1, 0, 0, 0, 0, 0},
      {1900, 3, 1, 0, 0, 0, 0, 599317056000000000},
      {1970, 1, 1, 0, 0, 0, 0, 621355968000000000},
      {2000, 1, 1, 0, 0, 0, 0, 630822816000000000},
      {2024, 2, 29, 23, 59, 59, 0, 638448479990000000},
      {2026, 12, 20, 7, 5, 9, 0, 639333471090000000},
      {2026, 12, 20, 7, 5, 9, 123, 639333471091230000},
      {9999, 12, 31, 0, 0, 0, 0, 3155378112000000000},
  };
  // Each row is checked both ways: parts to ticks, then ticks back to every part.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ticks);
    const DateTime dt = DateTime::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
    EXPECT_EQ(dt.ticks, c.ticks);
    EXPECT_EQ(dt.Year(), c.y);
    EXPECT_EQ(dt.Month(), c.mo);
    EXPECT_EQ(dt.Day(), c.d);
    EXPECT_EQ(dt.Hour(), c.h);
    EXPECT_EQ(dt.Minute(), c.mi);
    EXPECT_EQ(dt.Second(), c.s);
    EXPECT_EQ(dt.Millisecond(), c.ms);
  }
  EXPECT_EQ(DateTime::MaxValue().ToString(), "9999/12/31 23:59:59");
  EXPECT_EQ(DateTime::FromUnixSeconds(0).ticks, DateTime::UnixEpochTicks);
  // This moment is 2^31 seconds after the epoch, the first that a signed 32-bit count cannot hold.
  EXPECT_EQ(DateTime::FromParts(2038, 1, 19, 3, 14, 8).ToUnixSeconds(), 2147483648LL);
  EXPECT_EQ(DateTime::FromUnixSeconds(4102444800LL), DateTime::FromParts(2100, 1, 1));
}

// An independent, slow reference: count whole years and months from year 1.
int64_t ReferenceDayNumber(int y, int m, int d) {
  int64_t days = 0;
  for (int yy = 1; yy < y; ++yy) days += DateTime::IsLeapYear(yy) ? 366 : 365;
  for (int mm = 1; mm < m; ++mm) days += DateTime::DaysInMonth(y, mm);
  return days + d - 1;
}

TEST(DateTime, CalendarMatchesReferenceAcrossTheWholeRange) {
  // Walk every year with a few probe days; the day of week must advance by the day count.
  for (int y = 1; y <= 9999; y += 7) {
    // These months surround the leap day and the turn of the year, where a wrong day count shows
    // first.
    for (int m : {1, 2, 3, 12}) {
      // The last day of the month is the one that spills into the next month if a length is off by
      // one.
      const int d = DateTime::DaysInMonth(y, m);
      const DateTime dt = DateTime::FromParts(y, m, d, 13, 0, 0);
      const int64_t dayNo = ReferenceDayNumber(y, m, d);
      ASSERT_EQ(dt.ticks, dayNo * DateTime::TicksPerDay + 13 * DateTime::TicksPerHour)
          << y << "-" << m << "-" << d;
      ASSERT_EQ(dt.Year(), y);
      ASSERT_EQ(dt.Month(), m);
      ASSERT_EQ(dt.Day(), d);
      // Sunday is 0. Day number 0 gives (0 + 1) % 7 = 1, a Monday.
      ASSERT_EQ(dt.DayOfWeek(), (dayNo + 1) % 7);  // 0001-01-01 was a Monday
      // The day of year starts at 1, hence the + 1 after subtracting January 1st's number.
      ASSERT_EQ(dt.DayOfYear(), dayNo - ReferenceDayNumber(y, 1, 1) + 1);
      // Date() must drop the 13 hours that were put in above.
      ASSERT_EQ(dt.Date().ticks, dayNo * DateTime::TicksPerDay);
    }
  }
}

TEST(DateTime, LeapYearsAndMonthLengths) {
  // The century years matter most: 1900 and 2100 divide by 100 but not by 400 and are common
  // years, while 2000 and 2400 are leap years.
  struct Case {
    int year;
    bool leap;
  } cases[] = {{1900, false}, {2000, true}, {2023, false}, {2024, true}, {2100, false}, {2400, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(DateTime::IsLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(DateTime::DaysInMonth(c.year, 2), c.leap ? 29 : 28) << c.year;
  }
  EXPECT_EQ(DateTime::DaysInMonth(2025, 4), 30);
  // Month 13 has no length and gives 0.
  EXPECT_EQ(DateTime::DaysInMonth(2025, 13), 0);
  EXPECT_TRUE(DateTime::IsValidDate(2000, 2, 29));
  EXPECT_FALSE(DateTime::IsValidDate(1900, 2, 29));
  // Years 0 and 10000 lie just outside the supported range at either end.
  EXPECT_FALSE(DateTime::IsValidDate(0, 1, 1));
  EXPECT_FALSE(DateTime::IsValidDate(10000, 1, 1));
}

TEST(DateTime, InvalidPartsGiveUnset) {
  EXPECT_TRUE(DateTime::FromParts(2025, 2, 29).IsUnset());
  EXPECT_TRUE(DateTime::FromParts(2025, 13, 1).IsUnset());
  // Hour 24 is refused, not carried over into the next day; minute 60 and millisecond 1000 are
  // treated alike.
  EXPECT_TRUE(DateTime::FromParts(2025, 1, 1, 24).IsUnset());
  EXPECT_TRUE(DateTime::FromParts(2025, 1, 1, 0, 60).IsUnset());
  EXPECT_TRUE(DateTime::FromParts(2025, 1, 1, 0, 0, 0, 1000).IsUnset());
  EXPECT_FALSE(DateTime::FromParts(2025, 1, 1).IsUnset());
  // A default-constructed value counts as unset, so callers can test a failed FromParts and a
  // never-assigned date in the same way.
  EXPECT_TRUE(DateTime().IsUnset());
}

TEST(DateTime, MonthAndYearStepsClampTheDay) {
  // A month step keeps the time of day and cuts the day to the target month's length: January 31st
  // 10:30 plus one month is February 28th 10:30 in 2025. Negative steps cross years as well, so
  // January 2026 minus 13 months is December 2024.
  struct Case {
    DateTime from;
    int months;
    DateTime expected;
  } cases[] = {
      {DateTime::FromParts(2025, 1, 31, 10, 30), 1, DateTime::FromParts(2025, 2, 28, 10, 30)},
      {DateTime::FromParts(2024, 1, 31, 10, 30), 1, DateTime::FromParts(2024, 2, 29, 10, 30)},
      {DateTime::FromParts(2024, 3, 31), -1, DateTime::FromParts(2024, 2, 29)},
      {DateTime::FromParts(2025, 5, 31), 1, DateTime::FromParts(2025, 6, 30)},
      {DateTime::FromParts(2026, 12, 15, 23, 59, 59, 999), 1,
       DateTime::FromParts(2027, 1, 15, 23, 59, 59, 999)},
      {DateTime::FromParts(2026, 1, 15), -13, DateTime::FromParts(2024, 12, 15)},
      {DateTime::FromParts(2026, 11, 30), 3, DateTime::FromParts(2027, 2, 28)},
      {DateTime::FromParts(2026, 6, 10), 0, DateTime::FromParts(2026, 6, 10)},
      {DateTime::FromParts(2026, 6, 10), 120, DateTime::FromParts(2036, 6, 10)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.from.AddMonths(c.months), c.expected)
        << c.from.ToString() << " + " << c.months << " months";
  }
  // A leap day moves to February 28th when the target year has none, and stays on the 29th when it
  // has one.
  EXPECT_EQ(DateTime::FromParts(2024, 2, 29).AddYears(1), DateTime::FromParts(2025, 2, 28));
  EXPECT_EQ(DateTime::FromParts(2024, 2, 29).AddYears(4), DateTime::FromParts(2028, 2, 29));
  EXPECT_EQ(DateTime::FromParts(2024, 2, 29).AddYears(-1), DateTime::FromParts(2023, 2, 28));
}

TEST(DateTime, FractionalStepsRoundToWholeMilliseconds) {
  const DateTime base = DateTime::FromParts(2026, 12, 20, 6, 0, 0);
  // Fractional amounts are rounded to the nearest millisecond, with halves going away from zero:
  // 0.0005 s is 0.5 ms and gives 1 ms, -0.0005 s gives -1 ms, and 0.0004 s gives nothing. AddTicks
  // is exact and skips this rounding, so one tick survives.
  struct Case {
    DateTime got;
    int64_t deltaTicks;
  } cases[] = {
      {base.AddDays(0.5), 12 * DateTime::TicksPerHour},
      {base.AddHours(1.0 / 3), 20 * DateTime::TicksPerMinute},
      {base.AddDays(30.0 / 1440), 30 * DateTime::TicksPerMinute},
      {base.AddDays(1.0 / 3), 8 * DateTime::TicksPerHour},
      {base.AddMinutes(0.0001), 6 * DateTime::TicksPerMillisecond},
      {base.AddSeconds(0.0004), 0},
      {base.AddSeconds(0.0005), DateTime::TicksPerMillisecond},
      {base.AddSeconds(-0.0005), -DateTime::TicksPerMillisecond},
      {base.AddSeconds(-0.0004), 0},
      {base.AddMilliseconds(1.5), 2 * DateTime::TicksPerMillisecond},
      {base.AddMilliseconds(-1.5), -2 * DateTime::TicksPerMillisecond},
      {base.AddHours(-72), -3 * DateTime::TicksPerDay},
      {base.AddDays(99999), 99999 * DateTime::TicksPerDay},
      {base.AddTicks(1), 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The rows carry no label, so the index tells which one failed.
    EXPECT_EQ(cases[i].got.ticks - base.ticks, cases[i].deltaTicks) << "case " << i;
  }
  EXPECT_EQ(TimeSpan::FromMinutes(0.5).ticks, 30 * DateTime::TicksPerSecond);
  // 0.0015 s is 1.5 ms and becomes 2 ms, the same rounding that the date steps use.
  EXPECT_EQ(TimeSpan::FromSeconds(0.0015).ticks, 2 * DateTime::TicksPerMillisecond);
  EXPECT_EQ(TimeSpan::FromDays(1.0 / 3).ticks, 8 * DateTime::TicksPerHour);
}

TEST(DateTime, ResultsOutsideTheCalendarClamp) {
  EXPECT_EQ(DateTime::MaxValue().AddDays(1), DateTime::MaxValue());
  // The plain sum would overflow a signed 64-bit integer, so the limit has to be tested before or
  // without adding.
  EXPECT_EQ(DateTime::MaxValue().AddTicks(std::numeric_limits<int64_t>::max()), DateTime::MaxValue());
  // 1e300 days is far beyond int64_t, and converting such a double to an integer is undefined in
  // C++, so the clamp must come before the conversion.
  EXPECT_EQ(DateTime::FromParts(2026, 1, 1).AddDays(1e300), DateTime::MaxValue());
  EXPECT_EQ(DateTime::FromParts(2026, 1, 1).AddDays(-1e300), DateTime::MinValue());
  EXPECT_EQ(DateTime::FromParts(2026, 1, 1).AddDays(std::numeric_limits<double>::infinity()),
            DateTime::MaxValue());
  // NaN has no direction to clamp in, so the date stays as it was.
  EXPECT_EQ(DateTime::FromParts(2026, 1, 1).AddDays(std::nan("")), DateTime::FromParts(2026, 1, 1));
  // Only 365 days lie between 0001-01-01 and this date, so going back 400 stops at the minimum.
  EXPECT_EQ(DateTime::FromParts(2, 1, 1).AddDays(-400), DateTime::MinValue());
  // June 9999 plus seven months would be January 10000; the result is the very last instant, not a
  // clamped month with the old day.
  EXPECT_EQ(DateTime::FromParts(9999, 6, 1).AddMonths(7), DateTime::MaxValue());
  EXPECT_EQ(DateTime::FromParts(1, 6, 1).AddMonths(-6), DateTime::MinValue());
  EXPECT_EQ(DateTime::FromParts(2026, 6, 1).AddYears(std::numeric_limits<int>::max()),
            DateTime::MaxValue());
  // The most negative int has no positive counterpart, so the step cannot simply be negated.
  EXPECT_EQ(DateTime::FromParts(2026, 6, 1).AddMonths(std::numeric_limits<int>::min()),
            DateTime::MinValue());
}

TEST(DateTime, DayOfWeekAndDayOfYear) {
  // The weekday runs from 0 for Sunday to 6 for Saturday, and the day of year from 1. March 1st
  // 2100 is day 31 + 28 + 1 = 60, which would be 61 if 2100 were taken for a leap year.
  struct Case {
    DateTime dt;
    int dow, doy;
  } cases[] = {
      {DateTime::FromParts(1, 1, 1), 1, 1},
      {DateTime::FromParts(1900, 2, 28), 3, 59},
      {DateTime::FromParts(2000, 1, 1), 6, 1},
      {DateTime::FromParts(2000, 12, 31, 23, 59, 59), 0, 366},
      {DateTime::FromParts(2024, 12, 31), 2, 366},
      {DateTime::FromParts(2025, 12, 31), 3, 365},
      {DateTime::FromParts(2026, 12, 20, 18), 0, 354},
      {DateTime::FromParts(2100, 3, 1), 1, 60},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.dt.DayOfWeek(), c.dow) << c.dt.ToString();
    EXPECT_EQ(c.dt.DayOfYear(), c.doy) << c.dt.ToString();
  }
}

TEST(DateTime, DateKeys) {
  // The keys are decimal digits packed into an integer. For 2027-01-05 14:37:08 the date key is
  // 20270105, Key6 drops the century to give 270105, Key8Hour appends the hour 14, and TimeKey
  // joins hour, minute and second.
  const DateTime a = DateTime::FromParts(2027, 1, 5, 14, 37, 8);
  EXPECT_EQ(a.DateKey(), 20270105);
  EXPECT_EQ(a.Key8Hour(), 27010514);
  EXPECT_EQ(a.Key6(), 270105);
  EXPECT_EQ(a.TimeKey(), 143708);
  const DateTime b = DateTime::FromParts(2026, 12, 20, 0, 0, 5);
  EXPECT_EQ(b.Key6(), 261220);
  EXPECT_EQ(b.Key8Hour(), 26122000);
  // Being integers, keys lose leading zeros: 00:00:05 is 5, not 000005.
  EXPECT_EQ(b.TimeKey(), 5);
  // Keys order like the instants they come from, across a year change.
  EXPECT_LT(DateTime::FromParts(2026, 12, 31, 23).Key8Hour(), DateTime::FromParts(2027, 1, 1).Key8Hour());

  EXPECT_EQ(DateTime::FromDateKey(20240229), DateTime::FromParts(2024, 2, 29));
  // The time of day is not in the key, so the round trip gives midnight.
  EXPECT_EQ(DateTime::FromDateKey(a.DateKey()), a.Date());
  // Each key splits into year, month and day and must form a real date: 20241301 has month 13,
  // 20240100 has day 0, and 1231 has year 0.
  for (int bad : {0, -20240101, 20250229, 20241301, 20240100, 99991232, 1231}) {
    EXPECT_TRUE(DateTime::FromDateKey(bad).IsUnset()) << bad;
  }
}

TEST(DateTime, DifferencesAndSpans) {
  const DateTime a = DateTime::FromParts(2026, 12, 20, 6, 0, 0);
  const DateTime b = DateTime::FromParts(2026, 12, 21);
  // From 06:00 to the next midnight is 18 hours, or 0.75 days; the totals below express that same
  // span in other units.
  EXPECT_DOUBLE_EQ((b - a).TotalDays(), 0.75);
  EXPECT_DOUBLE_EQ((a - b).TotalHours(), -18.0);
  EXPECT_DOUBLE_EQ((b - a).TotalMinutes(), 1080.0);
  EXPECT_DOUBLE_EQ((b - a).TotalSeconds(), 64800.0);
  EXPECT_DOUBLE_EQ((b - a).TotalMilliseconds(), 64800000.0);
  EXPECT_EQ(a + (b - a), b);
  // Subtracting a date gives a span, while subtracting a span gives a date.
  EXPECT_EQ(b - (b - a), a);
  DateTime c = a;
  c += TimeSpan::FromParts(0, 1, 0, 0);
  EXPECT_EQ(c.Hour(), 7);

  const TimeSpan s = TimeSpan::FromParts(1, 2, 3, 4, 5);
  EXPECT_EQ(s.Days(), 1);
  EXPECT_EQ(s.Hours(), 2);
  EXPECT_EQ(s.Minutes(), 3);
  EXPECT_EQ(s.Seconds(), 4);
  EXPECT_EQ(s.Milliseconds(), 5);
  // Every part of a negative span carries the sign, because division truncates toward zero.
  // Flooring would give -2 days here.
  EXPECT_EQ((-s).Days(), -1);
  EXPECT_EQ((-s).Hours(), -2);
  EXPECT_EQ((-s).Seconds(), -4);
  // The fraction is printed in ticks with seven digits, so 5 ms reads 0050000. Zero days and a
  // zero fraction are left out, as in 00:05:00 below.
  EXPECT_EQ(s.ToString(), "1.02:03:04.0050000");
  EXPECT_EQ((-s).ToString(), "-1.02:03:04.0050000");
  EXPECT_EQ(TimeSpan::FromParts(0, 0, 5, 0).ToString(), "00:05:00");
  // The smallest int64_t cannot be negated within its own type, so its magnitude needs separate
  // handling.
  EXPECT_EQ(TimeSpan(std::numeric_limits<int64_t>::min()).ToString(),
            "-10675199.02:48:05.4775808");
}

TEST(DateTime, Formatting) {
  const DateTime dt = DateTime::FromParts(2026, 3, 4, 5, 6, 7, 89);
  EXPECT_EQ(dt.ToString(), "2026/03/04 05:06:07");
  // Text in single quotes is copied literally, without the quotes.
  EXPECT_EQ(dt.Format("yyyy-MM-dd HH:mm:ss'Z'"), "2026-03-04 05:06:07Z");
  // Single letters print without padding, while fff pads to three digits, so 89 ms reads 089.
  EXPECT_EQ(dt.Format("yy/M/d H:m:s.fff"), "26/3/4 5:6:7.089");
  EXPECT_EQ(dt.Format("'yyyy' yyyy"), "yyyy 2026");
  EXPECT_EQ(DateTime::FromParts(7, 1, 1).Format("yyyy"), "0007");
}

}  // namespace
}  // namespace engine
