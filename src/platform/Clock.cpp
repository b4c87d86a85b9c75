/*
 * Supplies a steady nanosecond counter for measuring intervals and the system time in 100 ns
 * ticks.
 */
#include "platform/Clock.h"

#include <chrono>

namespace towerloom {

std::int64_t SystemClock::counter() const {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The steady clock never runs backwards, even when the system time is set.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

std::int64_t SystemClock::counterFrequency() const { return 1'000'000'000; }

std::int64_t SystemClock::systemTime100ns() const {
    using Ticks100ns = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The cast cuts off the remainder: 250 ns become 2 ticks.
    return std::chrono::duration_cast<Ticks100ns>(now).count();
}

const ClockSource& systemClock() {
    static const SystemClock kClock;
    return kClock;
}

}  // namespace towerloom
