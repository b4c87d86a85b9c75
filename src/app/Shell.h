// Shell: the mouse-drag state and the application, plus the keyboard and mouse handling of the
// main window. GLUT-free: the GLUT callbacks pass their arguments (and the modifier state read at
// a button press) to these operations.
#pragma once

#include "app/Application.h"
#include "app/Input.h"

namespace towerloom {

class ClockSource;

// While a dialog is open (app.modal()) presses, keys and drags are ignored; releases still
// clear held keys and end a drag, so nothing stays held behind the dialog.
struct Shell {
    // Constructs the application with the given clock source (must outlive the Shell).
    explicit Shell(const ClockSource& clockSource) : app(clockSource) {}

    // Sets the held entry of `key`; "-" toggles pause, "g" the World's view mode, "l" loads;
    // Ctrl+Z, Ctrl+Shift+Z / Ctrl+Y and Ctrl+S run the undo, redo and save hooks (`modifiers`:
    // GLUT's modifier bits with the key).
    void keyDown(unsigned char key, int modifiers = 0);
    // Clears the held entry of `key`.
    void keyUp(unsigned char key);
    // F9: screenshot of the view area (app.width x app.height); F1 toggles the help overlay, F3
    // the status line, F4 the reachability overlay (Escape, in keyDown, hides the help); other
    // keys do nothing.
    void specialKey(int key);
    // Any release ends the drag (and a drag tells sceneEdited); a press records the pointer and
    // picks the drag mode (`modifiers`: GLUT's modifier bits at the moment of the press).
    void mouseButton(int button, int state, int x, int y, int modifiers);
    // Motion with a button held: forwards (previous - current) pixel deltas as the drag mode says.
    void mouseMotion(int x, int y);
    // dragPrimary / dragSecondary on the active view with the deltas as fractions of the view
    // size, then a redisplay. Ignored while the view area has no width or height.
    void forwardDrag(DragMode mode, int dx, int dy);
    // Adds dy / 100 to the panel's selected variable of the current layer (if any), refreshes the
    // panel's value field and asks for a forced refresh of the active view.
    void adjustVariable(int dy);

    DragMode dragMode = DragMode::None;  // what the drag in progress does
    int lastX = 0;                       // last pointer position seen by a press or a drag motion, window pixels
    int lastY = 0;
    Application app;
};

}  // namespace towerloom
