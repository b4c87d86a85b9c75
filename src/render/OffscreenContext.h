// OffscreenContext: a GL context with no window and no X server (EGL on Mesa's surfaceless
// platform, compatibility profile, so the fixed-function drawing of the window works as is),
// drawing into a pbuffer of a given size and reading the picture back.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace towerloom {

class OffscreenContext {
public:
    // Makes the context current on this thread; check ok() (and error()) before drawing.
    OffscreenContext(int width, int height);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }  // why the context could not be made
    int width() const { return width_; }
    int height() const { return height_; }

    // The drawn picture: rows top first, RGB (glReadPixels of the pbuffer, flipped).
    std::vector<unsigned char> readPixels() const;

private:
    struct Egl;
    std::unique_ptr<Egl> egl_;
    int width_;
    int height_;
    bool ok_ = false;
    std::string error_;
};

}  // namespace towerloom
