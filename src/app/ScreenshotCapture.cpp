#include "app/ScreenshotCapture.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include "platform/DataDirectory.h"
#include "tools/ScreenshotFile.h"

namespace towerloom {

void readBackBufferBgr(int width, int height, std::uint8_t* out) {
    GLint readBuffer = GL_BACK;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);  // rows of width * 3 bytes are whole words: width is a multiple of 4
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, out);
    glReadBuffer(static_cast<GLenum>(readBuffer));
    glPopClientAttrib();
}

std::string writeScreenshot(int mainWindow, int viewWidth, int viewHeight, const std::function<void()>& drawFrame) {
    const int previous = glutGetWindow();
    // F9 may arrive through the panel's subwindow; the picture is the main window's.
    if (mainWindow != 0 && previous != mainWindow) glutSetWindow(mainWindow);
    if (drawFrame) drawFrame();
    const std::string path =
        saveScreenshot(programDataFolders().data, localDateToday(), viewWidth, viewHeight, readBackBufferBgr);
    if (previous != 0 && previous != glutGetWindow()) glutSetWindow(previous);
    return path;
}

}  // namespace towerloom
