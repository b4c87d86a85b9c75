// ViewPort: a view that can occupy the main window's drawing area (the 3D World or the
// 2D layer viewer). The shell talks to the active view only through this interface, and hands
// each call what it needs: the views know nothing of the application around them.
#pragma once

#include <array>
#include <cstdint>

#include "layers/ViewRect.h"

namespace towerloom {

constexpr int kKeyCount = 256;  // held-key table: one entry per character code (unsigned byte)
// keys[c] is 1 while the key with character code c is held, else 0; case-sensitive.
using HeldKeys = std::array<int, kKeyCount>;

class ViewPort : public ViewRect {
public:
    virtual ~ViewPort() = default;

    virtual void beginFrame() = 0;  // sets projection, modelview and lights; leaves matrix mode at modelview
    // Once per idle tick: elapsedMs since the last tick, timeMs the running (pause-aware) time.
    virtual void update(int elapsedMs, std::int64_t timeMs, const HeldKeys& keys) {}
    virtual void refresh(bool force) = 0;  // scene data changed; force: rebuild even if current
    virtual void render() = 0;
    virtual void dragPrimary(float dx, float dy) = 0;  // left drag; fractions of the view size, previous minus current
    virtual void dragSecondary(float dx, float dy) = 0;  // right drag or Ctrl+left drag
};

}  // namespace towerloom
