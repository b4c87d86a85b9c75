// An offscreen colour + depth target of a chosen size for GL tests of the views, so that what
// they draw can be read back whatever size (or visibility) the test program's window has.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace towerloom::testing {

using Rgb = std::array<int, 3>;

class Offscreen {
public:
    Offscreen(int width, int height) : width_(width), height_(height) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(2, rb_);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb_[1]);
        complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glViewport(0, 0, width, height);
    }
    ~Offscreen() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, rb_);
        glDeleteFramebuffers(1, &fbo_);
    }
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    bool complete() const { return complete_; }

    // Clears colour and depth the way the display callback does before a frame.
    void clear() const {
        glClearDepth(1.0);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Pixels bottom-up, rows of width.
    std::vector<Rgb> read() const {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(width_) * height_ * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, bytes.data());
        std::vector<Rgb> out(static_cast<std::size_t>(width_) * height_);
        for (std::size_t k = 0; k < out.size(); ++k) out[k] = {bytes[3 * k], bytes[3 * k + 1], bytes[3 * k + 2]};
        return out;
    }

    // Writes the pixels as a binary PPM (top row first) for a person to look at.
    void save(const std::string& path) const {
        const auto px = read();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return;
        std::fprintf(f, "P6\n%d %d\n255\n", width_, height_);
        for (int y = height_ - 1; y >= 0; --y)
            for (int x = 0; x < width_; ++x) {
                const Rgb& c = px[static_cast<std::size_t>(y) * width_ + x];
                const unsigned char b[3] = {static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]),
                                            static_cast<unsigned char>(c[2])};
                std::fwrite(b, 1, 3, f);
            }
        std::fclose(f);
    }

    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_;
    int height_;
    GLuint fbo_ = 0;
    GLuint rb_[2] = {0, 0};
    bool complete_ = false;
};

}  // namespace towerloom::testing
