/*
 * Moves a layer's byte preview into a GL texture and draws that texture as a unit square. The
 * caller keeps the texture name: uploadPreview fills it in on first use, drawPreview takes it each
 * frame, and releasePreview ends its life.
 */
#include "viewer2d/PreviewTexture.h"

#include <GL/gl.h>

#include "layers/SubGenerator.h"
#include "world/GlTextureState.h"

namespace towerloom {

void uploadPreview(const SubGenerator& layer, unsigned& texture) {
    if (texture == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        texture = name;
    }
    // Declared before the bind and the alignment change, so it captures the caller's state rather
    // than ours.
    const SavedTextureState saved;

    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows of the byte buffer are not padded
    // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Keeps glTexImage2D from reading past the buffer: a 300 x 200 preview needs 60000 bytes.
    // Widening before the multiplication avoids int overflow.
    const bool full = layer.hasPreview() && layer.previewWidth > 0 && layer.previewHeight > 0 &&
                      layer.preview.size() >=
                          static_cast<std::size_t>(layer.previewWidth) * static_cast<std::size_t>(layer.previewHeight);
    if (full) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, layer.previewWidth, layer.previewHeight, 0, GL_LUMINANCE,
                     GL_UNSIGNED_BYTE, layer.preview.data());
    } else {
        const unsigned char grey = kEmptyPreviewGrey;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 1, 1, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, &grey);
    }
}

void drawPreview(unsigned texture) {
    GLint oldBinding = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldBinding);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(0.0f, 1.0f, 0.0f);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldBinding));
}

void releasePreview(unsigned texture) {
    if (texture == 0) return;
    const GLuint name = texture;
    glDeleteTextures(1, &name);
}

}  // namespace towerloom
