#include "app/FrameDrawing.h"

#include <GL/gl.h>

#include "app/Application.h"

namespace towerloom {

void drawViewFrame(Application& app) {
    glViewport(0, 0, app.width, app.height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    app.activeView()->beginFrame();
    app.activeView()->render();
    glFlush();
}

}  // namespace towerloom
