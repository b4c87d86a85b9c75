/*
 * Maps mouse and key codes to drag modes, edit commands and value steps, keeping no state.
 */
#include "app/Input.h"

namespace towerloom {

DragMode dragModeOnPress(int button, int modifiers, DragMode currentMode) {
    if (button == kButtonRight) return kDragSecondary;
    if (button != kButtonLeft) return currentMode;
    // Shift is tested first, so it wins when Ctrl is held too.
    if (modifiers & kModifierShift) return kDragVariable;
    if (modifiers & kModifierCtrl) return kDragSecondary;
    return kDragPrimary;
}

EditKey editKeyFor(unsigned char key, int modifiers) {
    // Ctrl with a letter arrives as the letter's place in the alphabet: S is 19th.
    constexpr unsigned char kCtrlS = 19;
    constexpr unsigned char kCtrlY = 25;
    constexpr unsigned char kCtrlZ = 26;
    switch (key) {
        case kCtrlZ: return (modifiers & kModifierShift) ? EditKey::Redo : EditKey::Undo;
        case kCtrlY: return EditKey::Redo;
        case kCtrlS: return EditKey::Save;
        default: return EditKey::None;
    }
}

// A dy of -25 gives -0.25.
float variableAdjustAmount(int dy) { return static_cast<float>(static_cast<double>(dy) / 100.0); }

}  // namespace towerloom
