// FrameLoop: the paced idle tick, apart from GLUT so that its timing can be driven by a fake clock.
#pragma once

#include <functional>

namespace towerloom {

class Application;

class FrameLoop {
public:
    // `sleepMs` blocks for the given milliseconds (the real one is sleepMilliseconds).
    explicit FrameLoop(std::function<void(int ms)> sleepMs);

    // One idle tick: d1 = clock.advance(); update(low 32 bits of d1 + lastFrameMs, timeMs, keyDown)
    // on the active view; app.hooks.postRedisplay; d2 = clock.advance(); lastFrameMs = d2, raised
    // to 16 by sleeping 16 - d2 when the tick's work took less.
    void tick(Application& app);

private:
    std::function<void(int)> sleepMs_;
};

}  // namespace towerloom
