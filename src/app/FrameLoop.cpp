#include "app/FrameLoop.h"

#include <cstdint>
#include <utility>

#include "app/Application.h"
#include "building/BuiltStorey.h"

namespace towerloom {

namespace {

// Low 32 bits as a signed int (two's complement wrap, as a 32-bit counter would).
int low32(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

bool hasCars(const World& world) {
    return world.levelCache.lowerBuilt().entityCount > 0 || world.levelCache.upperBuilt().entityCount > 0;
}

void expireMessage(Application& app) {
    Overlays& overlays = app.overlays;
    if (overlays.message.empty() || overlays.messageUntilMs == 0 || app.clock.nowMs() < overlays.messageUntilMs) return;
    overlays.message.clear();
    app.requestRedraw();  // once more, without the line
}

}  // namespace

bool frameDue(Application& app) {
    if (app.redrawDue) return true;
    const bool running = !app.clock.paused;
    if (running && app.overlays.status) return true;     // the status line's clock
    if (app.activeView() != app.views[0]) return false;  // the 2D viewer changes only when told
    const World& world = app.world;
    if (running && hasCars(world)) return true;
    if (world.viewMode == kCharacterView) {
        const WalkKeys keys = walkKeysFrom(app.keyDown);
        if (keys.forward != 0 || keys.strafe != 0 || keys.rise != 0 || keys.snap) return true;
    }
    return false;
}

FrameLoop::FrameLoop(std::function<void(int ms)> sleepMs) : sleepMs_(std::move(sleepMs)) {}

void FrameLoop::tick(Application& app) {
    // Events run their refresh when they end; one asked for outside any event is not lost.
    app.flushRefresh();
    expireMessage(app);
    if (!frameDue(app)) {
        resting_ = true;
        if (sleepMs_) sleepMs_(kRestMs);
        return;
    }
    std::int64_t d1 = app.clock.advance();
    if (resting_) {
        d1 = 0;
        resting_ = false;
    }
    app.redrawDue = false;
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
