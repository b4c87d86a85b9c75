// AppHooks: the places where other parts of the program plug into the shell. Every hook may be
// left empty; an empty hook does nothing (or yields the default stated beside it).
#pragma once

#include <functional>

namespace towerloom {

struct AppHooks {
    // Draws the control panel's widgets inside the panel's ImGui window, once per panel frame.
    // Runs on the GLUT thread with the shared GL context current; may edit layers and ask for a
    // view refresh (Application::requestRefresh), which runs once the panel is drawn.
    std::function<void()> drawPanel;
    // Start-up, once the main window, its GL context and the panel subwindow exist (main window
    // current) and before the views are sized: build the control panel.
    std::function<void()> buildPanel;
    // Start-up, after the views are sized: reset the scene to its defaults.
    std::function<void()> resetScene;
    // Key "l": load a scene chosen in a file dialog.
    std::function<void()> loadScene;
    // F9: write a screenshot of the view area of the given size in pixels (beside the panel).
    std::function<void(int width, int height)> screenshot;
    // Index of the variable selected in the panel, adjusted by Shift+drag; empty -> 0.
    std::function<int()> selectedVariable;
    // After a Shift+drag changed the selected variable: show its new value in the panel.
    std::function<void()> refreshValueField;
    // Makes the main window current and asks GLUT to redraw it (installed by the GLUT shell).
    std::function<void()> postRedisplay;
    // Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y, Ctrl+S: undo, redo, save to the scene's own file.
    std::function<void()> undo;
    std::function<void()> redo;
    std::function<void()> save;
    // A change to the scene is complete (a drag ended): the undo history decides if it was a step.
    std::function<void()> sceneEdited;
    // The window manager asked to close the main window (its close button); empty -> the
    // program ends at once.
    std::function<void()> closeRequested;
    // True while a dialog is open (input is then ignored); empty -> false.
    std::function<bool()> dialogOpen;
    // Once per idle tick: collects a dialog's answer without waiting and handles it; true when
    // something finished (the views and the panel may show something new). Empty -> nothing.
    std::function<bool()> pollDialogs;
};

}  // namespace towerloom
