/*
 * Sets GL's starting state and draws whole frames; with depth cleared to 1.0 and compared by
 * GL_LESS, the first of two fragments at equal depth stays.
 */
#include "world/GlFrame.h"

#include <GL/gl.h>

#include "layers/ViewPort.h"

namespace towerloom {

void applyStartGlState() {
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_NORMALIZE);
}

void drawFrame(ViewPort& view, int width, int height) {
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    view.beginFrame();
    view.render();
    glFlush();
}

}  // namespace towerloom
