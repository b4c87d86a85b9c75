#include "app/FrameLoop.h"

#include <cstdint>
#include <utility>

#include "app/Application.h"

namespace towerloom {

namespace {

// Low 32 bits as a signed int (two's complement wrap, as a 32-bit counter would).
int low32(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

}  // namespace

FrameLoop::FrameLoop(std::function<void(int ms)> sleepMs) : sleepMs_(std::move(sleepMs)) {}

void FrameLoop::tick(Application& app) {
    const std::int64_t d1 = app.clock.advance();
    const int elapsed = low32(static_cast<std::uint32_t>(low32(d1)) + static_cast<std::uint32_t>(app.lastFrameMs));
    app.activeView()->update(elapsed, app.clock.timeMs, app.keyDown);
    if (app.hooks.postRedisplay) app.hooks.postRedisplay();

    const int work = low32(app.clock.advance());
    app.lastFrameMs = work;
    if (work < kFrameMs) {
        app.lastFrameMs = kFrameMs;
        // A monotonic counter never yields a negative reading; if one came, sleep one frame, not 2^31 ms.
        const int pause = work >= 0 ? kFrameMs - work : kFrameMs;
        if (sleepMs_) sleepMs_(pause);
    }
}

}  // namespace towerloom
