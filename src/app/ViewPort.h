// ViewPort: a view that can occupy the main window's drawing area (the 3D World or the
// 2D layer viewer). The shell talks to the active view only through this interface.
#pragma once

#include <cstdint>

#include "layers/ViewRect.h"

namespace towerloom {

class Application;

class ViewPort : public ViewRect {
public:
    virtual ~ViewPort() = default;

    virtual void beginFrame() = 0;  // sets projection, modelview and lights; leaves matrix mode at modelview
    virtual void update(int elapsedMs, std::int64_t timeMs, Application& app) {}  // once per idle tick
    virtual void refresh(bool force) = 0;  // scene data changed; force: rebuild even if current
    virtual void render() = 0;
    virtual void dragPrimary(float dx, float dy) = 0;    // left drag; fractions of the view size, previous minus current
    virtual void dragSecondary(float dx, float dy) = 0;  // right drag or Ctrl+left drag
};

}  // namespace towerloom
