/*
 * Turns sink calls into indexed triangles in the current node. Quads, triangles and tessellated
 * solids all pass through emit, which applies the top of the matrix stack and hands each corner to
 * vertexFor for welding. The matrix, node and material that count are those set when the shape is
 * described, so they must be set before it.
 */
#include "export/MeshCollector.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "entities/SolidShapes.h"

namespace towerloom {
namespace {

// Normals go through the inverse transpose of the upper 3 x 3, as GL lighting does; since only
// the direction matters, the cofactor matrix (determinant times that) serves and needs no division.
Vector3d transformNormal(const float* m, const Vector3d& n) {
    // The matrix is stored by columns, as in GL, so a row is read in steps of four; translation
    // does not affect a normal.
    const float a = m[0], b = m[4], c = m[8];
    const float d = m[1], e = m[5], f = m[9];
    const float g = m[2], h = m[6], i = m[10];
    // The cofactors c<row><column>.
    const float c00 = e * i - f * h, c01 = -(d * i - f * g), c02 = d * h - e * g;
    // Scaling x by 2 gives the cofactors 1, 2, 2 on the diagonal: the normal (1, 1, 0) turns to
    // (1, 2, 0) before normalising, leaning away from the stretched axis.
    const float c10 = -(b * i - c * h), c11 = a * i - c * g, c12 = -(a * h - b * g);
    const float c20 = b * f - c * e, c21 = -(a * f - c * d), c22 = a * e - b * d;
    Vector3d out{c00 * n.x + c01 * n.y + c02 * n.z, c10 * n.x + c11 * n.y + c12 * n.z,
                 c20 * n.x + c21 * n.y + c22 * n.z};
    const float length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
    // Written as a negation so that a NaN length also ends here; the triangle is then kept with a
    // zero normal.
    if (!(length > 0.0f) || !std::isfinite(length)) return {0.0f, 0.0f, 0.0f};
    return {out.x / length, out.y / length, out.z / length};
}

}  // namespace

void MeshCollector::emit(const Vector3d (&corner)[3], const Vector3d (&normal)[3]) {
    const float* m = matrix().top();
    Vector3d p[3], n[3];
    for (int k = 0; k < 3; ++k) {
        p[k] = transformPoint(m, corner[k]);
        n[k] = transformNormal(m, normal[k]);
        // Leaves before anything is stored, so a bad corner drops the whole triangle and never
        // part of it.
        if (!isFinite(p[k])) return;
    }
    // Looked up anew for each triangle, since adding another material's primitive can move this
    // one.
    ExportPrimitive& out = node_->primitiveFor(material_);
    for (int k = 0; k < 3; ++k) out.indices.push_back(vertexFor(out, p[k], n[k]));
}

bool MeshCollector::CornerKey::operator==(const CornerKey& o) const {
    return std::memcmp(bits, o.bits, sizeof bits) == 0;
}

// Equal keys must hash equally, so this reads the same words that operator== compares.
size_t MeshCollector::CornerHash::operator()(const CornerKey& k) const {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t b : k.bits) h = (h ^ b) * 1099511628211ull;
    return static_cast<size_t>(h);
}

std::uint32_t MeshCollector::vertexFor(ExportPrimitive& out, const Vector3d& p, const Vector3d& n) {
    CornerKey key{};
    const float values[6] = {p.x, p.y, p.z, n.x, n.y, n.z};
    // Negative zero compares equal to zero but has other bits; folding it lets such corners weld.
    for (int k = 0; k < 6; ++k) key.bits[k] = std::bit_cast<std::uint32_t>(values[k] == 0.0f ? 0.0f : values[k]);
    // The stored indices are valid only in the current node's primitive of this material, which is
    // why setNode clears the map.
    auto& index = welded_[material_];
    const auto found = index.find(key);
    if (found != index.end()) return found->second;
    // The count before the insert is the new vertex's index. A corner where three flat faces meet
    // gets three vertices, because the normals differ.
    const auto added = static_cast<std::uint32_t>(out.vertexCount());
    out.positions.insert(out.positions.end(), {p.x, p.y, p.z});
    out.normals.insert(out.normals.end(), {n.x, n.y, n.z});
    index.emplace(key, added);
    return added;
}

void MeshCollector::quadGrid(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3, int, int) {
    // Drawn quads span c0 + s (c1 - c0) + t (c3 - c0); c2 is only the recorder's corner.
    // The GL sink's rule: quads without extent, or with a corner that is not finite, are skipped.
    const float* m = matrix().top();
    for (const Vector3d* c : {&c0, &c1, &c2, &c3})
        if (!isFinite(*c) || !isFinite(transformPoint(m, *c))) return;
    if (isDegenerateQuad(c0, c1, c2, c3, m)) return;
    const Vector3d e1{c1.x - c0.x, c1.y - c0.y, c1.z - c0.z};
    const Vector3d e2{c3.x - c0.x, c3.y - c0.y, c3.z - c0.z};
    // The fourth corner comes from the edges: c0 (0, 0, 0), c1 (2, 0, 0) and c3 (0, 1, 0) give (2,
    // 1, 0), whatever c2 holds.
    const Vector3d far{c1.x + e2.x, c1.y + e2.y, c1.z + e2.z};
    const Vector3d n = normalise(cross(e1, e2));
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) return;
    emit({c0, c1, far}, {n, n, n});
    // Shares the diagonal from c0 to far with the first triangle, so welding leaves four vertices
    // for six indices.
    emit({c0, far, c3}, {n, n, n});
    ++quads_;
}

void MeshCollector::triangle(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, const Vector3d& normal) {
    emit({p0, p1, p2}, {normal, normal, normal});
}

void MeshCollector::solidCube(float size) {
    tessellateCube(size, [this](const Vector3d(&c)[3], const Vector3d(&n)[3]) { emit(c, n); });
}

void MeshCollector::solidCylinder(float radius, float height, int slices, int stacks) {
    tessellateCylinder(radius, height, slices, stacks,
                       [this](const Vector3d(&c)[3], const Vector3d(&n)[3]) { emit(c, n); });
}

void MeshCollector::solidCone(float base, float height, int slices, int stacks) {
    tessellateCone(base, height, slices, stacks, [this](const Vector3d(&c)[3], const Vector3d(&n)[3]) { emit(c, n); });
}

}  // namespace towerloom
