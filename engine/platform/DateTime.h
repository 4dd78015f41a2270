#pragma once
// Local wall-clock instants and spans of time, counted in 100-nanosecond ticks.
//
// A DateTime is a plain tick count since 0001-01-01 00:00:00 on the proleptic Gregorian
// calendar, with no time zone attached (the game stores local wall-clock times). Tick 0 is the
// minimum value and doubles as "unset". The epoch and unit travel to the game server inside the
// ticket log, so they must never change.
//
// Arithmetic follows the conventions players' stored data was written with: adding a fractional
// number of days, hours, minutes, seconds or milliseconds rounds the amount to whole
// milliseconds (half away from zero); month and year steps keep the time of day and clamp the
// day to the target month's length (Jan 31 + 1 month = Feb 28 or 29). Results that would leave
// 0001-01-01 .. 9999-12-31 23:59:59.9999999 are clamped to that range (and logged) instead of
// wrapping, so a corrupt stored value can never make the calendar code misbehave.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// A signed span of time in 100-nanosecond ticks.
struct TimeSpan {
  int64_t ticks = 0;

  static constexpr int64_t TicksPerMillisecond = 10'000;
  static constexpr int64_t TicksPerSecond = 10'000'000;
  static constexpr int64_t TicksPerMinute = 600'000'000;
  static constexpr int64_t TicksPerHour = 36'000'000'000;
  static constexpr int64_t TicksPerDay = 864'000'000'000;

  constexpr TimeSpan() = default;
  constexpr explicit TimeSpan(int64_t t) : ticks(t) {}
  // Whole parts, like the usual days/hours/minutes/seconds constructor.
  static constexpr TimeSpan FromParts(int64_t days, int64_t hours, int64_t minutes, int64_t seconds,
                                      int64_t milliseconds = 0) {
    return TimeSpan(days * TicksPerDay + hours * TicksPerHour + minutes * TicksPerMinute +
                    seconds * TicksPerSecond + milliseconds * TicksPerMillisecond);
  }
  static constexpr TimeSpan FromTicks(int64_t t) { return TimeSpan(t); }
  // Fractional amounts round to whole milliseconds, half away from zero.
  static TimeSpan FromDays(double d);
  static TimeSpan FromHours(double h);
  static TimeSpan FromMinutes(double m);
  static TimeSpan FromSeconds(double s);
  static TimeSpan FromMilliseconds(double ms);

  double TotalDays() const { return double(ticks) / double(TicksPerDay); }
  double TotalHours() const { return double(ticks) / double(TicksPerHour); }
  double TotalMinutes() const { return double(ticks) / double(TicksPerMinute); }
  double TotalSeconds() const { return double(ticks) / double(TicksPerSecond); }
  double TotalMilliseconds() const { return double(ticks) / double(TicksPerMillisecond); }

  // Components, truncated toward zero and carrying the span's sign: for 1 day 2:03:04.005,
  // Days() = 1, Hours() = 2, Minutes() = 3, Seconds() = 4, Milliseconds() = 5.
  int Days() const { return int(ticks / TicksPerDay); }
  int Hours() const { return int((ticks / TicksPerHour) % 24); }
  int Minutes() const { return int((ticks / TicksPerMinute) % 60); }
  int Seconds() const { return int((ticks / TicksPerSecond) % 60); }
  int Milliseconds() const { return int((ticks / TicksPerMillisecond) % 1000); }

  // "[-][d.]hh:mm:ss[.fffffff]", as the usual constant format writes it.
  std::string ToString() const;

  constexpr TimeSpan operator-() const { return TimeSpan(-ticks); }
  constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan(ticks + o.ticks); }
  constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan(ticks - o.ticks); }
  constexpr TimeSpan& operator+=(TimeSpan o) { ticks += o.ticks; return *this; }
  constexpr TimeSpan& operator-=(TimeSpan o) { ticks -= o.ticks; return *this; }
  auto operator<=>(const TimeSpan&) const = default;
};

struct DateTime {
  int64_t ticks = 0;

  static constexpr int64_t TicksPerMillisecond = TimeSpan::TicksPerMillisecond;
  static constexpr int64_t TicksPerSecond = TimeSpan::TicksPerSecond;
  static constexpr int64_t TicksPerMinute = TimeSpan::TicksPerMinute;
  static constexpr int64_t TicksPerHour = TimeSpan::TicksPerHour;
  static constexpr int64_t TicksPerDay = TimeSpan::TicksPerDay;
  // 9999-12-31 23:59:59.9999999, the largest representable instant.
  static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;
  // 1970-01-01 00:00:00, the Unix epoch, as a tick count.
  static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

  constexpr DateTime() = default;
  constexpr explicit DateTime(int64_t t) : ticks(t) {}

  static constexpr DateTime MinValue() { return DateTime(0); }
  static constexpr DateTime MaxValue() { return DateTime(MaxTicks); }
  static constexpr DateTime FromTicks(int64_t t) { return DateTime(t); }

  // Calendar parts to an instant. Out-of-range parts (month 13, Feb 30, hour 24, year 0, ...)
  // give the unset value and a warning in the log; use IsValidDate to check first.
  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0, int millisecond = 0);
  // YYYYMMDD to midnight of that day; an impossible key gives the unset value.
  static DateTime FromDateKey(int yyyymmdd);
  // Seconds since 1970-01-01 00:00:00 read as a wall-clock time in the same zone (no zone
  // conversion happens here; Clock does that).
  static DateTime FromUnixSeconds(int64_t seconds);

  static bool IsLeapYear(int year);
  static int DaysInMonth(int year, int month);  // 0 for a month outside 1..12
  static bool IsValidDate(int year, int month, int day);

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const { return int((ticks / TicksPerHour) % 24); }
  int Minute() const { return int((ticks / TicksPerMinute) % 60); }
  int Second() const { return int((ticks / TicksPerSecond) % 60); }
  int Millisecond() const { return int((ticks / TicksPerMillisecond) % 1000); }
  int DayOfWeek() const;  // 0 = Sunday ... 6 = Saturday
  int DayOfYear() const;  // 1..366
  DateTime Date() const { return DateTime(ticks - ticks % TicksPerDay); }  // midnight, same day
  TimeSpan TimeOfDay() const { return TimeSpan(ticks % TicksPerDay); }

  DateTime AddDays(double days) const;
  DateTime AddHours(double hours) const;
  DateTime AddMinutes(double minutes) const;
  DateTime AddSeconds(double seconds) const;
  DateTime AddMilliseconds(double milliseconds) const;
  DateTime AddMonths(int months) const;
  DateTime AddYears(int years) const;
  DateTime AddTicks(int64_t delta) const;
  DateTime Add(TimeSpan span) const { return AddTicks(span.ticks); }

  int DateKey() const;   // YYYYMMDD: year * 10000 + month * 100 + day
  int Key8Hour() const;  // YYMMDDHH: (year % 100) * 1000000 + month * 10000 + day * 100 + hour
  int Key6() const;      // YYMMDD: DateKey() - 20000000 (2026-12-20 -> 261220)
  int TimeKey() const;   // HHMMSS: hour * 10000 + minute * 100 + second
  int64_t ToUnixSeconds() const;  // inverse of FromUnixSeconds (floor for sub-second parts)

  // "yyyy/MM/dd HH:mm:ss".
  std::string ToString() const;
  // A small custom format: yyyy, yy, MM, M, dd, d, HH, H, mm, m, ss, s, fff, ff, f (fractions
  // of a second); text inside single quotes and every other character are copied as they
  // stand. Example: Format("yyyy-MM-dd HH:mm:ss'Z'").
  std::string Format(std::string_view pattern) const;

  bool IsUnset() const { return ticks == 0; }

  auto operator<=>(const DateTime&) const = default;
  DateTime operator+(TimeSpan s) const { return AddTicks(s.ticks); }
  DateTime operator-(TimeSpan s) const { return AddTicks(-s.ticks); }
  DateTime& operator+=(TimeSpan s) { return *this = AddTicks(s.ticks); }
  DateTime& operator-=(TimeSpan s) { return *this = AddTicks(-s.ticks); }
  TimeSpan operator-(DateTime o) const { return TimeSpan(ticks - o.ticks); }
};

}  // namespace engine
