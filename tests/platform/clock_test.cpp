// The machine's clocks and sleep.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "platform/Clock.h"
#include "platform/Sleep.h"

namespace towerloom {
namespace {

TEST(SystemClock, ReferenceMomentIsOneMinuteOneSecondPastOneOClockOnNewYear2000) {
    std::tm reference{};
    reference.tm_year = 2000 - 1900;
    reference.tm_mon = 0;
    reference.tm_mday = 1;
    reference.tm_hour = 1;
    reference.tm_min = 1;
    reference.tm_sec = 1;
    const std::int64_t seconds = timegm(&reference);
    // The extra 1 * 10'000 is one millisecond in 100 ns units. timegm reads the fields as UTC, so
    // the machine's time zone has no effect: 946688461 seconds give 9466884610010000.
    EXPECT_EQ(kRunningClockEpoch100ns, seconds * 10'000'000 + 1 * 10'000);
}

TEST(SystemClock, SystemTimeIsUtcInHundredNanosecondUnits) {
    const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
    const std::int64_t now = systemClock().systemTime100ns();
    const std::int64_t after = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_GE(now, before * 10'000'000);
    // std::time drops the fraction of a second, so a reading taken late in second `after` is still
    // below the start of the next one.
    EXPECT_LT(now, (after + 1) * 10'000'000);
}

TEST(SystemClock, CounterMeasuresASleepAtItsFrequency) {
    const ClockSource& clock = systemClock();
    ASSERT_GE(clock.counterFrequency(), 1000);
    const std::int64_t start = clock.counter();
    sleepMilliseconds(30);
    // Frequency / 1000 is the number of ticks per millisecond; the assertion above keeps that
    // divisor from being zero.
    const std::int64_t elapsedMs = (clock.counter() - start) / (clock.counterFrequency() / 1000);
    EXPECT_GE(elapsedMs, 30);
    EXPECT_LT(elapsedMs, 1000);
}

TEST(Sleep, NothingOrLessReturnsAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    sleepMilliseconds(0);
    sleepMilliseconds(-5);
    // This is the smallest 32-bit int, spelt as a subtraction because 2147483648 does not fit in
    // an int.
    sleepMilliseconds(-2147483647 - 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace towerloom
