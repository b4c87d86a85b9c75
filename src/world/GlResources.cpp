#include "world/GlResources.h"

#include <GL/gl.h>

namespace towerloom {

namespace {

// Walls, ceilings and floors of the first three-part layer, again for the second, then darker
// tones for whatever follows.
constexpr std::array<Texel, kMaterialTextureCount> kMaterialTexels{{
    {140, 151, 155},
    {202, 132, 0},
    {132, 74, 47},
    {140, 151, 155},
    {202, 132, 0},
    {132, 74, 47},
    {68, 68, 0},
    {68, 0, 68},
    {68, 68, 0},
    {68, 0, 68},
}};

// Dark teal cars in both storeys.
constexpr std::array<Texel, kEntityTextureCount> kEntityTexels{{{0, 64, 64}, {0, 64, 64}}};

void uploadTexel(unsigned texture, const Texel& texel) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texel.data());
}

}  // namespace

const std::array<Texel, kMaterialTextureCount>& materialTexels() { return kMaterialTexels; }

const std::array<Texel, kEntityTextureCount>& entityTexels() { return kEntityTexels; }

bool GlResources::createResources() {
    if (created) return false;
    created = true;

    lowerLists = glGenLists(kListsPerStorey);
    upperLists = glGenLists(kListsPerStorey);
    glGenTextures(kMaterialTextureCount, materialTextures.data());
    glGenTextures(kEntityTextureCount, entityTextures.data());

    GLint oldBinding = 0;
    GLint oldAlignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldBinding);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &oldAlignment);
    for (int k = 0; k < kMaterialTextureCount; ++k) uploadTexel(materialTextures[k], kMaterialTexels[k]);
    for (int k = 0; k < kEntityTextureCount; ++k) uploadTexel(entityTextures[k], kEntityTexels[k]);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldBinding));
    glPixelStorei(GL_UNPACK_ALIGNMENT, oldAlignment);
    return true;
}

}  // namespace towerloom
