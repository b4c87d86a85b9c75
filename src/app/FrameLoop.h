// FrameLoop: the paced idle tick, apart from GLUT so that its timing can be driven by a fake clock.
// A tick draws only when something shown changes; at rest it sleeps and draws nothing.
#pragma once

#include <functional>

namespace towerloom {

class Application;

constexpr int kRestMs = 16;  // what an idle tick at rest sleeps before GLUT looks for events again

// Whether the next tick has anything to show: a frame was asked for (input, a refresh, a resize,
// a dialog's answer, the message line), or something moves by itself: the running time while
// the status line shows it, the cars of the World's storeys while time runs, the character while
// walking keys are held in first person.
bool frameDue(Application& app);

class FrameLoop {
public:
    // `sleepMs` blocks for the given milliseconds (the real one is sleepMilliseconds).
    explicit FrameLoop(std::function<void(int ms)> sleepMs);

    // One idle tick. First a refresh still asked for runs (a frame is then due), and a message
    // line whose time is up is taken away (a frame is then due).
    // At rest (no frameDue): sleeps kRestMs, no reading, no update, no redisplay.
    // Otherwise: d1 = clock.advance() (0 after a rest: the rest is not frame time, so nothing
    // jumps; the running time still counts it); redrawDue cleared; update(low 32 bits of d1 +
    // lastFrameMs, timeMs, keyDown) on the active view; app.hooks.postRedisplay;
    // d2 = clock.advance(); lastFrameMs = d2, raised to 16 by sleeping 16 - d2 when the tick's
    // work took less.
    void tick(Application& app);

    bool resting() const { return resting_; }

private:
    std::function<void(int)> sleepMs_;
    bool resting_ = false;
};

}  // namespace towerloom
