/*
 * Checks a process-wide clock in its two modes: a test time that moves only when told to, and the
 * system time. The clock's state is static, so the fixture clears the test time after each case to
 * keep it out of the next one. Zone tests switch TZ inside a scope, read the clock there, and let
 * the scope's end put the old zone back.
 */
#include "engine/platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace engine {
namespace {

class ClockTest : public ::testing::Test {
 protected:
  void TearDown() override { Clock::ClearTest(); }
};

TEST_F(ClockTest, TestNowFixesEveryReading) {
  const DateTime t = DateTime::FromParts(2026, 12, 20, 23, 59, 30, 250);
  Clock::SetTestNow(t, TimeSpan::FromParts(0, 9, 0, 0));
  EXPECT_TRUE(Clock::IsTestClock());
  EXPECT_EQ(Clock::Now(), t);
  EXPECT_EQ(Clock::Now(), t);  // does not move by itself
  EXPECT_EQ(Clock::Today(), DateTime::FromParts(2026, 12, 20));
  // The 9-hour offset is subtracted from the fixed local time: 23:59:30.250 becomes 14:59:30.250
  // on the same day.
  EXPECT_EQ(Clock::UtcNow(), DateTime::FromParts(2026, 12, 20, 14, 59, 30, 250));
  EXPECT_EQ(Clock::UtcOffset(), TimeSpan::FromParts(0, 9, 0, 0));
  // Unix time counts whole seconds, so the 250 ms are dropped.
  EXPECT_EQ(Clock::UnixSeconds(), DateTime::FromParts(2026, 12, 20, 14, 59, 30).ToUnixSeconds());

  // Thirty seconds carry 23:59:30.250 over midnight, so the date and its key must change too.
  Clock::AdvanceTest(TimeSpan::FromSeconds(30));
  EXPECT_EQ(Clock::Now(), DateTime::FromParts(2026, 12, 21, 0, 0, 0, 250));
  EXPECT_EQ(Clock::Today(), DateTime::FromParts(2026, 12, 21));
  EXPECT_EQ(Clock::Now().DateKey(), 20261221);
  Clock::AdvanceTest(-TimeSpan::FromParts(1, 0, 0, 0));
  EXPECT_EQ(Clock::Today(), DateTime::FromParts(2026, 12, 20));

  // Without an offset UtcNow follows Now exactly.
  Clock::SetTestNow(t);
  EXPECT_EQ(Clock::UtcNow(), t);
}

TEST_F(ClockTest, AdvanceWithoutTestClockStartsFromTheSystemTime) {
  Clock::AdvanceTest(TimeSpan::FromParts(400, 0, 0, 0));
  ASSERT_TRUE(Clock::IsTestClock());
  const DateTime fixed = Clock::Now();
  Clock::ClearTest();
  // Comparing with 399 days instead of 400 leaves a day of slack for the time that passes between
  // the two readings.
  EXPECT_GT(fixed, Clock::Now().AddDays(399));
}

TEST_F(ClockTest, SystemClockAgreesWithItsParts) {
  Clock::ClearTest();
  EXPECT_FALSE(Clock::IsTestClock());
  const DateTime now = Clock::Now();
  EXPECT_GE(now.Year(), 2024);
  EXPECT_EQ(Clock::Today(), Clock::Now().Date());
  // Local minus UTC is the zone offset; allow a minute for the readings to drift apart.
  const TimeSpan skew = (Clock::Now() - Clock::UtcNow()) - Clock::UtcOffset();
  EXPECT_LT(std::abs(skew.TotalSeconds()), 60.0);
  const int64_t fromUtc = Clock::UtcNow().ToUnixSeconds();
  const int64_t unix = Clock::UnixSeconds();
  EXPECT_LE(std::abs(unix - fromUtc), 60);
  EXPECT_LE(std::abs(unix - int64_t(std::time(nullptr))), 60);
}

// Runs a body with TZ set to a POSIX zone string (no time-zone database needed).
class ScopedTz {
 public:
  explicit ScopedTz(const char* tz) {
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTz() {
    // An empty optional means TZ was not set at all, which differs from set but empty.
    if (old_) setenv("TZ", old_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST_F(ClockTest, LocalConversionUsesTheZoneAndPassesYear2038) {
  {
    ScopedTz tz("UTC0");
    EXPECT_EQ(Clock::LocalFromUnix(0), DateTime::FromParts(1970, 1, 1));
    EXPECT_EQ(Clock::LocalFromUnix(4102444800LL, 5), DateTime::FromParts(2100, 1, 1).AddTicks(5));
    EXPECT_EQ(Clock::UtcOffset(), TimeSpan());
  }
  {
    // POSIX zone strings count hours west of UTC, so -9 means nine hours ahead.
    ScopedTz tz("JST-9");
    EXPECT_EQ(Clock::LocalFromUnix(0), DateTime::FromParts(1970, 1, 1, 9));
    // 2147483648 is one more than a signed 32-bit count can hold; 03:14:08 UTC plus nine hours is
    // 12:14:08.
    EXPECT_EQ(Clock::LocalFromUnix(2147483648LL), DateTime::FromParts(2038, 1, 19, 12, 14, 8));
    EXPECT_EQ(Clock::UtcOffset(), TimeSpan::FromParts(0, 9, 0, 0));
  }
  {
    ScopedTz tz("<-0330>3:30");
    // The zone is 3:30 behind UTC, so the epoch's midnight falls at 20:30 on the previous day.
    EXPECT_EQ(Clock::LocalFromUnix(0), DateTime::FromParts(1969, 12, 31, 20, 30));
  }
}

}  // namespace
}  // namespace engine
