// GlutShell: opens the main window with its OpenGL state, wires the GLUT callbacks to the Shell,
// installs the redisplay and F9 screenshot hooks, attaches the control panel, sizes the views,
// resets the scene and runs the GLUT main loop.
#pragma once

#include <string>

#include "serial/Version.h"

namespace towerloom {

struct Shell;

inline const std::string kWindowTitle = std::string("Towerloom v") + kVersionText;

// Runs the program on `shell` (published in the registry by the caller). A close request of the
// window manager goes to the shell's closeRequested hook; leaveShell ends the process inside the
// main loop (as freeglut's own close does); returns 0 only if the loop ever returns.
int runShell(Shell& shell);
// Ends the main loop, and with it the process, once the event being handled returns.
void leaveShell();

}  // namespace towerloom
