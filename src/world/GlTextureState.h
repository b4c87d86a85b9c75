// SavedTextureState: keeps a texture upload from leaking GL state. Saves the GL_TEXTURE_2D
// binding and the unpack alignment when made and restores both when it goes out of scope, so
// the views and the panel never see another pass's texture or row alignment. Needs the GL
// context current for its whole life.
#pragma once

#include <GL/gl.h>

namespace towerloom {

class SavedTextureState {
public:
    SavedTextureState() {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding_);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
    }
    ~SavedTextureState() {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(binding_));
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
    }
    SavedTextureState(const SavedTextureState&) = delete;
    SavedTextureState& operator=(const SavedTextureState&) = delete;

private:
    GLint binding_ = 0;
    GLint alignment_ = 4;  // GL's initial value
};

}  // namespace towerloom
