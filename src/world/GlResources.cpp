#include "world/GlResources.h"

#include <GL/gl.h>

#include "world/GlTextureState.h"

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

    const SavedTextureState saved;
    for (int k = 0; k < kMaterialTextureCount; ++k) uploadTexel(materialTextures[k], kMaterialTexels[k]);
    for (int k = 0; k < kEntityTextureCount; ++k) uploadTexel(entityTextures[k], kEntityTexels[k]);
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
