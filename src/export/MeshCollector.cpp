#include "export/MeshCollector.h"

#include <cmath>
#include <cstring>

#include "entities/SolidShapes.h"

namespace towerloom {
namespace {

// Normals go through the inverse transpose of the upper 3 x 3, as GL lighting does; since only
// the direction matters, the cofactor matrix (determinant times that) serves and needs no division.
void cofactors(const float* m, float (&c)[9]) {
    const float a = m[0], b = m[4], cc = m[8];
    const float d = m[1], e = m[5], f = m[9];
    const float g = m[2], h = m[6], i = m[10];
    c[0] = e * i - f * h, c[1] = -(d * i - f * g), c[2] = d * h - e * g;
    c[3] = -(b * i - cc * h), c[4] = a * i - cc * g, c[5] = -(a * h - b * g);
    c[6] = b * f - cc * e, c[7] = -(a * f - cc * d), c[8] = a * e - b * d;
}

Vector3d transformNormal(const float (&c)[9], const Vector3d& n) {
    Vector3d out{c[0] * n.x + c[1] * n.y + c[2] * n.z, c[3] * n.x + c[4] * n.y + c[5] * n.z,
                 c[6] * n.x + c[7] * n.y + c[8] * n.z};
    const float length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
    if (!(length > 0.0f) || !std::isfinite(length)) return {0.0f, 0.0f, 0.0f};
    return {out.x / length, out.y / length, out.z / length};
}

// Bit for bit the same value (0 and -0 apart: neither reaches the primitives).
bool same(const Vector3d& a, const Vector3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

const float (&MeshCollector::normalMatrix())[9] {
    const float* m = matrix().top();
    const float upper[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
    if (!normalMatrixValid_ || std::memcmp(upper, normalMatrixOf_, sizeof upper) != 0) {
        std::memcpy(normalMatrixOf_, upper, sizeof upper);
        cofactors(m, normalMatrix_);
        normalMatrixValid_ = true;
    }
    return normalMatrix_;
}

ExportPrimitive& MeshCollector::primitive() {
    if (lastNode_ != node_ || lastMaterial_ != material_ || lastIndex_ >= node_->primitives.size() ||
        node_->primitives[lastIndex_].material != material_) {
        const size_t before = node_->primitives.size();
        ExportPrimitive& found = node_->primitiveFor(material_);
        if (node_->primitives.size() != before && hint_ != nullptr) {
            // A node like the last one made: room for as much as it held of this material.
            for (const ExportPrimitive& like : hint_->primitives) {
                if (like.material != material_) continue;
                found.positions.reserve(like.positions.size());
                found.normals.reserve(like.normals.size());
                found.indices.reserve(like.indices.size());
            }
        }
        lastNode_ = node_;
        lastMaterial_ = material_;
        lastIndex_ = static_cast<size_t>(&found - node_->primitives.data());
    }
    return node_->primitives[lastIndex_];
}

namespace {

// Appends vertex (p, n) to `out` and returns its index.
std::uint32_t appendVertex(ExportPrimitive& out, const Vector3d& p, const Vector3d& n) {
    const auto index = static_cast<std::uint32_t>(out.vertexCount());
    // No negative zero reaches a file: -0 and 0 are one value to every reader.
    out.positions.push_back(p.x + 0.0f);
    out.positions.push_back(p.y + 0.0f);
    out.positions.push_back(p.z + 0.0f);
    out.normals.push_back(n.x + 0.0f);
    out.normals.push_back(n.y + 0.0f);
    out.normals.push_back(n.z + 0.0f);
    return index;
}

}  // namespace

void MeshCollector::emit(const Vector3d (&corner)[3], const Vector3d (&normal)[3]) {
    const float* m = matrix().top();
    Vector3d p[3], n[3];
    for (int k = 0; k < 3; ++k) {
        p[k] = transformPoint(m, corner[k]);
        n[k] = transformNormal(normalMatrix(), normal[k]);
        if (!isFinite(p[k])) return;
    }
    ExportPrimitive& out = primitive();
    // The solids come as quads split in two: a corner the triangle before made is made once.
    const bool follows = lastTriangleOf_ == &out && out.vertexCount() == lastTriangleEnd_;
    std::uint32_t made[3];
    for (int k = 0; k < 3; ++k) {
        made[k] = UINT32_MAX;
        for (int q = 0; q < 3 && follows; ++q)
            if (same(p[k], last_.p[q]) && same(n[k], last_.n[q])) made[k] = last_.index[q];
        if (made[k] == UINT32_MAX) made[k] = appendVertex(out, p[k], n[k]);
        out.indices.push_back(made[k]);
    }
    last_ = {{p[0], p[1], p[2]}, {n[0], n[1], n[2]}, {made[0], made[1], made[2]}};
    lastTriangleOf_ = &out;
    lastTriangleEnd_ = out.vertexCount();
}

void MeshCollector::beginCell(int i, int j) {
    repeat_ = repeatOf_ ? repeatOf_(i, j) : -1;
    if (repeat_ < 0) return;
    // A repeat shares no vertex with what came before it: its spans stand on their own.
    lastTriangleOf_ = nullptr;
    span_ = ExportSpan{};
    span_.primitive = -1;
    for (size_t k = 0; k < node_->primitives.size(); ++k) {
        if (node_->primitives[k].material != material_) continue;
        span_.firstVertex = static_cast<std::uint32_t>(node_->primitives[k].vertexCount());
        span_.firstIndex = static_cast<std::uint32_t>(node_->primitives[k].indices.size());
    }
}

void MeshCollector::endCell() {
    if (repeat_ < 0) return;
    for (size_t k = 0; k < node_->primitives.size(); ++k) {
        const ExportPrimitive& p = node_->primitives[k];
        if (p.material != material_ || p.indices.size() <= span_.firstIndex) continue;
        ExportSpan span = span_;
        span.primitive = static_cast<int>(k);
        span.vertexCount = static_cast<std::uint32_t>(p.vertexCount()) - span.firstVertex;
        span.indexCount = static_cast<std::uint32_t>(p.indices.size()) - span.firstIndex;
        node_->repeats.at(static_cast<size_t>(repeat_)).spans.push_back(span);
    }
    lastTriangleOf_ = nullptr;
    repeat_ = -1;
}

void MeshCollector::quadGrid(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3, int, int) {
    // Drawn quads span c0 + s (c1 - c0) + t (c3 - c0); c2 is only the recorder's corner.
    // The GL sink's rule: quads without extent, or with a corner that is not finite, are skipped.
    const float* m = matrix().top();
    const Vector3d c[4] = {c0, c1, c2, c3};
    Vector3d w[4];
    for (int k = 0; k < 4; ++k) {
        w[k] = transformPoint(m, c[k]);
        if (!isFinite(c[k]) || !isFinite(w[k])) return;
    }
    if (isDegenerateQuad(c, w)) return;
    const Vector3d e1{c1.x - c0.x, c1.y - c0.y, c1.z - c0.z};
    const Vector3d e2{c3.x - c0.x, c3.y - c0.y, c3.z - c0.z};
    const Vector3d far{c1.x + e2.x, c1.y + e2.y, c1.z + e2.z};
    const Vector3d n = normalise(cross(e1, e2));
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) return;
    Vector3d p[4] = {w[0], w[1], transformPoint(m, far), w[3]};
    if (!isFinite(p[2])) return;
    const Vector3d normal = transformNormal(normalMatrix(), n);
    ExportPrimitive& out = primitive();
    std::uint32_t v[4];
    for (int k = 0; k < 4; ++k) v[k] = appendVertex(out, p[k], normal);
    for (const int k : {0, 1, 2, 0, 2, 3}) out.indices.push_back(v[k]);
    ++quads_;
}

void MeshCollector::triangle(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, const Vector3d& normal) {
    emit({p0, p1, p2}, {normal, normal, normal});
}

void MeshCollector::emitSolid(const IndexedSolid& solid) {
    const float* m = matrix().top();
    const size_t count = solid.positions.size();
    transformed_.resize(count);
    const float(&normals)[9] = normalMatrix();
    if (solid.placedNormals.size() != count || std::memcmp(solid.placedNormalsOf, normals, sizeof normals) != 0) {
        solid.placedNormals.resize(count);
        for (size_t v = 0; v < count; ++v) solid.placedNormals[v] = transformNormal(normals, solid.normals[v]);
        std::memcpy(solid.placedNormalsOf, normals, sizeof normals);
    }
    ExportPrimitive& out = primitive();
    const auto first = static_cast<std::uint32_t>(out.vertexCount());
    bool allFinite = true;
    for (size_t v = 0; v < count; ++v) {
        const Vector3d p = transformPoint(m, solid.positions[v]);
        transformed_[v] = isFinite(p);
        allFinite = allFinite && transformed_[v];
        appendVertex(out, p, solid.placedNormals[v]);
    }
    for (size_t t = 0; t + 2 < solid.indices.size(); t += 3) {
        const std::uint32_t* c = &solid.indices[t];
        // A triangle with a corner that is not finite is dropped, as emit drops it.
        if (!allFinite && !(transformed_[c[0]] && transformed_[c[1]] && transformed_[c[2]])) continue;
        for (int k = 0; k < 3; ++k) out.indices.push_back(first + c[k]);
    }
    lastTriangleOf_ = nullptr;
}

void MeshCollector::solidCube(float size) { emitSolid(indexedSolid(SolidKind::Cube, size, 0.0f, 0, 0)); }

void MeshCollector::solidCylinder(float radius, float height, int slices, int stacks) {
    emitSolid(indexedSolid(SolidKind::Cylinder, radius, height, slices, stacks));
}

void MeshCollector::solidCone(float base, float height, int slices, int stacks) {
    emitSolid(indexedSolid(SolidKind::Cone, base, height, slices, stacks));
}

}  // namespace towerloom
