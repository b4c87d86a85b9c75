// PartRecording: one drawing part of a storey as plain data, so the GL side can hand it to GL
// as one vertex buffer in a single call. A RecordingSink collects, in call order, the matrix
// operations and the vertices the GL sink would send for the same calls (texture coordinates,
// normal, position, interleaved as GL_T2F_N3F_V3F), with the same float arithmetic: both
// produce their vertices through quadGridVertices and triangleVertices below.
// Quads and triangles drawn one after another under the same matrix share one draw run.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "building/CellPieces.h"
#include "entities/GeometrySink.h"

namespace towerloom {

// One vertex as GL_T2F_N3F_V3F lays it out.
struct PartVertex {
    float s, t;
    float nx, ny, nz;
    float x, y, z;
};
static_assert(sizeof(PartVertex) == 8 * sizeof(float), "interleaved arrays need packed vertices");

// One step of a part, replayed in order: a matrix operation, a run of vertices, or a solid.
struct PartOp {
    enum Kind : std::uint8_t {
        kLoadIdentity,
        kTranslate,
        kRotate,
        kScale,
        kPush,
        kPop,
        kQuads,      // vertices [first, first + count) as GL_QUADS
        kTriangles,  // vertices [first, first + count) as GL_TRIANGLES
        kSolidCube,
        kSolidCylinder,
        kSolidCone
    };
    Kind kind = kLoadIdentity;
    float a[4] = {0.0f, 0.0f, 0.0f,
                  0.0f};  // the operation's floats (angle first for Rotate; size, radius, base, height)
    int first = 0;        // first vertex of a run; slices of a cylinder or cone
    int count = 0;        // vertices of a run; stacks of a cylinder or cone
};

struct PartRecording {
    std::vector<PartVertex> vertices;
    std::vector<PartOp> ops;
    void clear() {
        vertices.clear();
        ops.clear();
    }
};

// Calls emit(position, s, t, normal) for each vertex quadGrid draws, four per cell, in drawing
// order; nothing for a quad without extent under `m`.
template <class Emit>
void quadGridVertices(const float m[16], const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3,
                      int nU, int nV, Emit&& emit);
// Calls emit for the three vertices of a triangle; nothing when it has no finite area under `m`.
template <class Emit>
void triangleVertices(const float m[16], const Vector3d& p0, const Vector3d& p1, const Vector3d& p2,
                      const Vector3d& normal, Emit&& emit);

// Geometry sink that records into a PartRecording (not owned; must outlive the sink).
class RecordingSink : public GeometrySink {
public:
    explicit RecordingSink(PartRecording& out) : out_(out) {}

    void quadGrid(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3, int nU,
                  int nV) override;
    void triangle(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, const Vector3d& normal) override;
    void solidCube(float size) override;
    void solidCylinder(float radius, float height, int slices, int stacks) override;
    void solidCone(float base, float height, int slices, int stacks) override;

protected:
    void onLoadIdentity() override;
    void onTranslate(float x, float y, float z) override;
    void onRotate(float angleDeg, float x, float y, float z) override;
    void onScale(float x, float y, float z) override;
    void onPush() override;
    void onPop() override;

private:
    void op(PartOp::Kind kind, float a0 = 0, float a1 = 0, float a2 = 0, float a3 = 0, int first = 0, int count = 0);
    // Appends a vertex to the open run of `kind`, opening one when the last op is not such a run.
    void vertex(PartOp::Kind kind, const Vector3d& p, float s, float t, const Vector3d& n);

    PartRecording& out_;
};

template <class Emit>
void quadGridVertices(const float m[16], const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3,
                      int nU, int nV, Emit&& emit) {
    if (!quadHasExtent(m, c0, c1, c2, c3)) return;
    if (nU < 1) nU = 1;
    if (nV < 1) nV = 1;
    const Vector3d e1 = subtract(c1, c0);
    const Vector3d e2 = subtract(c3, c0);
    const Vector3d n = normalise(cross(e1, e2));
    const float l1 = length(e1);
    const float l2 = length(e2);
    const Vector3d u = divide(e1, l1);
    const Vector3d v = divide(e2, l2);
    const float du = l1 / static_cast<float>(nU);
    const float dv = l2 / static_cast<float>(nV);
    for (int a = 0; a < nU; ++a) {
        for (int b = 0; b < nV; ++b) {
            const float s0 = static_cast<float>(a) * du;
            const float t0 = static_cast<float>(b) * dv;
            const float s1 = static_cast<float>(a + 1) * du;
            const float t1 = static_cast<float>(b + 1) * dv;
            const Vector3d p = add(add(c0, towerloom::scale(u, s0)), towerloom::scale(v, t0));
            emit(p, s0, t0, n);
            emit(add(p, towerloom::scale(u, du)), s1, t0, n);
            emit(add(add(p, towerloom::scale(u, du)), towerloom::scale(v, dv)), s1, t1, n);
            emit(add(p, towerloom::scale(v, dv)), s0, t1, n);
        }
    }
}

template <class Emit>
void triangleVertices(const float m[16], const Vector3d& p0, const Vector3d& p1, const Vector3d& p2,
                      const Vector3d& normal, Emit&& emit) {
    const Vector3d w0 = transformPoint(m, p0);
    const Vector3d area = cross(subtract(transformPoint(m, p1), w0), subtract(transformPoint(m, p2), w0));
    if (!std::isfinite(area.x) || !std::isfinite(area.y) || !std::isfinite(area.z) || length(area) == 0.0f) return;
    for (const Vector3d* p : {&p0, &p1, &p2}) emit(*p, p->x, p->y, normal);
}

}  // namespace towerloom
