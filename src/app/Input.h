// Input decisions without GLUT: the drag mode a button press starts and the variable-adjust
// amount of a drag. Codes have GLUT's values. (The World decodes the walking keys: walkKeysFrom.)
#pragma once

namespace towerloom {

// What a mouse drag does; never saved.
enum class DragMode {
    None,       // no drag; set by any release
    Primary,    // left button alone -> dragPrimary
    Secondary,  // right button, or left with Ctrl -> dragSecondary
    Variable,   // left with Shift (Ctrl may be held too) -> adjusts the selected variable
};
inline constexpr DragMode kDragNone = DragMode::None;
inline constexpr DragMode kDragPrimary = DragMode::Primary;
inline constexpr DragMode kDragSecondary = DragMode::Secondary;
inline constexpr DragMode kDragVariable = DragMode::Variable;

// GLUT's codes, repeated here so that the decisions need no GLUT header.
constexpr int kButtonLeft = 0;
constexpr int kButtonMiddle = 1;
constexpr int kButtonRight = 2;
constexpr int kButtonDown = 0;
constexpr int kButtonUp = 1;
constexpr int kModifierShift = 1;
constexpr int kModifierCtrl = 2;
constexpr int kModifierAlt = 4;
constexpr int kSpecialKeyF1 = 1;
constexpr int kSpecialKeyF3 = 3;
constexpr int kSpecialKeyF4 = 4;
constexpr int kSpecialKeyF9 = 9;
constexpr unsigned char kKeyEscape = 27;

// Keys typed with Ctrl arrive as control codes: Ctrl+S 19, Ctrl+Y 25, Ctrl+Z 26 (with or without Shift).
enum class EditKey { None, Undo, Redo, Save };
// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, Ctrl+S saves; anything else is None.
EditKey editKeyFor(unsigned char key, int modifiers);

// Drag mode after a press of `button` with `modifiers` held; buttons other than left and right
// (middle, wheel) keep `currentMode`.
DragMode dragModeOnPress(int button, int modifiers, DragMode currentMode);

// Variable change for a vertical drag of `dy` pixels (previous minus current y): dy / 100,
// divided in double and narrowed to float, so one pixel upwards adds 0.01.
float variableAdjustAmount(int dy);

}  // namespace towerloom
