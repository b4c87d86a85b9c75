// GL backend of the geometry sink: GlSink draws with fixed-function GL at once (immediate
// mode: the cars, the character's marker, the solids of a recorded part) and mirrors every
// matrix operation to GL's current matrix while its own stack follows along. Needs the GL
// context current.
#pragma once

#include "entities/GeometrySink.h"

namespace towerloom {

class GlSink : public GeometrySink {
public:
    // How quads are lit. TwoSided lights a quad seen from its back as if it faced the viewer
    // (GL_LIGHT_MODEL_TWO_SIDE around each quad): the cars' walls, drawn facing out, are seen
    // from inside by a rider, under the lamp the rider carries.
    enum class Sides { Front, TwoSided };
    explicit GlSink(Sides sides = Sides::Front) : sides_(sides) {}

    // Subdivided quad with glBegin(GL_QUADS): texture coordinates are distances along the edges,
    // one normal per quad. Quads without extent under the sink's matrix draw nothing.
    void quadGrid(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3, int nU,
                  int nV) override;
    // glBegin(GL_TRIANGLES); texture coordinates are the vertices' own x, y. Skipped when the
    // triangle has no area under the sink's matrix or is not finite.
    void triangle(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, const Vector3d& normal) override;
    // GLUT's solids in GLUT's window; their triangles (entities/SolidShapes.h) in a context GLUT did not make.
    void solidCube(float size) override;                                              // glutSolidCube
    void solidCylinder(float radius, float height, int slices, int stacks) override;  // glutSolidCylinder
    void solidCone(float base, float height, int slices, int stacks) override;        // glutSolidCone

protected:
    void onLoadIdentity() override;
    void onTranslate(float x, float y, float z) override;
    void onRotate(float angleDeg, float x, float y, float z) override;
    void onScale(float x, float y, float z) override;
    void onPush() override;
    void onPop() override;

private:
    Sides sides_;
};

}  // namespace towerloom
