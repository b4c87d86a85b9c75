/*
 * Appends each drawing call to an ops list replayed in order, with vertex data in a second list
 * that runs point into by index. Quads and triangles go through the shared generators, which emit
 * positions untransformed, so each vertex depends on the matrix ops recorded before its run.
 */
#include "building/PartRecording.h"

namespace towerloom {

void RecordingSink::op(PartOp::Kind kind, float a0, float a1, float a2, float a3, int first, int count) {
    PartOp o;
    o.kind = kind;
    o.a[0] = a0;
    o.a[1] = a1;
    o.a[2] = a2;
    o.a[3] = a3;
    o.first = first;
    o.count = count;
    out_.ops.push_back(o);
}

void RecordingSink::vertex(PartOp::Kind kind, const Vector3d& p, float s, float t, const Vector3d& n) {
    // A run can grow only while it is the last op, which keeps its vertices contiguous. Two
    // single-cell quads in a row give one kQuads op with first 0 and count 8; a translate between
    // them gives two runs, the second with first 4.
    if (out_.ops.empty() || out_.ops.back().kind != kind)
        op(kind, 0, 0, 0, 0, static_cast<int>(out_.vertices.size()), 0);
    out_.vertices.push_back(PartVertex{s, t, n.x, n.y, n.z, p.x, p.y, p.z});
    ++out_.ops.back().count;
}

void RecordingSink::quadGrid(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3, int nU,
                             int nV) {
    // The matrix only decides whether the quad has extent; a quad without it emits nothing and
    // opens no run.
    quadGridVertices(
        matrix().top(), c0, c1, c2, c3, nU, nV,
        [this](const Vector3d& p, float s, float t, const Vector3d& n) { vertex(PartOp::kQuads, p, s, t, n); });
}

void RecordingSink::triangle(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, const Vector3d& normal) {
    triangleVertices(
        matrix().top(), p0, p1, p2, normal,
        [this](const Vector3d& p, float s, float t, const Vector3d& n) { vertex(PartOp::kTriangles, p, s, t, n); });
}

void RecordingSink::solidCube(float size) { op(PartOp::kSolidCube, size); }
void RecordingSink::solidCylinder(float radius, float height, int slices, int stacks) {
    op(PartOp::kSolidCylinder, radius, height, 0, 0, slices, stacks);
}
void RecordingSink::solidCone(float base, float height, int slices, int stacks) {
    op(PartOp::kSolidCone, base, height, 0, 0, slices, stacks);
}

void RecordingSink::onLoadIdentity() { op(PartOp::kLoadIdentity); }
void RecordingSink::onTranslate(float x, float y, float z) { op(PartOp::kTranslate, x, y, z); }
void RecordingSink::onRotate(float angleDeg, float x, float y, float z) { op(PartOp::kRotate, angleDeg, x, y, z); }
void RecordingSink::onScale(float x, float y, float z) { op(PartOp::kScale, x, y, z); }
void RecordingSink::onPush() { op(PartOp::kPush); }
void RecordingSink::onPop() { op(PartOp::kPop); }

}  // namespace towerloom
