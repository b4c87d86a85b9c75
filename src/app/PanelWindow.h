// PanelWindow: the control panel's GLUT subwindow on the right of the main window, running Dear
// ImGui (GLUT + OpenGL2 backends, installed on the subwindow only) with one window filling it.
// The panel's contents come from AppHooks::drawPanel. GLUT thread only; one panel per process.
#pragma once

namespace towerloom {

struct Shell;

namespace panel_window {

// Creates the subwindow on `mainWindow` (sized for its current size), sharing the main window's
// GL context, and installs ImGui on it. Keys the panel does not use go on to `shell`, which must
// outlive the panel. Leaves the main window current.
void create(int mainWindow, Shell& shell);
// Moves and resizes the subwindow for a main window of the given size; leaves the main window current.
void place(int windowWidth, int windowHeight);
// Once per idle tick: redraws the panel for a few ticks after any event, then about twice a second
// for a few seconds (or while a text field takes typing), then not until the next event.
void onIdle();
// Something the panel shows may have changed (input anywhere, a new scene): redraw it for a few ticks.
void requestFrames();
// GLUT id of the subwindow; 0 before create.
int window();

}  // namespace panel_window

}  // namespace towerloom
