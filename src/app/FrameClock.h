// FrameClock: the millisecond clock of the frame loop. Reads a monotonic counter; every reading
// truncates to whole milliseconds, and a pause freezes the running time but not the readings.
#pragma once

#include <cstdint>

namespace towerloom {

class ClockSource;

class FrameClock {
public:
    // Takes the first counter reading now; timeMs starts at the milliseconds since
    // 2000-01-01 01:01:01.001 UTC. `source` must outlive the clock.
    explicit FrameClock(const ClockSource& source);

    // Whole milliseconds since the previous reading (truncated), then timeMs += that unless paused.
    std::int64_t advance();
    // Whole milliseconds of the counter now, pause or not: for what lasts a real time (the
    // message line), never for what moves with the running time. Changes no reading.
    std::int64_t nowMs() const;

    std::int64_t lastCount = 0;   // counter value at the last reading
    std::int64_t ticksPerMs = 1;  // counter frequency / 1000, at least 1
    std::int64_t timeMs = 0;      // running time in ms; stands still while paused
    bool paused = false;          // set: readings are not added to timeMs

private:
    const ClockSource* source_;
};

}  // namespace towerloom
