/*
 * Brings EGL up step by step without a window: display, configuration, pbuffer, API, context, then
 * making it current. A step that fails sets error_ and returns from the constructor with ok_ still
 * false, leaving the handles made so far for the destructor to release. readPixels() reads the
 * pbuffer through the current context, so it needs a successful construction and the same context
 * still current on the calling thread.
 */
#include "render/OffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstring>

namespace towerloom {

// Keeps the EGL types out of the header. The EGL_NO_ values mark what was not created, which the
// destructor relies on.
struct OffscreenContext::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

OffscreenContext::OffscreenContext(int width, int height)
    : egl_(std::make_unique<Egl>()), width_(width), height_(height) {
    // Extension functions are looked up at run time; a null result is handled before the first
    // call through the pointer.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        error_ = "EGL has no eglGetPlatformDisplayEXT";
        return;
    }
    egl_->display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (egl_->display == EGL_NO_DISPLAY || !eglInitialize(egl_->display, nullptr, nullptr)) {
        error_ = "cannot open Mesa's surfaceless EGL display";
        return;
    }
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE,    EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 24,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,  EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    // eglChooseConfig can succeed with no match, so the count is tested too.
    if (!eglChooseConfig(egl_->display, configAttributes, &config, 1, &found) || found < 1) {
        error_ = "no EGL configuration with a pbuffer, RGB8 and a depth buffer";
        return;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    egl_->surface = eglCreatePbufferSurface(egl_->display, config, surfaceAttributes);
    if (egl_->surface == EGL_NO_SURFACE) {
        error_ = "cannot make a " + std::to_string(width) + " x " + std::to_string(height) + " pbuffer";
        return;
    }
    // EGL's default API is OpenGL ES; the binding must come before eglCreateContext, which makes a
    // context for the API bound at that moment.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error_ = "EGL cannot bind desktop OpenGL";
        return;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                        EGL_NONE};
    egl_->context = eglCreateContext(egl_->display, config, EGL_NO_CONTEXT, contextAttributes);
    if (egl_->context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(egl_->display, egl_->surface, egl_->surface, egl_->context)) {
        error_ = "cannot make a compatibility-profile OpenGL context current";
        return;
    }
    glViewport(0, 0, width, height);
    // Reached only when every step above has succeeded.
    ok_ = true;
}

OffscreenContext::~OffscreenContext() {
    if (egl_->display == EGL_NO_DISPLAY) return;
    // A context that is current is not destroyed at once, so it is released from the thread first.
    eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (egl_->context != EGL_NO_CONTEXT) eglDestroyContext(egl_->display, egl_->context);
    if (egl_->surface != EGL_NO_SURFACE) eglDestroySurface(egl_->display, egl_->surface);
    eglTerminate(egl_->display);
}

std::vector<unsigned char> OffscreenContext::readPixels() const {
    std::vector<unsigned char> bottomUp(static_cast<size_t>(width_) * height_ * 3);
    glFinish();
    // The default alignment of 4 would pad rows: at width 5, a row of 15 bytes would take 16, and
    // the picture would no longer fit the tight buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<unsigned char> topDown(bottomUp.size());
    const size_t row = static_cast<size_t>(width_) * 3;
    // OpenGL returns the bottom row first. With height 3, rows 0, 1, 2 go to 2, 1, 0.
    for (int y = 0; y < height_; ++y)
        std::memcpy(&topDown[static_cast<size_t>(height_ - 1 - y) * row], &bottomUp[static_cast<size_t>(y) * row], row);
    return topDown;
}

}  // namespace towerloom
