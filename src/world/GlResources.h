// GL objects of the 3D view: two blocks of display lists (one per cached storey) and the
// single-texel textures that colour each drawing part, the cars and the character's marker. The
// colours are plain data (GL-free, testable); only the create functions talk to GL.
#pragma once

#include <array>
#include <cstdint>

#include "building/StoreyColours.h"

namespace towerloom {

constexpr int kListsPerStorey = 10;        // display lists per block, one per drawing part

constexpr Texel kMarkerTexel{128, 255, 255};  // the character's marker in the overview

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
