/*
 * Grows export geometry triangle by triangle, keeping the triangles of a node grouped by material,
 * and sums triangle counts from primitives up to the scene.
 */
#include "export/ExportMesh.h"

namespace towerloom {

void ExportPrimitive::addTriangle(const std::array<float, 3>& a, const std::array<float, 3>& b,
                                  const std::array<float, 3>& c, const std::array<float, 3>& normal) {
    // Read before the inserts below raise vertexCount(); every triangle gets three vertices of its
    // own, even where corners coincide.
    const auto first = static_cast<std::uint32_t>(vertexCount());
    for (const auto* p : {&a, &b, &c}) {
        positions.insert(positions.end(), p->begin(), p->end());
        normals.insert(normals.end(), normal.begin(), normal.end());
    }
    indices.insert(indices.end(), {first, first + 1, first + 2});
}

ExportPrimitive& ExportNode::primitiveFor(int material) {
    for (ExportPrimitive& p : primitives)
        if (p.material == material) return p;
    // Growing the vector can move its primitives, so references returned by earlier calls must not
    // be used after this.
    primitives.push_back(ExportPrimitive{});
    primitives.back().material = material;
    return primitives.back();
}

std::size_t ExportNode::triangleCount() const {
    std::size_t n = 0;
    for (const ExportPrimitive& p : primitives) n += p.triangleCount();
    return n;
}

std::size_t ExportScene::triangleCount() const {
    std::size_t n = 0;
    for (const ExportNode& node : nodes) n += node.triangleCount();
    return n;
}

}  // namespace towerloom
