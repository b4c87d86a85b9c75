// WindowCloseWatch: the window manager's request to close the main window (the title bar's close
// button: a WM_DELETE_WINDOW message), taken before freeglut sees it. freeglut destroys a window
// on that message whatever its close action, after its close callback has run, so a program that
// has to ask first ("save the changes?") must keep the message from it.
#pragma once

namespace towerloom {

// Watches the X window of the GL context current now (the main window right after it is made).
// False when there is none (the close then ends the program, as freeglut does by itself).
bool watchWindowClose();
// True once for every close request that arrived since the last call.
bool takeWindowCloseRequest();

}  // namespace towerloom
