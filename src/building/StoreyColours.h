// The colours a built storey is drawn in: one plain texel per drawing part and one for the cars.
// Plain data, so the GL textures of the window and the materials of an export share them.
#pragma once

#include <array>
#include <cstdint>

namespace towerloom {

constexpr int kMaterialTextureCount = 10;  // texture k is bound while part k of either storey is drawn
constexpr int kEntityTextureCount = 2;     // 0: lower storey's cars, 1: upper storey's cars

using Texel = std::array<std::uint8_t, 3>;  // red, green, blue

// The colour of material texture k (k in 0..9): it follows partTable entry k, not a layer.
const std::array<Texel, kMaterialTextureCount>& materialTexels();
// The colour of entity texture k (k in 0..1): the cars of the lower and of the upper storey.
const std::array<Texel, kEntityTextureCount>& entityTexels();

}  // namespace towerloom
