#include "app/Shell.h"

#include <algorithm>
#include <functional>

#include "app/Input.h"
#include "layers/GeneratorBase.h"

namespace towerloom {

namespace {

// previous - current. Window coordinates are small, but a grabbed pointer may report any int:
// computed wide and clamped so that no input overflows.
int pixelDelta(int previous, int current) {
    constexpr long long kLimit = 1'000'000;
    return static_cast<int>(std::clamp(static_cast<long long>(previous) - current, -kLimit, kLimit));
}

}  // namespace

void Shell::keyDown(unsigned char key, int modifiers) {
    if (app.modal()) return;
    app.keyDown[key] = 1;
    const std::function<void()>* editHook = nullptr;
    switch (editKeyFor(key, modifiers)) {
        case EditKey::Undo: editHook = &app.hooks.undo; break;
        case EditKey::Redo: editHook = &app.hooks.redo; break;
        case EditKey::Save: editHook = &app.hooks.save; break;
        case EditKey::None: break;
    }
    if (editHook != nullptr) {
        if (*editHook) (*editHook)();
        return;
    }
    switch (key) {
        case '-': app.clock.paused = !app.clock.paused; break;
        case 'g': app.toggleViewMode(); break;
        case 'l':
            if (app.hooks.loadScene) app.hooks.loadScene();
            break;
        case kKeyEscape:
            if (app.overlays.help) {
                app.overlays.help = false;
                if (app.hooks.postRedisplay) app.hooks.postRedisplay();
            }
            break;
        default: break;
    }
}

void Shell::keyUp(unsigned char key) { app.keyDown[key] = 0; }

void Shell::specialKey(int key) {
    if (app.modal()) return;
    if (key == kSpecialKeyF9) {
        if (app.hooks.screenshot) app.hooks.screenshot(app.width, app.height);
        return;
    }
    if (key == kSpecialKeyF4) {
        app.navOverlay.toggle();  // the next idle tick asks for the reach; showing it waits for it
        if (app.hooks.postRedisplay) app.hooks.postRedisplay();
        return;
    }
    bool* overlay = key == kSpecialKeyF1 ? &app.overlays.help : key == kSpecialKeyF3 ? &app.overlays.status : nullptr;
    if (overlay == nullptr) return;
    *overlay = !*overlay;
    if (app.hooks.postRedisplay) app.hooks.postRedisplay();
}

void Shell::mouseButton(int button, int state, int x, int y, int modifiers) {
    if (state == kButtonUp) {
        const bool dragged = dragMode != kDragNone;
        dragMode = kDragNone;
        // A whole drag is one edit, however many motions it took (a view drag changes nothing saved).
        if (dragged && app.hooks.sceneEdited) app.hooks.sceneEdited();
        return;
    }
    if (state != kButtonDown || app.modal()) return;
    lastX = x;
    lastY = y;
    dragMode = dragModeOnPress(button, modifiers, dragMode);
}

void Shell::mouseMotion(int x, int y) {
    if (dragMode == kDragNone || app.modal()) return;
    const int dx = pixelDelta(lastX, x);
    const int dy = pixelDelta(lastY, y);
    lastX = x;
    lastY = y;
    if (dragMode == kDragPrimary || dragMode == kDragSecondary) {
        forwardDrag(dragMode, dx, dy);
    } else if (dragMode == kDragVariable) {
        adjustVariable(dy);
    }
}

void Shell::forwardDrag(DragMode mode, int dx, int dy) {
    if (app.width <= 0 || app.height <= 0) return;
    const float fx = static_cast<float>(dx) / static_cast<float>(app.width);
    const float fy = static_cast<float>(dy) / static_cast<float>(app.height);
    ViewPort* view = app.activeView();
    if (mode == kDragPrimary) {
        view->dragPrimary(fx, fy);
    } else {
        view->dragSecondary(fx, fy);
    }
    if (app.hooks.postRedisplay) app.hooks.postRedisplay();
}

void Shell::adjustVariable(int dy) {
    GeneratorBase* current = app.layers.current;
    if (current == nullptr) return;
    const int index = app.hooks.selectedVariable ? app.hooks.selectedVariable() : 0;
    // A fed variable takes its values from its input layer, as its field says: its own value is
    // hidden, so a drag leaves it alone (as typing into the field does).
    if (index >= 0 && index < current->variableCount && current->variables[index].input) return;
    current->changeVariable(index, variableAdjustAmount(dy));
    if (app.hooks.refreshValueField) app.hooks.refreshValueField();
    app.requestRefresh(true);
}

}  // namespace towerloom
