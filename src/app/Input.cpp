#include "app/Input.h"

namespace towerloom {

DragMode dragModeOnPress(int button, int modifiers, DragMode currentMode) {
    if (button == kButtonRight) return kDragSecondary;
    if (button != kButtonLeft) return currentMode;
    if (modifiers & kModifierShift) return kDragVariable;
    if (modifiers & kModifierCtrl) return kDragSecondary;
    return kDragPrimary;
}

float variableAdjustAmount(int dy) { return static_cast<float>(static_cast<double>(dy) / 100.0); }

}  // namespace towerloom
