// The navigation mesh as an export node: its own "navmesh" material and node, lying on the
// exported floors in the program's frame; a region bake's pieces each carry their own tile, and
// together the whole region's mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "building/RegionPiece.h"
#include "export/AnchoredPiece.h"
#include "export/NavmeshExport.h"
#include "export/StoreyExport.h"
#include "layers/RegionLayout.h"
#include "navigation/NavBuild.h"
#include "navigation/NavQuery.h"
#include "persistence/SceneWorkflows.h"
#include "persistence/example_scenes.h"
#include "persistence/scene_fake_host.h"
#include "platform/DialogsScripted.h"

namespace towerloom {
namespace {

using testing::ExampleScene;

namespace fs = std::filesystem;

struct Triangle {
    std::array<float, 3> p[3];
    std::array<float, 3> normal;
};

// Flattens a node's primitives into separate triangles with world positions. The normal is read
// from the first corner alone.
std::vector<Triangle> trianglesOf(const ExportNode& node) {
    std::vector<Triangle> out;
    for (const ExportPrimitive& prim : node.primitives) {
        // Written as k + 2 < size so that an empty index list ends the loop at once; size - 2
        // would wrap around, being unsigned.
        for (size_t k = 0; k + 2 < prim.indices.size(); k += 3) {
            Triangle t;
            for (int c = 0; c < 3; ++c) {
                const size_t v = prim.indices[k + static_cast<size_t>(c)];
                t.p[c] = {prim.positions[v * 3], prim.positions[v * 3 + 1], prim.positions[v * 3 + 2]};
            }
            const size_t v = prim.indices[k];
            t.normal = {prim.normals[v * 3], prim.normals[v * 3 + 1], prim.normals[v * 3 + 2]};
            out.push_back(t);
        }
    }
    return out;
}

// Area as seen from above, ignoring z: positive for counter-clockwise corners, negative for
// clockwise. (0, 0), (1, 0), (0, 1) gives 0.5.
double signedArea(const Triangle& t) {
    return 0.5 *
           ((t.p[1][0] - t.p[0][0]) * (t.p[2][1] - t.p[0][1]) - (t.p[1][1] - t.p[0][1]) * (t.p[2][0] - t.p[0][0]));
}

// At height z within a millimetre (the builders' matrices and Detour's voxels round a little).
bool flatAt(const Triangle& t, float z) {
    // All three corners must match, which leaves out walls that merely stand on the floor with one
    // edge.
    return std::fabs(t.p[0][2] - z) < 1e-3f && std::fabs(t.p[1][2] - z) < 1e-3f && std::fabs(t.p[2][2] - z) < 1e-3f;
}

// Whether (x, y) lies in the triangle seen from above (either winding), within a hair.
bool covers(const Triangle& t, float x, float y) {
    // Cross product of edge a-b with the line from a to the point; its sign tells on which side of
    // the edge the point lies.
    const auto side = [&](int a, int b) {
        return (t.p[b][0] - t.p[a][0]) * (y - t.p[a][1]) - (t.p[b][1] - t.p[a][1]) * (x - t.p[a][0]);
    };
    const float s0 = side(0, 1), s1 = side(1, 2), s2 = side(2, 0);
    // The side values are twice an area, so this slack is an area too and not a distance.
    constexpr float kHair = 1e-5f;
    return (s0 >= -kHair && s1 >= -kHair && s2 >= -kHair) || (s0 <= kHair && s1 <= kHair && s2 <= kHair);
}

// The pointer leads into scene.nodes, so it holds only while that vector is unchanged. The first
// match wins, and null means there is no such node.
const ExportNode* nodeNamed(const ExportScene& scene, const std::string& name) {
    for (const ExportNode& node : scene.nodes)
        if (node.name == name) return &node;
    return nullptr;
}

// Every navmesh triangle faces up, lies at a storey's floor height, and its centre stands on a
// floor the export holds there (a storey's floor or a car's, the cars resting at their floor).
void expectOnExportedFloors(const ExportScene& scene, int firstStorey, int lastStorey) {
    const ExportNode* navmesh = nodeNamed(scene, kNavmeshNodeName);
    ASSERT_NE(navmesh, nullptr);
    ASSERT_EQ(navmesh->primitives.size(), 1u);
    const int material = navmesh->primitives[0].material;
    EXPECT_EQ(scene.materials[static_cast<size_t>(material)].name, kNavmeshMaterialName);
    for (const ExportNode& node : scene.nodes) {
        if (&node == navmesh) continue;
        for (const ExportPrimitive& prim : node.primitives)
            EXPECT_NE(prim.material, material) << node.name << " uses the navmesh's material";
    }

    for (int storey = firstStorey; storey <= lastStorey; ++storey) {
        const float z = storeyFloorZ(storey);
        std::vector<Triangle> floors;
        for (const ExportNode& node : scene.nodes) {
            // The cars, and the storey's node (a bake's piece is named after its cells too).
            const bool storeyNode = node.role == ExportRole::Structure && node.hasCells && node.cells.storey == storey;
            if (node.name != "cars" && !storeyNode) continue;
            for (const Triangle& t : trianglesOf(node))
                if (flatAt(t, z)) floors.push_back(t);
        }
        double area = 0.0;
        int off = 0;
        for (const Triangle& t : trianglesOf(*navmesh)) {
            if (!flatAt(t, z)) continue;
            EXPECT_GT(signedArea(t), 0.0) << "seen from above, counter-clockwise";
            EXPECT_EQ(t.normal, (std::array<float, 3>{0.0f, 0.0f, 1.0f}));
            area += signedArea(t);
            const float cx = (t.p[0][0] + t.p[1][0] + t.p[2][0]) / 3.0f,
                        cy = (t.p[0][1] + t.p[1][1] + t.p[2][1]) / 3.0f;
            bool on = false;
            for (const Triangle& f : floors) on = on || covers(f, cx, cy);
            if (!on) ++off;
        }
        EXPECT_GT(area, 1.0) << "storey " << storey;
        EXPECT_EQ(off, 0) << "navmesh triangles of storey " << storey << " over no exported floor";
    }
    int atFloors = 0;
    for (const Triangle& t : trianglesOf(*navmesh))
        for (int s = firstStorey; s <= lastStorey; ++s) atFloors += flatAt(t, storeyFloorZ(s)) ? 1 : 0;
    EXPECT_EQ(static_cast<size_t>(atFloors), navmesh->triangleCount()) << "every triangle lies on a storey's floor";
}

// Needs a scene that has a navmesh node. Areas are signed, so a triangle facing down would lower
// the sum.
double navmeshArea(const ExportScene& scene) {
    double area = 0.0;
    for (const Triangle& t : trianglesOf(*nodeNamed(scene, kNavmeshNodeName))) area += signedArea(t);
    return area;
}

TEST(NavmeshExport, WindowExportGetsANavmeshNodeOnItsFloors) {
    ExampleScene scene("shaft_tower.xml");
    StoreyExportRequest request;
    request.firstStorey = 0;
    request.lastStorey = 1;
    request.windowSize = 16;
    request.cars = true;
    // 5000 ms is the middle of the ten-second cycle, when a car stands exactly at its home floor
    // and its floor passes the height test.
    request.carTimeMs = 5000;  // resting at their floors, where riders board
    ExportScene out = exportStoreys(scene.host.manager, request);
    std::string error;
    // The same request serves the export and the navmesh, so both cover the same window, storeys
    // and car time.
    ASSERT_TRUE(addWindowNavmesh(out, scene.host.manager, request, error)) << error;
    expectOnExportedFloors(out, 0, 1);
}

TEST(NavmeshExport, RegionPiecesEachCarryTheirTileAndTogetherTheRegionsMesh) {
    ExampleScene scene("junction_maze.xml");
    const CellRegion region{-12, -12, 12, 12};
    constexpr int kPiece = 8;
    double piecesArea = 0.0;
    for (int i0 = 0; i0 < 24; i0 += kPiece) {
        for (int j0 = 0; j0 < 24; j0 += kPiece) {
            // As a bake makes it: the piece laid out on its own.
            const CellRegion cellsOfPiece{region.x0 + i0, region.y0 + j0, region.x0 + i0 + kPiece,
                                          region.y0 + j0 + kPiece};
            auto layout = std::make_unique<RegionLayout>();
            layOutPiece(scene.host.manager, cellsOfPiece, 0, *layout);
            ExportScene out = exportPieceOfLayout(scene.host.manager, *layout, cellsOfPiece, 0, {});
            std::string error;
            ASSERT_TRUE(addPieceNavmesh(out, scene.host.manager, *layout, nullptr, cellsOfPiece, 0, error)) << error;
            expectOnExportedFloors(out, 0, 0);
            // Within the piece's own cells: neighbouring pieces' tiles meet at the border.
            const float x0 = static_cast<float>(region.x0 + i0) - 0.5f, y0 = static_cast<float>(region.y0 + j0) - 0.5f;
            for (const Triangle& t : trianglesOf(*nodeNamed(out, kNavmeshNodeName)))
                for (const auto& p : t.p) {
                    EXPECT_GE(p[0], x0 - 1e-4f);
                    EXPECT_LE(p[0], x0 + kPiece + 1e-4f);
                    EXPECT_GE(p[1], y0 - 1e-4f);
                    EXPECT_LE(p[1], y0 + kPiece + 1e-4f);
                }
            piecesArea += navmeshArea(out);
        }
    }
    NavRegionRequest request;
    request.covered = region;
    request.pieceSize = kPiece;
    const NavBuildResult whole = buildRegionNavMesh(scene.host.manager, request);
    ASSERT_TRUE(whole.mesh) << whole.error;
    double wholeArea = 0.0;
    for (const NavFloorPolygon& polygon : floorPolygons(*whole.mesh, NavReach{})) {
        const auto& c = polygon.corners;
        for (size_t k = 0; k < c.size(); ++k)
            wholeArea += 0.5 * (c[k].x * c[(k + 1) % c.size()].y - c[(k + 1) % c.size()].x * c[k].y);
    }
    EXPECT_GT(wholeArea, 10.0);
    EXPECT_NEAR(piecesArea, wholeArea, 1e-3);
}

}  // namespace
}  // namespace towerloom
