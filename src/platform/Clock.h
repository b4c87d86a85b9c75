// Clock sources: a monotonic high-resolution counter with its frequency, and the UTC system
// time. The frame clock reads them through ClockSource so that tests can drive time by hand.
#pragma once

#include <cstdint>

namespace towerloom {

// UTC 2000-01-01 01:01:01.001, the zero of the running clock, in 100 ns units since the Unix epoch.
constexpr std::int64_t kRunningClockEpoch100ns = 9'466'884'610'010'000;

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual std::int64_t counter() const = 0;           // monotonic ticks; never decreases
    virtual std::int64_t counterFrequency() const = 0;  // ticks per second, at least 1000
    virtual std::int64_t systemTime100ns() const = 0;   // UTC now, 100 ns units since 1970-01-01
};

// The machine's clocks: steady_clock in nanoseconds and system_clock.
class SystemClock final : public ClockSource {
public:
    std::int64_t counter() const override;
    std::int64_t counterFrequency() const override;
    std::int64_t systemTime100ns() const override;
};

// The one SystemClock of the process (stateless, lives for the whole run).
const ClockSource& systemClock();

}  // namespace towerloom
