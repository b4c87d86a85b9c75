#include "world/GlResources.h"

#include <GL/gl.h>

#include "world/GlTextureState.h"

namespace towerloom {

namespace {

// Every texture is a single texel: nearest sampling gives exactly the colour linear filtering
// blends from four copies of it, at a quarter of the fetches for every pixel drawn.
void uploadTexel(unsigned texture, const Texel& texel) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texel.data());
}

}  // namespace

bool GlResources::createResources() {
    if (created) return false;
    created = true;

    lowerParts = 1;
    upperParts = 1 + kPartsPerStorey;
    glGenTextures(kMaterialTextureCount, materialTextures.data());
    glGenTextures(kEntityTextureCount, entityTextures.data());

    const SavedTextureState saved;
    for (int k = 0; k < kMaterialTextureCount; ++k) uploadTexel(materialTextures[k], materialTexels()[k]);
    for (int k = 0; k < kEntityTextureCount; ++k) uploadTexel(entityTextures[k], entityTexels()[k]);
    return true;
}

void GlResources::createMarkerTexture() {
    if (markerTexture != 0) return;
    GLuint name = 0;
    glGenTextures(1, &name);
    markerTexture = name;
    const SavedTextureState saved;
    uploadTexel(markerTexture, kMarkerTexel);
}

}  // namespace towerloom
