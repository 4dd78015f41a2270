/*
 * Turns tick counts into calendar fields and back, and does date arithmetic on them. Reading a
 * year, month or day goes from ticks to a day number by floor division and then through
 * CivilFromDays; building a date goes the opposite way through DaysFromCivil. Fractional steps
 * pass through RoundedTicks to AddTicks, which clamps to the calendar's range, while month steps
 * work on a month index and clamp for themselves. Nothing is cached, so asking for year, month and
 * day separately repeats the conversion.
 */
#include "engine/platform/DateTime.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/base/Log.h"

namespace engine {
namespace {

// Days since 0001-01-01 for a proleptic Gregorian date (Howard Hinnant's days_from_civil,
// shifted to our epoch). Plain 64-bit integer arithmetic: no time_t or tm limits.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March here, which puts the leap day at the end of the year; January and
  // February belong to the year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Days before the month, with March as 0: April gives (153 + 2) / 5 = 31 and May (306 + 2) / 5 =
  // 61.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years. For 1970-01-01 the era is 4 and doe is 135080, so
  // 584388 + 135080 - 719468 leaves 0, and 719162 is the day count from 0001-01-01 to 1970-01-01.
  return era * 146097 + doe - 719468 + 719162;
}

struct Civil {
  int year, month, day;
};

Civil CivilFromDays(int64_t daysSince0001) {
  int64_t z = daysSince0001 - 719162 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. The last term matters on the era's final day:
  // (146096 - 100 + 4 - 1) / 365 is 399, where 146000 / 365 would give a year 400 that does not
  // exist.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // Months 1 and 2 were counted with the previous March-based year, so the calendar year is one
  // higher.
  return {int(yoe + era * 400 + (m <= 2)), int(m), int(d)};
}

// Rounds toward negative infinity, where plain division rounds toward zero: -1 / 10 is 0, but
// FloorDiv(-1, 10) is -1. That keeps values below zero in the right day, second or year.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int64_t DayNumber(int64_t ticks) { return FloorDiv(ticks, DateTime::TicksPerDay); }

// The tick delta of a fractional amount, rounded to whole milliseconds half away from zero.
// Amounts beyond the calendar's range saturate so that AddTicks clamps them.
int64_t RoundedTicks(double value, int64_t millisPerUnit) {
  if (std::isnan(value)) {
    KLOG_WARN("platform", "date arithmetic with NaN ignored");
    return 0;
  }
  // The cast below truncates, so the half added here does the rounding: 0.5 ms becomes 1.0 and
  // gives 1, 0.4 ms becomes 0.9 and gives 0, and -0.5 ms gives -1.
  const double millis = value * double(millisPerUnit) + (value >= 0 ? 0.5 : -0.5);
  constexpr double kLimit = double(DateTime::MaxTicks / DateTime::TicksPerMillisecond + 1);
  // Must come before the cast, since converting a double that does not fit int64_t is undefined.
  // One tick past the range is enough to make AddTicks clamp from any valid instant; the TimeSpan
  // factories keep this saturated value as it is.
  if (millis >= kLimit) return DateTime::MaxTicks + 1;
  if (millis <= -kLimit) return -(DateTime::MaxTicks + 1);
  return int64_t(millis) * DateTime::TicksPerMillisecond;
}

constexpr int64_t kMillisPerSecond = 1000;
constexpr int64_t kMillisPerMinute = 60 * kMillisPerSecond;
constexpr int64_t kMillisPerHour = 60 * kMillisPerMinute;
constexpr int64_t kMillisPerDay = 24 * kMillisPerHour;

TimeSpan SpanOf(double value, int64_t millisPerUnit) {
  return TimeSpan(RoundedTicks(value, millisPerUnit));
}

// The width is a minimum: shorter numbers get leading zeros, longer ones are written whole.
void AppendPadded(std::string& out, int64_t value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(value));
  out += buf;
}

}  // namespace

TimeSpan TimeSpan::FromDays(double d) { return SpanOf(d, kMillisPerDay); }
TimeSpan TimeSpan::FromHours(double h) { return SpanOf(h, kMillisPerHour); }
TimeSpan TimeSpan::FromMinutes(double m) { return SpanOf(m, kMillisPerMinute); }
TimeSpan TimeSpan::FromSeconds(double s) { return SpanOf(s, kMillisPerSecond); }
TimeSpan TimeSpan::FromMilliseconds(double ms) { return SpanOf(ms, 1); }

std::string TimeSpan::ToString() const {
  std::string out;
  // Work on the magnitude in unsigned arithmetic so INT64_MIN does not overflow.
  uint64_t mag = ticks < 0 ? 0 - uint64_t(ticks) : uint64_t(ticks);
  if (ticks < 0) out += '-';
  const uint64_t days = mag / uint64_t(TicksPerDay);
  const uint64_t rest = mag % uint64_t(TicksPerDay);
  // Days appear only when there are some: 26 hours gives "1.02:00:00", and minus 90 seconds gives
  // "-00:01:30".
  if (days != 0) {
    out += std::to_string(days);
    out += '.';
  }
  AppendPadded(out, int64_t(rest / uint64_t(TicksPerHour)), 2);
  out += ':';
  AppendPadded(out, int64_t(rest / uint64_t(TicksPerMinute) % 60), 2);
  out += ':';
  AppendPadded(out, int64_t(rest / uint64_t(TicksPerSecond) % 60), 2);
  const uint64_t frac = rest % uint64_t(TicksPerSecond);
  // The fraction is written with all seven digits, so 5 ms (50,000 ticks) ends in ".0050000".
  if (frac != 0) {
    out += '.';
    AppendPadded(out, int64_t(frac), 7);
  }
  return out;
}

bool DateTime::IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool DateTime::IsValidDate(int year, int month, int day) {
  // DaysInMonth indexes its table by month but returns 0 outside 1..12, and the month is checked
  // here before it is called.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                             int millisecond) {
  if (!IsValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59 || millisecond < 0 || millisecond > 999) {
    KLOG_WARN("platform", "invalid date-time {:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", year,
              month, day, hour, minute, second, millisecond);
    return DateTime();
  }
  return DateTime(DaysFromCivil(year, month, day) * TicksPerDay + hour * TicksPerHour +
                  minute * TicksPerMinute + second * TicksPerSecond +
                  int64_t(millisecond) * TicksPerMillisecond);
}

DateTime DateTime::FromDateKey(int yyyymmdd) {
  const int y = yyyymmdd / 10000, m = yyyymmdd / 100 % 100, d = yyyymmdd % 100;
  // Unlike FromParts, a bad key is turned into the unset value without a log line.
  if (yyyymmdd <= 0 || !IsValidDate(y, m, d)) return DateTime();
  return DateTime(DaysFromCivil(y, m, d) * TicksPerDay);
}

DateTime DateTime::FromUnixSeconds(int64_t seconds) {
  // The seconds are limited before the multiplication, which could otherwise overflow; AddTicks
  // then clamps the sum to the calendar.
  return DateTime(UnixEpochTicks).AddTicks(
      seconds > MaxTicks / TicksPerSecond    ? MaxTicks
      : seconds < -MaxTicks / TicksPerSecond ? -MaxTicks
                                             : seconds * TicksPerSecond);
}

// Half a second before the epoch gives -1, not 0.
int64_t DateTime::ToUnixSeconds() const { return FloorDiv(ticks - UnixEpochTicks, TicksPerSecond); }

int DateTime::Year() const { return CivilFromDays(DayNumber(ticks)).year; }
int DateTime::Month() const { return CivilFromDays(DayNumber(ticks)).month; }
int DateTime::Day() const { return CivilFromDays(DayNumber(ticks)).day; }

// Day 0 gives 1, Monday. The second + 7 and % 7 keep the result in 0..6 even for a negative day
// number.
int DateTime::DayOfWeek() const {
  // 0001-01-01 was a Monday.
  return int(((DayNumber(ticks) + 1) % 7 + 7) % 7);
}

int DateTime::DayOfYear() const {
  const int64_t day = DayNumber(ticks);
  return int(day - DaysFromCivil(CivilFromDays(day).year, 1, 1)) + 1;
}

DateTime DateTime::AddTicks(int64_t delta) const {
  int64_t result;
  // The builtin reports a wrapped sum, whose sign means nothing; the end to clamp to is therefore
  // chosen from the sign of delta.
  if (__builtin_add_overflow(ticks, delta, &result) || result < 0 || result > MaxTicks) {
    const bool up = delta > 0;
    KLOG_WARN("platform", "date-time {} {:+} ticks leaves the calendar; clamped", ticks, delta);
    return DateTime(up ? MaxTicks : 0);
  }
  return DateTime(result);
}

DateTime DateTime::AddDays(double d) const { return AddTicks(RoundedTicks(d, kMillisPerDay)); }
DateTime DateTime::AddHours(double h) const { return AddTicks(RoundedTicks(h, kMillisPerHour)); }
DateTime DateTime::AddMinutes(double m) const {
  return AddTicks(RoundedTicks(m, kMillisPerMinute));
}
DateTime DateTime::AddSeconds(double s) const {
  return AddTicks(RoundedTicks(s, kMillisPerSecond));
}
DateTime DateTime::AddMilliseconds(double ms) const { return AddTicks(RoundedTicks(ms, 1)); }

DateTime DateTime::AddMonths(int months) const {
  const int64_t day = DayNumber(ticks);
  const Civil c = CivilFromDays(day);
  // Month index counted from year 0, January = 0; floor arithmetic handles negative steps.
  const int64_t index = int64_t(c.year) * 12 + (c.month - 1) + months;
  // One month back from January 2026 is index 24312 - 1 = 24311, which gives year 2025 and month
  // 24311 - 24300 + 1 = 12.
  const int64_t year = FloorDiv(index, 12);
  const int month = int(index - year * 12) + 1;
  if (year < 1 || year > 9999) {
    KLOG_WARN("platform", "date-time {} {:+} months leaves the calendar; clamped", ticks, months);
    return DateTime(months > 0 ? MaxTicks : 0);
  }
  const int dim = DaysInMonth(int(year), month);
  // The original day is lost once clamped: January 31 plus one month twice ends on March 28 or 29,
  // while plus two months at once gives March 31.
  const int d = c.day > dim ? dim : c.day;
  return DateTime(DaysFromCivil(year, month, d) * TicksPerDay + (ticks - day * TicksPerDay));
}

DateTime DateTime::AddYears(int years) const {
  // Limit the step so the month count cannot overflow; the result clamps anyway.
  if (years > 10000) years = 10000;
  if (years < -10000) years = -10000;
  // Going through months gives years the same day clamp: February 29 plus one year is February 28.
  return AddMonths(years * 12);
}

int DateTime::DateKey() const {
  const Civil c = CivilFromDays(DayNumber(ticks));
  return c.year * 10000 + c.month * 100 + c.day;
}

// 15:00 on 2026-12-20 gives 26122015. As an integer it has no leading zeros, so years ending in 00
// to 09 give fewer than eight digits.
int DateTime::Key8Hour() const {
  const Civil c = CivilFromDays(DayNumber(ticks));
  return (c.year % 100) * 1000000 + c.month * 10000 + c.day * 100 + Hour();
}

// Dates before 2000 come out negative.
int DateTime::Key6() const { return DateKey() - 20000000; }

int DateTime::TimeKey() const { return Hour() * 10000 + Minute() * 100 + Second(); }

std::string DateTime::ToString() const { return Format("yyyy/MM/dd HH:mm:ss"); }

std::string DateTime::Format(std::string_view pattern) const {
  const Civil c = CivilFromDays(DayNumber(ticks));
  // Adding a second's worth of ticks before the second modulo keeps the fraction non-negative for
  // a negative tick count.
  const int64_t fraction = ((ticks % TicksPerSecond) + TicksPerSecond) % TicksPerSecond;
  std::string out;
  out.reserve(pattern.size() + 8);
  for (size_t i = 0; i < pattern.size();) {
    const char ch = pattern[i];
    if (ch == '\'') {
      const size_t end = pattern.find('\'', i + 1);
      // An unclosed quote copies the rest of the pattern; i then lands past the end and the loop
      // stops.
      const size_t stop = end == std::string_view::npos ? pattern.size() : end;
      out.append(pattern.substr(i + 1, stop - i - 1));
      i = stop + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == ch) ++run;
    const int n = int(run);
    switch (ch) {
      case 'y':
        // Two letters give the last two digits of the year. Other runs set a minimum width of up
        // to four, so a single y still prints 2026 in full.
        if (n == 2) AppendPadded(out, c.year % 100, 2);
        else AppendPadded(out, c.year, n < 4 ? n : 4);
        break;
      case 'M': AppendPadded(out, c.month, n >= 2 ? 2 : 1); break;
      case 'd': AppendPadded(out, c.day, n >= 2 ? 2 : 1); break;
      case 'H': AppendPadded(out, Hour(), n >= 2 ? 2 : 1); break;
      case 'm': AppendPadded(out, Minute(), n >= 2 ? 2 : 1); break;
      case 's': AppendPadded(out, Second(), n >= 2 ? 2 : 1); break;
      case 'f': {
        const int digits = n > 7 ? 7 : n;
        int64_t v = fraction;
        // Extra digits are cut, not rounded: a fraction of 9999999 ticks under fff prints 999 and
        // cannot carry into the seconds already written.
        for (int k = digits; k < 7; ++k) v /= 10;
        AppendPadded(out, v, digits);
        break;
      }
      default: out.append(run, ch); break;
    }
    i += run;
  }
  return out;
}

}  // namespace engine
