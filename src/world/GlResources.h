// GL objects of the 3D view: two blocks of display lists (one per cached storey) and the
// single-texel textures that colour each drawing part, the cars and the character's marker. The
// colours are plain data (GL-free, testable); only the create functions talk to GL.
#pragma once

#include <array>
#include <cstdint>

namespace towerloom {

constexpr int kListsPerStorey = 10;        // display lists per block, one per drawing part
constexpr int kMaterialTextureCount = 10;  // texture k is bound while list k of either storey is drawn
constexpr int kEntityTextureCount = 2;     // 0: lower storey's cars, 1: upper storey's cars

using Texel = std::array<std::uint8_t, 3>;  // red, green, blue

constexpr Texel kMarkerTexel{128, 255, 255};  // the character's marker in the overview

// The colour of material texture k (k in 0..9): it follows partTable entry k, not a layer.
const std::array<Texel, kMaterialTextureCount>& materialTexels();
// The colour of entity texture k (k in 0..1): the cars of the lower and of the upper storey.
const std::array<Texel, kEntityTextureCount>& entityTexels();

// The level cache's GL objects; names are 0 until created.
struct GlResources {
    unsigned lowerLists = 0;  // first of 10 consecutive list names for the lower storey
    unsigned upperLists = 0;  // first of 10 consecutive list names for the upper storey
    std::array<unsigned, kMaterialTextureCount> materialTextures{};
    std::array<unsigned, kEntityTextureCount> entityTextures{};
    bool created = false;  // set by the first createResources; nothing is ever created twice
    unsigned markerTexture = 0;  // the marker's texture; 0 until createMarkerTexture

    // Creates every object above and uploads the texels, once; later calls do nothing. Needs the GL
    // context current. Leaves the texture binding and unpack alignment as it found them.
    // Returns true when it created the objects in this call.
    bool createResources();
    // Creates the marker texture and uploads kMarkerTexel, once; later calls do nothing. Needs the GL
    // context current. Leaves the texture binding and unpack alignment as it found them.
    void createMarkerTexture();
};

}  // namespace towerloom
