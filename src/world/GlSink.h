// GL backends of the geometry sink and of the mesh builder: GlSink draws with fixed-function
// GL (immediate mode, or into the display list being compiled) and mirrors every matrix
// operation to GL's current matrix while its own stack follows along; GlDisplay compiles a
// storey's lists and replays them. Needs the GL context current.
#pragma once

#include <optional>

#include "entities/GeometrySink.h"
#include "building/MeshBuilder.h"

namespace towerloom {

class GlSink : public GeometrySink {
public:
    // Subdivided quad with glBegin(GL_QUADS): texture coordinates are distances along the edges,
    // one normal per quad. Quads without extent under the sink's matrix draw nothing.
    void quadGrid(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3,
                  int nU, int nV) override;
    // glBegin(GL_TRIANGLES); texture coordinates are the vertices' own x, y. Skipped when the
    // triangle has no area under the sink's matrix or is not finite.
    void triangle(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, const Vector3d& normal) override;
    void solidCube(float size) override;                                        // glutSolidCube
    void solidCylinder(float radius, float height, int slices, int stacks) override;  // glutSolidCylinder
    void solidCone(float base, float height, int slices, int stacks) override;        // glutSolidCone

protected:
    void onLoadIdentity() override;
    void onTranslate(float x, float y, float z) override;
    void onRotate(float angleDeg, float x, float y, float z) override;
    void onScale(float x, float y, float z) override;
    void onPush() override;
    void onPop() override;
};

// The GL display-list compiler and storey painter. Each beginList / immediate hands out a
// fresh GlSink whose own stack starts at the identity, standing for GL's matrix at that moment.
class GlDisplay : public DisplayListCompiler, public StoreyPainter {
public:
    GeometrySink& beginList(unsigned list) override;  // glNewList(list, GL_COMPILE)
    void endList() override;                          // glEndList
    void bindTexture(unsigned texture) override;      // glBindTexture(GL_TEXTURE_2D, texture)
    void callList(unsigned list) override;            // glCallList
    GeometrySink& immediate() override;

private:
    std::optional<GlSink> sink_;
};

}  // namespace towerloom
