// The example scenes: every walkable feature's reach on the mesh against the layout oracle,
// the tile-set file read back through Detour answering the same, and the window builder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "navigation/NavBuild.h"
#include "navigation/NavQuery.h"
#include "navigation/nav_fixtures.h"
#include "persistence/SceneWorkflows.h"
#include "persistence/example_scenes.h"
#include "persistence/scene_fake_host.h"
#include "platform/DialogsScripted.h"

namespace towerloom::testing {
namespace {

namespace fs = std::filesystem;

// Storeys run from firstStorey to lastStorey with both ends included. The mesh and the flood fill
// it is compared with come from the same NavStoreys, generated for this focus and size, so a case
// cannot compare two different windows.
struct SceneCase {
    std::string file;
    int firstStorey, lastStorey;
    float focusX, focusY;
    int size;
};

// Windows as the window shows them (junction_maze at window 20 holds the rooms at (-3, 3) and
// (-2, 3), which share an open side with no link between them), and a shaft tower over storeys.
const std::vector<SceneCase> kScenes = {
    {"junction_maze.xml", 0, 0, 0.0f, 0.0f, 20},
    {"blocks_between_rooms.xml", 0, 0, 0.0f, 0.0f, 28},
    {"shaft_tower.xml", 0, 2, 0.0f, 0.0f, 16},
};

// A point on the feature owning world cell (x, y): the cell's centre for a node; for a shaft,
// a point on its floor ring.
Vector3d floorPointOf(const NavStoreys& storeys, int storey, int x, int y) {
    const LevelGrid& grid = storeys.layout(storey);
    // The grid is addressed by i and j, so the world cell has to go through the window's mapping
    // first.
    const GridIndex at = storeys.mapping().cellAt(static_cast<float>(x), static_cast<float>(y));
    // A cell covered by a larger feature points to it through owner. Following the chain to its
    // end gives the cell whose kind and centre describe the whole feature, so each cell of one
    // room yields the same point.
    const GridCell* c = &grid.cell(at.i, at.j);
    while (c->owner != nullptr) c = c->owner;
    // A shaft's centre is its opening, with no floor to stand on; 1.2 to the side lands on the
    // ring around it.
    if (c->kind == kShaft) return eyeAt(storey, c->centerX + 1.2f, c->centerY);
    return eyeAt(storey, c->centerX, c->centerY);
}

class SceneReach : public ::testing::TestWithParam<SceneCase> {};

// Two comparisons are made: first the floor cells of each storey, then the reach from one point in
// each group. The first has to hold for the second to mean much, since a missing floor would also
// shorten the reach.
TEST_P(SceneReach, EveryFeaturesReachIsTheLayoutsFloodFill) {
    const SceneCase& c = GetParam();
    const auto scene = std::make_unique<ExampleScene>(c.file);
    const NavStoreys storeys =
        NavStoreys::generated(scene->host.manager, c.firstStorey, c.lastStorey, c.focusX, c.focusY, c.size);
    const auto mesh = storeys.mesh();
    for (int s = c.firstStorey; s <= c.lastStorey; ++s) {
        std::set<NavCell> expected;
        for (const NavCell& cell : storeys.walkableCells())
            if (cell.storey == s) expected.insert(cell);
        EXPECT_EQ(describe(floorCells(*mesh, s)), describe(expected)) << "floor of storey " << s;
    }
    // One start per group of features the oracle joins, so every distinct answer is compared.
    std::set<NavCell> covered;
    int starts = 0;
    for (const NavCell& cell : storeys.walkableCells()) {
        // This cell was in the flood fill of an earlier start, whose reach has already been
        // compared.
        if (covered.count(cell) != 0) continue;
        const std::set<NavCell> expected = storeys.floodFill(cell.storey, cell.x, cell.y);
        covered.insert(expected.begin(), expected.end());
        // The start comes from the feature's centre or ring and not from the cell itself, as the
        // cell may lie at the edge of a room.
        const NavSpot spot = locate(*mesh, floorPointOf(storeys, cell.storey, cell.x, cell.y));
        ASSERT_TRUE(spot.found) << spot.error << " at " << cell.x << "," << cell.y << " storey " << cell.storey;
        EXPECT_EQ(describe(reachFrom(*mesh, spot).cells), describe(expected))
            << "from " << cell.x << "," << cell.y << " storey " << cell.storey;
        ++starts;
    }
    // With a single group, a reach that simply returned the whole floor would pass as well.
    EXPECT_GT(starts, 1);
}

// GoogleTest allows just letters, digits and underscores in these names, so the part from the dot
// on is cut: "junction_maze.xml" becomes "junction_maze".
INSTANTIATE_TEST_SUITE_P(Examples, SceneReach, ::testing::ValuesIn(kScenes), [](const auto& info) {
    std::string name = info.param.file.substr(0, info.param.file.find('.'));
    return name;
});

TEST(JunctionMaze, RoomsWithAnOpenSideAndNoLinkReachEachOther) {
    const auto scene = std::make_unique<ExampleScene>("junction_maze.xml");
    const NavStoreys storeys = NavStoreys::generated(scene->host.manager, 0, 0, 0.0f, 0.0f, 20);
    const auto mesh = storeys.mesh();
    const NavSpot spot = locate(*mesh, eyeAt(0, -3.0f, 3.0f));
    ASSERT_TRUE(spot.found) << spot.error;
    // The braces give storey, x and y: the neighbouring room's cell (-2, 3) on storey 0.
    EXPECT_EQ(reachFrom(*mesh, spot).cells.count({0, -2, 3}), 1u);
}

TEST(TileSet, ReadBackThroughDetourAnswersTheSame) {
    const auto scene = std::make_unique<ExampleScene>("shaft_tower.xml");
    NavBuildRequest request;
    request.firstStorey = 0;
    request.lastStorey = 1;
    request.windowSize = 16;
    const NavBuildResult built = buildWindowNavMesh(scene->host.manager, request);
    ASSERT_TRUE(built.mesh) << built.error;
    // Storeys 0 and 1 make one tile each.
    EXPECT_EQ(built.tiles, 2);
    EXPECT_GT(built.rides, 0);
    const std::string bytes = built.mesh->tileSetBytes();
    // Stops here when the bytes are too few, so that the substr and the index below stay in range.
    ASSERT_GE(bytes.size(), 40u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("TESM"));  // 0x4D534554 little-endian
    // The version starts right after the four bytes of magic; the test of broken files changes
    // this same byte to 2.
    EXPECT_EQ(bytes[4], 1);

    NavMesh loaded;
    std::string error;
    ASSERT_TRUE(loaded.readTileSet(bytes, error)) << error;
    EXPECT_EQ(loaded.tileCount(), 2);
    // Writing the loaded mesh again must give the same bytes, which shows that reading dropped
    // nothing the file holds.
    EXPECT_EQ(loaded.tileSetBytes(), bytes);

    // The same points (polygon centres spread over both storeys), the same reach and paths.
    const std::vector<NavFloorPolygon> polygons = floorPolygons(*built.mesh, NavReach{});
    std::vector<Vector3d> points;
    // The whole-number step picks five points or some more, and relies on there being at least
    // five polygons. With 23 polygons the step is 4 and k takes 0, 4, 8, 12, 16 and 20.
    for (size_t k = 0; k < polygons.size(); k += polygons.size() / 5) {
        Vector3d centre;
        for (const Vector3d& v : polygons[k].corners) centre = add(centre, v);
        centre = scale(centre, 1.0f / static_cast<float>(polygons[k].corners.size()));
        // The averaged corners lie on the floor, while locate is given eye positions, so the point
        // is raised by the eye height.
        points.push_back({centre.x, centre.y, centre.z + kNavEyeHeight});
    }
    int rides = 0;
    for (const Vector3d& from : points) {
        const NavSpot a = locate(*built.mesh, from), b = locate(loaded, from);
        ASSERT_TRUE(a.found && b.found) << a.error;
        EXPECT_EQ(reachFrom(*built.mesh, a).polygons, reachFrom(loaded, b).polygons);
        EXPECT_DOUBLE_EQ(reachFrom(*built.mesh, a).area, reachFrom(loaded, b).area);
        for (const Vector3d& to : points) {
            const NavSpot ta = locate(*built.mesh, to), tb = locate(loaded, to);
            if (!ta.found) continue;
            const NavPath pa = pathBetween(*built.mesh, a, ta), pb = pathBetween(loaded, b, tb);
            EXPECT_EQ(pa.reachable, pb.reachable);
            EXPECT_DOUBLE_EQ(pa.length, pb.length);
            EXPECT_EQ(pa.rides, pb.rides);
            rides += pa.rides;
        }
    }
    EXPECT_GT(rides, 0);  // some of the paths climb to the storey above
}

TEST(TileSet, BrokenFilesAreRefusedWithAReason) {
    const auto scene = std::make_unique<ExampleScene>("junction_maze.xml");
    NavBuildRequest request;
    request.windowSize = 8;
    const NavBuildResult built = buildWindowNavMesh(scene->host.manager, request);
    ASSERT_TRUE(built.mesh) << built.error;
    const std::string good = built.mesh->tileSetBytes();
    std::string wrongVersion = good;
    wrongVersion[4] = 2;
    // Each case spoils one thing. The file cut by 10 bytes still has the right magic and version,
    // so it can be refused just for what is missing at its end.
    const std::map<std::string, std::string> cases = {
        {"empty", ""},
        {"bad magic", "XXXX" + good.substr(4)},
        {"wrong version", wrongVersion},
        {"cut short", good.substr(0, good.size() - 10)},
    };
    for (const auto& [name, bytes] : cases) {
        // A new mesh for each case, so the check that it is empty shows that a refused file leaves
        // no tiles behind.
        NavMesh mesh;
        std::string error;
        EXPECT_FALSE(mesh.readTileSet(bytes, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_TRUE(mesh.empty()) << name;
    }
}

TEST(WindowBuild, StoreysWithoutFloorGiveAnEmptyMeshAndTheSameSceneTheSameBytes) {
    LayerManager none;
    NavBuildRequest request;
    request.firstStorey = -1;
    request.lastStorey = 1;
    // No layers means no floor, and that counts as a successful build: the result holds a mesh
    // without tiles, not a null pointer with an error.
    const NavBuildResult empty = buildWindowNavMesh(none, request);
    ASSERT_TRUE(empty.mesh) << empty.error;
    EXPECT_TRUE(empty.mesh->empty());
    // A query on the empty mesh has to answer "not found" like a query off the floor.
    EXPECT_FALSE(locate(*empty.mesh, eyeAt(0, 0.0f, 0.0f)).found);

    const auto scene = std::make_unique<ExampleScene>("junction_maze.xml");
    request.windowSize = 20;
    const std::string first = buildWindowNavMesh(scene->host.manager, request).mesh->tileSetBytes();
    // Equal bytes require that neither the generation nor the tile data depends on what an earlier
    // build left behind.
    EXPECT_EQ(buildWindowNavMesh(scene->host.manager, request).mesh->tileSetBytes(), first);
}

}  // namespace
}  // namespace towerloom::testing
