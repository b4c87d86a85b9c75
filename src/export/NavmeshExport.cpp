/*
 * Turns navigation meshes into export geometry. One entry point builds a NavMesh for a window of
 * storeys, the other assembles a single tile for a region piece, and both hand the result to
 * addNavmeshNode, which adds one material and one node to the scene. When the mesh can't be made
 * they return false before that step, so the scene stays as it was.
 */
#include "export/NavmeshExport.h"

#include <array>
#include <utility>
#include <vector>

#include "building/RegionPiece.h"
#include "export/StoreyExport.h"
#include "navigation/NavBuild.h"
#include "navigation/NavQuery.h"

namespace towerloom {

namespace {

// A blue no part of the structure uses, so the mesh stands out over the floors.
constexpr std::array<float, 3> kNavmeshColour{0.15f, 0.55f, 0.95f};
constexpr std::array<float, 3> kUp{0.0f, 0.0f, 1.0f};

std::array<float, 3> point(const Vector3d& v) { return {v.x, v.y, v.z}; }

}  // namespace

void addNavmeshNode(ExportScene& scene, const NavMesh& mesh) {
    // Taken before the push, so it is the index the new material gets. A second call on the same
    // scene adds another material and another node.
    const int material = static_cast<int>(scene.materials.size());
    scene.materials.push_back({kNavmeshMaterialName, kNavmeshColour});
    ExportNode node{kNavmeshNodeName, {}, ExportRole::Navmesh};
    ExportPrimitive& out = node.primitiveFor(material);
    for (const NavFloorPolygon& polygon : floorPolygons(mesh, NavReach{})) {
        const std::vector<Vector3d>& c = polygon.corners;
        for (size_t k = 1; k + 1 < c.size(); ++k) {
            // Polygons are convex and flat: a fan covers them; each triangle turned to face up.
            const Vector3d& a = c[0];
            const Vector3d& b = c[k];
            const Vector3d& d = c[k + 1];
            // Twice the signed area seen from above. With a = (0,0), b = (1,0), d = (0,1) it is 1,
            // counter-clockwise, and the order is kept; with b and d exchanged it is -1 and they
            // are swapped back.
            const float up = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
            if (up == 0.0f) continue;
            if (up > 0.0f)
                out.addTriangle(point(a), point(b), point(d), kUp);
            else
                out.addTriangle(point(a), point(d), point(b), kUp);
        }
    }
    scene.nodes.push_back(std::move(node));
}

bool addWindowNavmesh(ExportScene& scene, const LayerManager& layers, const StoreyExportRequest& request,
                      std::string& error) {
    NavBuildRequest nav;
    nav.firstStorey = request.firstStorey;
    nav.lastStorey = request.lastStorey;
    nav.focusX = request.focusX;
    nav.focusY = request.focusY;
    nav.windowSize = request.windowSize;
    const NavBuildResult built = buildWindowNavMesh(layers, nav);
    if (!built.mesh) {
        error = built.error;
        return false;
    }
    addNavmeshNode(scene, *built.mesh);
    return true;
}

bool addRegionPieceNavmesh(ExportScene& scene, const LayerManager& layers, const RegionLayout& layout,
                           const RegionLayout* above, const PieceCells& piece, int storey, std::string& error) {
    const CellRegion& region = layout.region();
    // Piece cells count from the region's corner: region x0 = 16 with i0 = 8 and width 4 gives 24
    // to 28.
    const CellRegion cells{region.x0 + piece.i0, region.y0 + piece.j0, region.x0 + piece.i0 + piece.width,
                           region.y0 + piece.j0 + piece.height};
    const NavTileGrid grid = tileGridFor({cells.x0, cells.y0, cells.x1, cells.y1});
    std::vector<NavTile> tiles;
    tiles.push_back(buildRegionNavTile(layers, layout, above, storey, cells, grid, 0));
    NavMesh mesh;
    if (!mesh.assemble(grid, std::move(tiles), {}, error)) return false;
    addNavmeshNode(scene, mesh);
    return true;
}

}  // namespace towerloom
