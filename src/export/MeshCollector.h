// MeshCollector: a geometry sink that turns what the builders describe into export triangles in
// world space. Each quadGrid becomes two triangles (its subdivision only matters for lighting
// when drawn), each triangle one, and the solid cube, cylinder and cone their tessellations.
#pragma once

#include "entities/GeometrySink.h"
#include "export/ExportMesh.h"

namespace towerloom {

class MeshCollector : public GeometrySink {
public:
    // Geometry goes into `node` (not owned; must outlive the collector), material 0 first.
    explicit MeshCollector(ExportNode& node) : node_(&node) {}

    void setMaterial(int material) { material_ = material; }  // for the geometry that follows
    void setNode(ExportNode& node) { node_ = &node; }

    void quadGrid(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2, const Vector3d& c3, int nU,
                  int nV) override;
    void triangle(const Vector3d& p0, const Vector3d& p1, const Vector3d& p2, const Vector3d& normal) override;
    void solidCube(float size) override;
    void solidCylinder(float radius, float height, int slices, int stacks) override;
    void solidCone(float base, float height, int slices, int stacks) override;

    long quads() const { return quads_; }  // quadGrid calls that produced triangles

private:
    // Adds the triangle a, b, c given in the sink's frame, with per-corner normals in that frame.
    void emit(const Vector3d (&corner)[3], const Vector3d (&normal)[3]);

    ExportNode* node_;
    int material_ = 0;
    long quads_ = 0;
};

}  // namespace towerloom
