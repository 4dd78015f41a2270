/*
 * Tells the time from the system clock or from a fixed test instant. Now, UtcNow and UtcOffset
 * first look at one shared, mutex-guarded test record and use the system clock when it is
 * inactive. The record holds local time and derives UTC by subtracting the offset; the system path
 * starts from UTC and derives local time through localtime_r.
 */
#include "engine/platform/Clock.h"

#include <time.h>

#include <chrono>
#include <mutex>

namespace engine {
namespace {

struct TestClock {
  std::mutex mutex;
  bool active = false;
  DateTime now;
  TimeSpan utcOffset;
};

TestClock& Test() {
  static TestClock t;
  return t;
}

struct SystemInstant {
  int64_t unixSeconds;
  int64_t subSecondTicks;  // 0 .. TicksPerSecond - 1
};

SystemInstant SystemNow() {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  int64_t secs = ns / 1'000'000'000;
  int64_t rem = ns % 1'000'000'000;
  // Division truncates toward zero, so an instant before 1970 needs a borrow to keep the remainder
  // in range: -1 ns becomes second -1 with 9,999,999 ticks.
  if (rem < 0) {
    rem += 1'000'000'000;
    --secs;
  }
  return {secs, rem / 100};
}

}  // namespace

DateTime Clock::LocalFromUnix(int64_t unixSeconds, int64_t subSecondTicks) {
  const time_t t = static_cast<time_t>(unixSeconds);
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr) {
    // No zone rules for this instant: fall back to UTC rather than failing.
    return DateTime::FromUnixSeconds(unixSeconds).AddTicks(subSecondTicks);
  }
  // Build from the parts with our own day arithmetic; tm_sec may be 60 on a leap second,
  // which simply carries into the next minute.
  const DateTime midnight =
      DateTime::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  // The time is added as ticks because FromParts rejects second 60 and would return the unset
  // value.
  return midnight.AddTicks(local.tm_hour * DateTime::TicksPerHour +
                           local.tm_min * DateTime::TicksPerMinute +
                           local.tm_sec * DateTime::TicksPerSecond + subSecondTicks);
}

DateTime Clock::Now() {
  {
    TestClock& tc = Test();
    std::lock_guard lock(tc.mutex);
    if (tc.active) return tc.now;
  }
  const SystemInstant s = SystemNow();
  return LocalFromUnix(s.unixSeconds, s.subSecondTicks);
}

DateTime Clock::Today() { return Now().Date(); }

DateTime Clock::UtcNow() {
  {
    TestClock& tc = Test();
    std::lock_guard lock(tc.mutex);
    if (tc.active) return tc.now - tc.utcOffset;
  }
  const SystemInstant s = SystemNow();
  return DateTime::FromUnixSeconds(s.unixSeconds).AddTicks(s.subSecondTicks);
}

int64_t Clock::UnixSeconds() { return UtcNow().ToUnixSeconds(); }

TimeSpan Clock::UtcOffset() {
  {
    TestClock& tc = Test();
    std::lock_guard lock(tc.mutex);
    if (tc.active) return tc.utcOffset;
  }
  // One reading feeds both conversions, so their difference is the offset alone, with no time
  // passing between them.
  const SystemInstant s = SystemNow();
  return LocalFromUnix(s.unixSeconds) - DateTime::FromUnixSeconds(s.unixSeconds);
}

void Clock::SetTestNow(DateTime t, TimeSpan utcOffset) {
  TestClock& tc = Test();
  std::lock_guard lock(tc.mutex);
  tc.active = true;
  tc.now = t;
  tc.utcOffset = utcOffset;
}

void Clock::AdvanceTest(TimeSpan d) {
  TestClock& tc = Test();
  std::unique_lock lock(tc.mutex);
  if (!tc.active) {
    // Now() and UtcOffset() lock the same non-recursive mutex, so it must be released first.
    // Another thread may fix the clock meanwhile, hence the second check of active.
    lock.unlock();
    const DateTime now = Now();
    const TimeSpan offset = UtcOffset();
    lock.lock();
    if (!tc.active) {
      tc.active = true;
      tc.now = now;
      tc.utcOffset = offset;
    }
  }
  tc.now = tc.now + d;
}

void Clock::ClearTest() {
  TestClock& tc = Test();
  std::lock_guard lock(tc.mutex);
  tc.active = false;
  tc.now = DateTime();
  tc.utcOffset = TimeSpan();
}

bool Clock::IsTestClock() {
  TestClock& tc = Test();
  std::lock_guard lock(tc.mutex);
  return tc.active;
}

}  // namespace engine
