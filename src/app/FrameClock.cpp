/*
 * Turns counter ticks into whole milliseconds; system time only sets where the running time
 * starts.
 */
#include "app/FrameClock.h"

#include <algorithm>

#include "platform/Clock.h"

namespace towerloom {

FrameClock::FrameClock(const ClockSource& source) : source_(&source) {
    lastCount = source.counter();
    ticksPerMs = std::max<std::int64_t>(1, source.counterFrequency() / 1000);
    timeMs = (source.systemTime100ns() - kRunningClockEpoch100ns) / 10'000;
}

std::int64_t FrameClock::advance() {
    const std::int64_t now = source_->counter();
    const std::int64_t elapsed = (now - lastCount) / ticksPerMs;
    // The remainder is dropped: at 10000 ticks per ms, 25000 ticks count as 2 ms and 5000 are
    // lost.
    lastCount = now;
    if (!paused) timeMs += elapsed;
    return elapsed;
}

std::int64_t FrameClock::nowMs() const { return source_->counter() / ticksPerMs; }

}  // namespace towerloom
