#include "building/StoreyColours.h"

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

}  // namespace

const std::array<Texel, kMaterialTextureCount>& materialTexels() { return kMaterialTexels; }

const std::array<Texel, kEntityTextureCount>& entityTexels() { return kEntityTexels; }

}  // namespace towerloom
