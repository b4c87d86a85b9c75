#include "ui/ControlPanel.h"

#include <GL/freeglut.h>

#include <cmath>

namespace towerloom {
namespace {

void redrawWindow(int window) { glutPostWindowRedisplay(window); }

// The panel draws in a GLUT window only when something happens there; a tooltip due later needs
// a frame of its own. Asked for while a frame is drawn, so the current window is the panel's.
void redrawPanelAfter(double seconds) {
    if (glutGet(GLUT_INIT_STATE) == 0) return;
    const int window = glutGetWindow();
    if (window == 0) return;
    // One millisecond late rather than early: a frame just before the delay shows nothing.
    glutTimerFunc(static_cast<unsigned>(std::ceil(seconds * 1000.0)) + 1u, redrawWindow, window);
}

}  // namespace

ControlPanel::ControlPanel(PanelHost& host) : model_(host), view_(model_) { view_.setWakeUp(redrawPanelAfter); }

}  // namespace towerloom
