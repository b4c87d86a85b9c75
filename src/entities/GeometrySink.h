// GeometrySink: the one way geometry leaves the builders (mesh builder, node and shaft pieces,
// cars, the character marker). A sink keeps its own MatrixStack; consumers draw with GL, record
// collision shapes, count calls or export. Coordinates passed to the drawing operations are in
// the sink's current matrix frame, exactly as they would be handed to glVertex under it.
#pragma once

#include "entities/MatrixStack.h"
#include "entities/Vector3d.h"

namespace towerloom {

class GeometrySink {
public:
    virtual ~GeometrySink() = default;

    const MatrixStack& matrix() const { return matrix_; }  // the sink's own model-view stack

    // Matrix operations: applied to matrix() first, then reported to the matching on*() hook,
    // which is called only when the stack accepted the operation (so a GL mirror stays in step).
    void loadIdentity() {
        matrix_.loadIdentity();
        onLoadIdentity();
    }
    void translate(float x, float y, float z) {
        matrix_.translate(x, y, z);
        onTranslate(x, y, z);
    }
    void rotate(float angleDeg, float x, float y, float z) {
        matrix_.rotate(angleDeg, x, y, z);
        onRotate(angleDeg, x, y, z);
    }
    void scale(float x, float y, float z) {
        matrix_.scale(x, y, z);
        onScale(x, y, z);
    }
    void push() {
        if (matrix_.push()) onPush();
    }
    void pop() {
        if (matrix_.pop()) onPop();
    }

    // Subdivided, textured, lit quad c0..c3 (a parallelogram; c2 is used only when recording):
    // nU cells along c0->c1, nV along c0->c3 (values below 1 count as 1); texture coordinates
    // are distances along the two edges; normal normalise(cross(c1 - c0, c3 - c0)).
    virtual void quadGrid(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3, int nU,
                          int nV) = 0;
    // One textured triangle; each vertex's texture coordinates are its own (x, y); `normal` is
    // given in the same frame as the vertices.
    virtual void triangle(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, const Vector3d& normal) {}
    virtual void solidCube(float size) {}  // centred on the origin, edge `size`
    virtual void solidCylinder(float radius, float height, int slices, int stacks) {}  // axis +z from z = 0
    virtual void solidCone(float base, float height, int slices, int stacks) {}  // base at z = 0, tip at z = height

    // The builder brackets the geometry of each layout cell (i, j) with these, so a sink can tell
    // one cell's geometry from another's (the export stores a repeated shaft once).
    virtual void beginCell(int i, int j) {}
    virtual void endCell() {}

protected:
    virtual void onLoadIdentity() {}
    virtual void onTranslate(float x, float y, float z) {}
    virtual void onRotate(float angleDeg, float x, float y, float z) {}
    virtual void onScale(float x, float y, float z) {}
    virtual void onPush() {}
    virtual void onPop() {}

private:
    MatrixStack matrix_;
};

// True for a quad of zero extent: an edge c0->c1 or c0->c3 of length 0 (quadGrid would divide
// by it), or corners that, transformed by the column-major matrix m, span no area (a zero normal
// for drawing or for a collision shape); non-finite lengths count too. Such quads are neither
// drawn nor recorded.
bool isDegenerateQuad(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3,
                      const float m[16]);
// The same for a quad whose corners the caller has transformed already: w[k] = transformPoint(m, c[k]).
bool isDegenerateQuad(const Vector3d (&c)[4], const Vector3d (&w)[4]);

}  // namespace towerloom
