#include "viewer2d/Viewer2d.h"

#include <GL/gl.h>

namespace towerloom {

void Viewer2d::beginFrame() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace towerloom
