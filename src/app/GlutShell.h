// GlutShell: opens the main window with its OpenGL state, wires the GLUT callbacks to the Shell,
// installs the redisplay and F9 screenshot hooks, attaches the control panel, sizes the views,
// resets the scene and runs the GLUT main loop.
#pragma once

#include <string>

#include "serial/Version.h"

namespace towerloom {

struct Shell;

inline const std::string kWindowTitle = std::string("Towerloom v") + kVersionText;

// Runs the program on `shell` (published in the registry by the caller). Closing the main window
// ends the process inside the main loop; returns 0 only if the loop ever returns.
int runShell(Shell& shell);

}  // namespace towerloom
