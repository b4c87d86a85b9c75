#include "app/PanelWindow.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <cfloat>

#include <backends/imgui_impl_glut.h>
#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>

#include "app/PanelLayout.h"
#include "app/Shell.h"

namespace towerloom::panel_window {

namespace {

int gMainWindow = 0;
int gPanelWindow = 0;
Shell* gShell = nullptr;
int gFramesDue = 0;  // panel frames still to draw after the last event; ImGui settles within a few
int gIdleTicks = 0;
int gQuietFramesLeft = 0;  // quiet frames still to draw after the last event (tooltips that wait for rest)
bool gEventFrame = false;  // the frame being drawn follows an event: a widget may act in it

// A press and its release that arrive between two panel frames would cancel out before ImGui
// sees them (a quick tap or click); the release then waits until a frame has seen the press.
bool gPressSeen = true;
struct PendingRelease {
    bool pending = false;
    int button = 0;
    int x = 0;
    int y = 0;
};
PendingRelease gRelease;

// Frames drawn after any event, and the idle ticks between redraws when nothing happens (about 2
// per s) for a while after the last event, or as long as a text field is being typed in (its cursor
// blinks); then the panel draws nothing until the next event.
constexpr int kFramesAfterEvent = 3;
constexpr int kTicksBetweenQuietFrames = 30;
constexpr int kQuietFramesAfterEvent = 10;

// A dialog is open: the panel ignores input as the view does.
bool modal() { return gShell != nullptr && gShell->app.modal(); }

// Panel background: a light grey like the rest of the panel's light theme.
constexpr float kPanelClear[4] = {0.86f, 0.86f, 0.86f, 1.0f};

void display() {
    ImGuiIO& io = ImGui::GetIO();
    const int width = glutGet(GLUT_WINDOW_WIDTH);
    const int height = glutGet(GLUT_WINDOW_HEIGHT);
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));

    ImGui_ImplOpenGL2_NewFrame();
    const int frameBefore = ImGui::GetFrameCount();
    ImGui_ImplGLUT_NewFrame();
    if (ImGui::GetFrameCount() == frameBefore) ImGui::NewFrame();  // backends differ on who starts the frame

    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(io.DisplaySize);
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                        ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("##panel", nullptr, kFlags);
    if (gShell != nullptr && gShell->app.hooks.drawPanel) {
        gShell->app.hooks.drawPanel();
        // A widget's action is the panel's event: the one refresh it asked for runs now, in the
        // views' context, which the panel shares.
        gShell->app.flushRefresh();
    }
    if (gShell != nullptr && !gShell->app.notice.empty()) {
        ImGui::Separator();
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.7f, 0.0f, 0.0f, 1.0f));
        ImGui::TextWrapped("%s", gShell->app.notice.c_str());
        ImGui::PopStyleColor();
    }
    ImGui::End();
    ImGui::Render();

    // The context is shared with the views: leave their viewport and clear colour as found.
    glPushAttrib(GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, width, height);
    glClearColor(kPanelClear[0], kPanelClear[1], kPanelClear[2], kPanelClear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    glPopAttrib();
    glutSwapBuffers();

    gPressSeen = true;
    if (gRelease.pending) {
        gRelease.pending = false;
        ImGui_ImplGLUT_MouseFunc(gRelease.button, GLUT_UP, gRelease.x, gRelease.y);
    }
    // A widget may have changed what the view shows (a layer, the window size, a mode): draw it.
    if (gEventFrame && gShell != nullptr) gShell->app.requestRedraw();
}

void mouse(int button, int state, int x, int y) {
    if (modal()) return;
    if (state == GLUT_UP && !gPressSeen) {
        gRelease = PendingRelease{true, button, x, y};
    } else {
        if (state == GLUT_DOWN) gPressSeen = false;
        ImGui_ImplGLUT_MouseFunc(button, state, x, y);
    }
    requestFrames();
}

void motion(int x, int y) {
    if (modal()) return;
    ImGui_ImplGLUT_MotionFunc(x, y);
    requestFrames();
}

void wheel(int button, int direction, int x, int y) {
    if (modal()) return;
    ImGui_ImplGLUT_MouseWheelFunc(button, direction, x, y);
    requestFrames();
}

// A pointer that leaves the panel must not leave a widget looking hovered: ImGui only learns
// where the pointer is from motion over the subwindow, so tell it the pointer is nowhere.
void entry(int state) {
    if (state == GLUT_LEFT) ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    requestFrames();
}

void reshape(int width, int height) {
    ImGui_ImplGLUT_ReshapeFunc(width, height);
    requestFrames();
}

// Keys typed over the panel reach the views unless an ImGui widget is taking text; releases
// always do, so that no key stays held in the walking table.
void keyboard(unsigned char key, int x, int y) {
    if (modal()) return;
    ImGui_ImplGLUT_KeyboardFunc(key, x, y);
    requestFrames();
    if (gShell != nullptr && !ImGui::GetIO().WantCaptureKeyboard) {
        gShell->keyDown(key, glutGetModifiers());
        gShell->app.flushRefresh();
    }
}

void keyboardUp(unsigned char key, int x, int y) {
    ImGui_ImplGLUT_KeyboardUpFunc(key, x, y);
    requestFrames();
    if (gShell != nullptr) gShell->keyUp(key);
}

void special(int key, int x, int y) {
    if (modal()) return;
    ImGui_ImplGLUT_SpecialFunc(key, x, y);
    requestFrames();
    if (gShell != nullptr && !ImGui::GetIO().WantCaptureKeyboard) {
        gShell->specialKey(key);
        gShell->app.flushRefresh();
    }
}

}  // namespace

void create(int mainWindow, Shell& shell) {
    gMainWindow = mainWindow;
    gShell = &shell;
    glutSetWindow(mainWindow);
    const PanelLayout layout = layoutPanel(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));

    // One GL context for the views and the panel: panel actions that rebuild a view's vertex
    // buffers or textures run while the panel is current, and must land in the views' context.
    glutSetOption(GLUT_RENDERING_CONTEXT, GLUT_USE_CURRENT_CONTEXT);
    gPanelWindow = glutCreateSubWindow(mainWindow, layout.panelX, 0, kPanelWidth, layout.panelHeight);
    glutSetOption(GLUT_RENDERING_CONTEXT, GLUT_CREATE_NEW_CONTEXT);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the panel's layout is fixed; write no imgui.ini
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
    // The light theme's popups are slightly translucent: an open combo box would show the
    // widgets behind its list faintly through it.
    ImGui::GetStyle().Colors[ImGuiCol_PopupBg].w = 1.0f;
    ImGui_ImplGLUT_Init();
    ImGui_ImplGLUT_InstallFuncs();
    ImGui_ImplOpenGL2_Init();
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutKeyboardUpFunc(keyboardUp);
    glutSpecialFunc(special);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
    glutPassiveMotionFunc(motion);
    glutMouseWheelFunc(wheel);
    glutEntryFunc(entry);
    glutReshapeFunc(reshape);
    io.DisplaySize = ImVec2(static_cast<float>(kPanelWidth), static_cast<float>(layout.panelHeight));

    glutSetWindow(mainWindow);
}

void place(int windowWidth, int windowHeight) {
    if (gPanelWindow == 0) return;
    const PanelLayout layout = layoutPanel(windowWidth, windowHeight);
    glutSetWindow(gPanelWindow);
    glutPositionWindow(layout.panelX, 0);
    glutReshapeWindow(kPanelWidth, layout.panelHeight);
    glutSetWindow(gMainWindow);
}

void requestFrames() {
    gFramesDue = kFramesAfterEvent;
    gQuietFramesLeft = kQuietFramesAfterEvent;
}

void onIdle() {
    if (gPanelWindow == 0) return;
    ++gIdleTicks;
    if (gFramesDue == 0) {
        if (gIdleTicks < kTicksBetweenQuietFrames) return;
        const bool typing = ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantTextInput;
        if (gQuietFramesLeft == 0 && !typing) return;
        if (gQuietFramesLeft > 0) --gQuietFramesLeft;
    }
    gEventFrame = gFramesDue > 0;
    if (gFramesDue > 0) --gFramesDue;
    gIdleTicks = 0;
    glutPostWindowRedisplay(gPanelWindow);
}

int window() { return gPanelWindow; }

}  // namespace towerloom::panel_window
