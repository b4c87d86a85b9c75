#include "export/VertexPacking.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>

namespace towerloom {

namespace {

constexpr int kFinestGridShift = 9;  // positions on 1/512 m: under a millimetre off
constexpr float kPackedPositionRange = 32767.0f;

// `v` kept within [-limit, limit], then the nearest whole number, halves away from zero. The
// collector hands on only finite positions and normals, so no NaN reaches the conversion.
int nearestWithin(float v, float limit) {
    const float kept = v < -limit ? -limit : (v > limit ? limit : v);
    return static_cast<int>(kept + std::copysign(0.5f, kept));
}

}  // namespace

std::array<float, 3> yUp(float x, float y, float z) { return {x + 0.0f, z + 0.0f, y == 0.0f ? 0.0f : -y}; }

float quantisationStep(const ExportNode& node, const std::array<float, 3>& origin) {
    // The origin in the program's frame: (x, y, z) = (x', -z', y').
    const float from[3] = {origin[0], -origin[2], origin[1]};
    float reach = 0.0f;
    for (const ExportPrimitive& p : node.primitives)
        for (size_t k = 0; k < p.positions.size(); ++k)
            reach = std::max(reach, std::fabs(p.positions[k] - from[k % 3]));
    float step = std::ldexp(1.0f, -kFinestGridShift);
    while (reach / step > kPackedPositionRange - 1.0f && step < 1e30f) step *= 2.0f;
    return step;
}

PackedPrimitive packPrimitive(const ExportPrimitive& primitive, const std::array<float, 3>& origin, float step,
                              bool optimise) {
    return packPrimitive(primitive, primitive.indices, origin, step, optimise);
}

void optimisePacked(PackedPrimitive& packed) {
    meshopt_optimizeVertexCache(packed.indices.data(), packed.indices.data(), packed.indices.size(),
                                packed.vertices.size());
    meshopt_optimizeVertexFetch(packed.vertices.data(), packed.indices.data(), packed.indices.size(),
                                packed.vertices.data(), packed.vertices.size(), sizeof(PackedVertex));
}

PackedPrimitive packPrimitive(const ExportPrimitive& primitive, const std::vector<std::uint32_t>& indices,
                              const std::array<float, 3>& origin, float step, bool optimise) {
    PackedPrimitive out;
    out.material = primitive.material;
    const size_t count = primitive.vertexCount();
    std::vector<PackedVertex> raw(count);
    const float inverse = 1.0f / step;
    for (size_t v = 0; v < count; ++v) {
        const float* p = &primitive.positions[3 * v];
        const float* n = &primitive.normals[3 * v];
        const std::array<float, 3> q = yUp(p[0], p[1], p[2]);
        const std::array<float, 3> m = yUp(n[0], n[1], n[2]);
        PackedVertex& r = raw[v];
        for (int a = 0; a < 3; ++a) {
            r.position[a] =
                static_cast<std::int16_t>(nearestWithin((q[a] - origin[a]) * inverse, kPackedPositionRange));
            r.normal[a] = static_cast<std::int8_t>(nearestWithin(m[a] * 127.0f, 127.0f));
        }
        r.position[3] = 0;
        r.normal[3] = 0;
    }
    // Vertices no index names get no place (the remap leaves them out).
    std::vector<unsigned int> remap(count);
    const size_t unique = meshopt_generateVertexRemap(remap.data(), indices.data(), indices.size(), raw.data(), count,
                                                      sizeof(PackedVertex));
    out.indices.resize(indices.size());
    meshopt_remapIndexBuffer(out.indices.data(), indices.data(), indices.size(), remap.data());
    out.vertices.resize(unique);
    meshopt_remapVertexBuffer(out.vertices.data(), raw.data(), count, sizeof(PackedVertex), remap.data());
    if (optimise) optimisePacked(out);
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
