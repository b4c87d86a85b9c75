// GL resources of the 3D view: two blocks of drawing-part names (one per cached storey) and the
// single-texel textures that colour each drawing part, the cars and the character's marker. The
// colours are plain data (GL-free, testable); only the create functions talk to GL.
#pragma once

#include <array>
#include <cstdint>

#include "building/StoreyColours.h"

namespace towerloom {

constexpr int kPartsPerStorey = 10;  // part names per block, one per drawing part (kMaxDrawnParts)

constexpr Texel kMarkerTexel{128, 255, 255};  // the character's marker in the overview

// The level cache's GL resources; names are 0 until created.
struct GlResources {
    unsigned lowerParts = 0;  // first of 10 consecutive part names for the lower storey
    unsigned upperParts = 0;  // first of 10 consecutive part names for the upper storey
    std::array<unsigned, kMaterialTextureCount> materialTextures{};
    std::array<unsigned, kEntityTextureCount> entityTextures{};
    bool created = false;        // set by the first createResources; nothing is ever created twice
    unsigned markerTexture = 0;  // the marker's texture; 0 until createMarkerTexture

    // Names the two blocks of parts (1.. and 11..: the vertex buffers key parts by name alone, so
    // the names are no GL objects), creates the textures and uploads the texels, once; later
    // calls do nothing. Needs the GL context current. Leaves the texture binding and unpack
    // alignment as it found them. Returns true when it created the resources in this call.
    bool createResources();
    // Creates the marker texture and uploads kMarkerTexel, once; later calls do nothing. Needs the GL
    // context current. Leaves the texture binding and unpack alignment as it found them.
    void createMarkerTexture();
};

}  // namespace towerloom
