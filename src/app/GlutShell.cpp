#include "app/GlutShell.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <string>

#include "app/FrameDrawing.h"
#include "app/FrameLoop.h"
#include "app/Input.h"
#include "app/NavOverlayBuild.h"
#include "app/NavOverlayDrawing.h"
#include "app/OverlayDrawing.h"
#include "app/Overlays.h"
#include "app/PanelLayout.h"
#include "app/PanelWindow.h"
#include "app/Registry.h"
#include "app/ScreenshotCapture.h"
#include "app/Shell.h"
#include "app/WindowCloseWatch.h"
#include "platform/Sleep.h"
#include "world/GlFrame.h"

namespace towerloom {

static_assert(kButtonLeft == GLUT_LEFT_BUTTON && kButtonMiddle == GLUT_MIDDLE_BUTTON &&
              kButtonRight == GLUT_RIGHT_BUTTON);
static_assert(kButtonDown == GLUT_DOWN && kButtonUp == GLUT_UP);
static_assert(kModifierShift == GLUT_ACTIVE_SHIFT && kModifierCtrl == GLUT_ACTIVE_CTRL &&
              kModifierAlt == GLUT_ACTIVE_ALT);
static_assert(kSpecialKeyF1 == GLUT_KEY_F1 && kSpecialKeyF3 == GLUT_KEY_F3 && kSpecialKeyF4 == GLUT_KEY_F4 &&
              kSpecialKeyF9 == GLUT_KEY_F9);

namespace {

FrameLoop& frameLoop() {
    static FrameLoop loop(sleepMilliseconds);
    return loop;
}

// Callbacks only run inside runShell, while the registry holds the Shell.
Shell& shell() { return *theShell(); }

void onDisplay() {
    drawViewFrame(shell().app);
    // Here only: F9 draws the frame alone, without any overlay. The reach is drawn into the
    // scene's depth, so it comes first, while the frame's matrices are current.
    drawNavOverlay(shell().app);
    drawOverlays(shell().app);
    glutSwapBuffers();
    shell().app.frameShown();
}

void onIdle() {
    Application& app = shell().app;
    // Views may build vertex buffers and textures while updating, and a dialog's answer may load
    // a scene: do it in the main window.
    glutSetWindow(app.window);
    if (takeWindowCloseRequest()) {
        if (app.hooks.closeRequested) {
            app.hooks.closeRequested();
        } else {
            leaveShell();
        }
    }
    if (app.hooks.pollDialogs && app.hooks.pollDialogs()) {
        app.flushRefresh();  // a dialog's answer is an event of its own
        app.requestRedraw();
        panel_window::requestFrames();
    }
    // A key held when a dialog took the keyboard never sees its release: let nothing stay held.
    if (app.modal()) app.keyDown.fill(0);
    panel_window::onIdle();
    glutSetWindow(app.window);
    pollNavOverlay(app);  // a finished reach asks for a frame; the tick below draws it
    frameLoop().tick(app);
}

void onReshape(int windowWidth, int windowHeight) {
    Shell& s = shell();
    const PanelLayout layout = layoutPanel(windowWidth, windowHeight);
    panel_window::place(windowWidth, windowHeight);
    glViewport(0, 0, layout.viewWidth, layout.viewHeight);
    s.app.resize(layout.viewWidth, layout.viewHeight);
    s.app.requestRedraw();
}

// The end of an input event over the view: the one refresh it asked for runs, and the view and
// the panel may show something new.
void inputArrived() {
    Application& app = shell().app;
    app.flushRefresh();
    app.requestRedraw();
    panel_window::requestFrames();
}

void onKeyDown(unsigned char key, int, int) {
    shell().keyDown(key, glutGetModifiers());
    inputArrived();
}
void onKeyUp(unsigned char key, int, int) {
    shell().keyUp(key);
    inputArrived();
}
void onSpecialKey(int key, int, int) {
    shell().specialKey(key);
    inputArrived();
}

void onMouseButton(int button, int state, int x, int y) {
    // The modifier state is only defined inside input callbacks, and only read at a press.
    const int modifiers = state == GLUT_DOWN ? glutGetModifiers() : 0;
    shell().mouseButton(button, state, x, y, modifiers);
    inputArrived();
}

void onMouseMotion(int x, int y) {
    shell().mouseMotion(x, y);
    inputArrived();  // a Shift+drag changes the value the panel shows
}

}  // namespace

void leaveShell() { glutLeaveMainLoop(); }

int runShell(Shell& s) {
    Application& app = s.app;
    int argc = 0;
    char* argv[] = {nullptr};
    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_EXIT);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(kInitialWindowWidth, kInitialWindowHeight);
    const int mainWindow = glutCreateWindow(kWindowTitle.c_str());
    // Closing the window may have to ask first; without the watch it ends the program at once.
    watchWindowClose();

    applyStartGlState();
    glutIgnoreKeyRepeat(1);

    glutKeyboardFunc(onKeyDown);
    glutKeyboardUpFunc(onKeyUp);
    glutSpecialFunc(onSpecialKey);
    glutMouseFunc(onMouseButton);
    glutReshapeFunc(onReshape);
    glutMotionFunc(onMouseMotion);
    glutDisplayFunc(onDisplay);

    panel_window::create(mainWindow, s);
    glutIdleFunc(onIdle);

    app.window = mainWindow;
    app.hooks.postRedisplay = [mainWindow] {
        glutSetWindow(mainWindow);
        glutPostRedisplay();
    };
    app.hooks.screenshot = [&app](int width, int height) {
        // The picture on screen, drawn again into the back buffer (no swap) right before the read.
        const std::string path = writeScreenshot(app.window, width, height, [&app] { drawViewFrame(app); });
        app.showMessage(screenshotMessage(path));
    };
    if (app.hooks.buildPanel) app.hooks.buildPanel();
    glutSetWindow(mainWindow);

    const PanelLayout layout = layoutPanel(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
    glViewport(0, 0, layout.viewWidth, layout.viewHeight);
    app.resize(layout.viewWidth, layout.viewHeight);

    if (app.hooks.resetScene) app.hooks.resetScene();
    app.flushRefresh();  // building the panel and the first scene is one event
    panel_window::requestFrames();

    glutMainLoop();
    return 0;
}

}  // namespace towerloom
