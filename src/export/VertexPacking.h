// VertexPacking: an export primitive made ready for a file. Positions become 16-bit integers on a
// grid of 2^-k metres around the node's origin (KHR_mesh_quantization), normals 8-bit, corners
// equal after that merged into one vertex, and indices as small as the vertex count allows. The
// glTF writer stores these as they are; with compression it reorders them for the encoder first.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "export/ExportMesh.h"

namespace towerloom {

// One packed vertex: position in grid steps (x, y, z, 0) and unit normal times 127 (x, y, z, 0),
// both already in glTF's y-up frame.
struct PackedVertex {
    std::int16_t position[4];
    std::int8_t normal[4];
};
static_assert(sizeof(PackedVertex) == 12);

struct PackedPrimitive {
    int material = 0;
    std::vector<PackedVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::array<int, 3> low{}, high{};  // bounds of the positions, in grid steps
};

// The program's frame (z up) as glTF's (y up): (x, y, z) -> (x, z, -y), without negative zeros.
std::array<float, 3> yUp(float x, float y, float z);

// The finest grid step 2^-k (k <= 10) on which every position of `node`, taken from `origin`
// (y-up, metres), fits 16 bits.
float quantisationStep(const ExportNode& node, const std::array<float, 3>& origin);

// `primitive` on that grid: merged, and for compression `optimise`d (vertex cache, then fetch order).
PackedPrimitive packPrimitive(const ExportPrimitive& primitive, const std::array<float, 3>& origin, float step,
                              bool optimise);
// The same for the triangles `indices` (of `primitive`'s vertices) alone: vertices none of them
// names are left out.
PackedPrimitive packPrimitive(const ExportPrimitive& primitive, const std::vector<std::uint32_t>& indices,
                              const std::array<float, 3>& origin, float step, bool optimise);
// Reorders a packed primitive for the compressor: vertex cache, then fetch order.
void optimisePacked(PackedPrimitive& packed);
// One vertex as packPrimitive puts it on the grid: `position` and `normal` in the program's frame.
inline PackedVertex packVertex(const float* position, const float* normal, const std::array<float, 3>& origin,
                               float inverseStep);
// Packed vertices `raw` with the triangles `indices` merged where equal, as packPrimitive does
// (vertices no index names left out), `optimise`d when asked, with their bounds.
PackedPrimitive mergePacked(int material, const std::vector<PackedVertex>& raw,
                            const std::vector<std::uint32_t>& indices, bool optimise);

// Float vertices merged where position and normal are equal (the OBJ writer and the float nodes):
// `remap` gets the new index of every old vertex; returns the number of distinct ones.
std::size_t mergeVertices(const ExportPrimitive& primitive, std::vector<std::uint32_t>& remap);

// `v` kept within [-limit, limit], then the nearest whole number, halves away from zero. The
// collector hands on only finite positions and normals, so no NaN reaches the conversion.
inline int nearestWithin(float v, float limit) {
    const float kept = v < -limit ? -limit : (v > limit ? limit : v);
    return static_cast<int>(kept + std::copysign(0.5f, kept));
}

inline PackedVertex packVertex(const float* position, const float* normal, const std::array<float, 3>& origin,
                               float inverseStep) {
    constexpr float kRange = 32767.0f;
    // y up: (x, y, z) -> (x, z, -y); a negative zero rounds to 0 like any zero.
    const float q[3] = {position[0], position[2], -position[1]};
    const float m[3] = {normal[0], normal[2], -normal[1]};
    PackedVertex r{};
    for (size_t a = 0; a < 3; ++a) {
        r.position[a] = static_cast<std::int16_t>(nearestWithin((q[a] - origin[a]) * inverseStep, kRange));
        r.normal[a] = static_cast<std::int8_t>(nearestWithin(m[a] * 127.0f, 127.0f));
    }
    return r;
}

}  // namespace towerloom
