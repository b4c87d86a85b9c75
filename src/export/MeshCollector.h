// MeshCollector: a geometry sink that turns what the builders describe into export triangles in
// world space. Each quadGrid becomes two triangles (its subdivision only matters for lighting
// when drawn), each triangle one, and the solid cube, cylinder and cone their tessellations.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>

#include "entities/GeometrySink.h"
#include "export/ExportMesh.h"

namespace towerloom {

class MeshCollector : public GeometrySink {
public:
    // Geometry goes into `node` (not owned; must outlive the collector), material 0 first.
    explicit MeshCollector(ExportNode& node) : node_(&node) {}

    void setMaterial(int material) { material_ = material; }  // for the geometry that follows
    void setNode(ExportNode& node) {
        node_ = &node;
        welded_.clear();
    }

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

    // Identical corners (same position and normal, bit for bit) of one primitive share a vertex.
    struct CornerKey {
        std::uint32_t bits[6];
        bool operator==(const CornerKey& o) const;
    };
    struct CornerHash {
        size_t operator()(const CornerKey& k) const;
    };
    std::uint32_t vertexFor(ExportPrimitive& out, const Vector3d& p, const Vector3d& n);

    ExportNode* node_;
    int material_ = 0;
    std::map<int, std::unordered_map<CornerKey, std::uint32_t, CornerHash>> welded_;  // per material
    long quads_ = 0;
};

}  // namespace towerloom
