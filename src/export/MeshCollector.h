// MeshCollector: a geometry sink that turns what the builders describe into export triangles in
// world space. Each quadGrid becomes two triangles over its four corners (its subdivision only
// matters for lighting when drawn), each triangle one, and the solid cube, cylinder and cone
// their tessellations. The collector knows every vertex it makes, so it makes each once and looks
// none up: corners that two pieces share are merged by the writers, on the file's own values.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "entities/GeometrySink.h"
#include "entities/SolidShapes.h"
#include "export/ExportMesh.h"

namespace towerloom {

class MeshCollector : public GeometrySink {
public:
    // Geometry goes into `node` (not owned; must outlive the collector), material 0 first.
    explicit MeshCollector(ExportNode& node) : node_(&node) {}

    void setMaterial(int material) { material_ = material; }  // for the geometry that follows
    void setNode(ExportNode& node) { node_ = &node; }
    // A node built like the ones to come (not owned; null for none): each new primitive reserves
    // room for as much as the hint's primitive of its material holds.
    void setReserveHint(const ExportNode* hint) { hint_ = hint; }

    // Cells whose geometry is kept apart as a repeat of the node: `repeatOf(i, j)` is the index
    // into the node's repeats that gets the cell's spans, or -1 (empty: none).
    void setRepeats(std::function<int(int, int)> repeatOf) { repeatOf_ = std::move(repeatOf); }
    void beginCell(int i, int j) override;
    void endCell() override;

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
    // The primitive of the current material (the last one used is kept at hand).
    ExportPrimitive& primitive();
    void emitSolid(const IndexedSolid& solid);  // under the current matrix, into the current material
    // The cofactors of the current matrix's upper 3 x 3, made again only when it changed.
    const float (&normalMatrix())[9];

    ExportNode* node_;
    const ExportNode* hint_ = nullptr;
    int material_ = 0;
    struct Corners {
        Vector3d p[3], n[3];
        std::uint32_t index[3];
    } last_{};                                         // the triangle emitted last ...
    const ExportPrimitive* lastTriangleOf_ = nullptr;  // ... into this primitive,
    size_t lastTriangleEnd_ = 0;                       // which then held this many vertices
    std::vector<bool> transformed_;                    // per vertex of the solid being emitted: its position is finite
    float normalMatrixOf_[9] = {};
    float normalMatrix_[9] = {};
    bool normalMatrixValid_ = false;
    std::function<int(int, int)> repeatOf_;
    int repeat_ = -1;  // the repeat the current cell's geometry goes to, -1 for none
    ExportSpan span_;  // where the current cell's geometry begins
    ExportNode* lastNode_ = nullptr;
    int lastMaterial_ = -1;
    size_t lastIndex_ = 0;
    long quads_ = 0;
};

}  // namespace towerloom
