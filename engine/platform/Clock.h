#pragma once
// The local clock that game code reads. Tests and tools fix it (SetTestNow) so that date logic
// (daily refills, boost ends, login days) runs against a chosen instant and moves only when
// told to (AdvanceTest). Reading the clock is safe from any thread.
#include <cstdint>

#include "engine/platform/DateTime.h"

namespace engine {

class Clock {
 public:
  // Local wall-clock time (system clock in the local time zone), or the test instant.
  static DateTime Now();
  // Now() cut to 00:00:00.
  static DateTime Today();
  // Wall-clock time in UTC. With a test clock: the test instant minus the test UTC offset
  // (zero unless SetTestNow was given one), so UtcNow() and Now() keep a fixed distance.
  static DateTime UtcNow();
  // Seconds since 1970-01-01 00:00:00 UTC (floor), consistent with UtcNow().
  static int64_t UnixSeconds();
  // Local time minus UTC: the zone's current offset, or the test offset.
  static TimeSpan UtcOffset();

  // Fixes Now() at t (and UtcNow() at t - utcOffset) until ClearTest().
  static void SetTestNow(DateTime t, TimeSpan utcOffset = TimeSpan());
  // Moves the fixed clock by d (forward or back). Without a test clock, fixes it first at the
  // current local time, so a test can start from "now" and step from there.
  static void AdvanceTest(TimeSpan d);
  // Back to the system clock.
  static void ClearTest();
  static bool IsTestClock();

  // Converts a Unix time to local wall-clock time with the system's zone rules (localtime_r).
  static DateTime LocalFromUnix(int64_t unixSeconds, int64_t subSecondTicks = 0);
};

}  // namespace engine
