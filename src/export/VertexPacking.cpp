/*
 * Turns float mesh primitives into compact indexed ones on a 16-bit grid. A caller first gets one
 * step for the whole node from quantisationStep, then hands that step and the same origin to
 * packPrimitive for its primitives. Both packPrimitive forms go through packNamed, which rounds
 * the vertices, and mergePacked, which merges equal ones, optionally reorders them and takes their
 * bounds. mergeVertices stands apart: it merges unrounded floats and fills only a remap table.
 */
#include "export/VertexPacking.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>

namespace towerloom {

namespace {

constexpr int kFinestGridShift = 9;  // positions on 1/512 m: under a millimetre off
constexpr float kPackedPositionRange = 32767.0f;

}  // namespace

// Adding 0.0f turns a negative zero into a positive one; negating y would make a new one from 0,
// hence the test.
std::array<float, 3> yUp(float x, float y, float z) { return {x + 0.0f, z + 0.0f, y == 0.0f ? 0.0f : -y}; }

// Starts at 1/512 m and doubles until the farthest coordinate fits. A reach of 100 m is 51200
// steps at 1/512, too many, so the step becomes 1/256 and the reach 25600 steps. A node without
// positions keeps the finest step.
float quantisationStep(const ExportNode& node, const std::array<float, 3>& origin) {
    // The origin in the program's frame: (x, y, z) = (x', -z', y').
    const float from[3] = {origin[0], -origin[2], origin[1]};
    float reach = 0.0f;
    for (const ExportPrimitive& p : node.primitives)
        for (size_t k = 0; k < p.positions.size(); ++k)
            reach = std::max(reach, std::fabs(p.positions[k] - from[k % 3]));
    // One grid step is held back from the 16-bit range as room for rounding; the 1e30 bound ends
    // the loop even for an infinite reach.
    float step = std::ldexp(1.0f, -kFinestGridShift);
    while (reach / step > kPackedPositionRange - 1.0f && step < 1e30f) step *= 2.0f;
    return step;
}

namespace {

// packPrimitive's work; with `every`, all vertices are named by the indices (none to look for).
PackedPrimitive packNamed(const ExportPrimitive& primitive, const std::vector<std::uint32_t>& indices,
                          const std::array<float, 3>& origin, float step, bool optimise, bool every) {
    const size_t count = primitive.vertexCount();
    std::vector<PackedVertex> raw(count);
    const float inverse = 1.0f / step;
    // Only the vertices the triangles name: those of the parts stored apart are left to them.
    std::vector<bool> named(every ? 0 : count);
    for (const std::uint32_t index : indices)
        if (!every && index < count) named[index] = true;
    // Skipped vertices stay zeroed but keep their slots, so the indices still match `raw`.
    for (size_t v = 0; v < count; ++v)
        if (every || named[v])
            raw[v] = packVertex(&primitive.positions[3 * v], &primitive.normals[3 * v], origin, inverse);
    return mergePacked(primitive.material, raw, indices, optimise);
}

}  // namespace

PackedPrimitive packPrimitive(const ExportPrimitive& primitive, const std::array<float, 3>& origin, float step,
                              bool optimise) {
    return packNamed(primitive, primitive.indices, origin, step, optimise, true);
}

// The order matters: the first call reorders triangles, and the second lays out vertices in the
// order those triangles first use them. Both work in place.
void optimisePacked(PackedPrimitive& packed) {
    meshopt_optimizeVertexCache(packed.indices.data(), packed.indices.data(), packed.indices.size(),
                                packed.vertices.size());
    meshopt_optimizeVertexFetch(packed.vertices.data(), packed.indices.data(), packed.indices.size(),
                                packed.vertices.data(), packed.vertices.size(), sizeof(PackedVertex));
}

PackedPrimitive packPrimitive(const ExportPrimitive& primitive, const std::vector<std::uint32_t>& indices,
                              const std::array<float, 3>& origin, float step, bool optimise) {
    return packNamed(primitive, indices, origin, step, optimise, false);
}

PackedPrimitive mergePacked(int material, const std::vector<PackedVertex>& raw,
                            const std::vector<std::uint32_t>& indices, bool optimise) {
    PackedPrimitive out;
    out.material = material;
    const size_t count = raw.size();
    // Vertices no index names get no place (the remap leaves them out).
    std::vector<unsigned int> remap(count);
    // Vertices are compared byte by byte, so the unused fourth components must be zero, as
    // packVertex leaves them.
    const size_t unique = meshopt_generateVertexRemap(remap.data(), indices.data(), indices.size(), raw.data(), count,
                                                      sizeof(PackedVertex));
    out.indices.resize(indices.size());
    meshopt_remapIndexBuffer(out.indices.data(), indices.data(), indices.size(), remap.data());
    out.vertices.resize(unique);
    meshopt_remapVertexBuffer(out.vertices.data(), raw.data(), count, sizeof(PackedVertex), remap.data());
    if (optimise) optimisePacked(out);
    // Bounds start inverted and are taken after merging, so unnamed vertices don't widen them;
    // with no vertices, low stays above high.
    out.low = {32767, 32767, 32767};
    out.high = {-32767, -32767, -32767};
    for (const PackedVertex& v : out.vertices) {
        for (int a = 0; a < 3; ++a) {
            out.low[a] = std::min<int>(out.low[a], v.position[a]);
            out.high[a] = std::max<int>(out.high[a], v.position[a]);
        }
    }
    return out;
}

std::size_t mergeVertices(const ExportPrimitive& primitive, std::vector<std::uint32_t>& remap) {
    const size_t count = primitive.vertexCount();
    // Position and normal sit side by side so that one comparison covers both; corners sharing a
    // position but not a normal stay separate.
    std::vector<float> interleaved(count * 6);
    for (size_t v = 0; v < count; ++v) {
        std::copy_n(&primitive.positions[3 * v], 3, &interleaved[6 * v]);
        std::copy_n(&primitive.normals[3 * v], 3, &interleaved[6 * v + 3]);
    }
    remap.resize(count);
    return meshopt_generateVertexRemap(remap.data(), primitive.indices.data(), primitive.indices.size(),
                                       interleaved.data(), count, 6 * sizeof(float));
}

}  // namespace towerloom
