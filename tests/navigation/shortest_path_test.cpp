// The shortest path over the shaft tower's storeys, against Detour's own search with its plain
// filter over the same mesh, and points found on every storey of the tallest stack a mesh holds.
#include <gtest/gtest.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <array>
#include <cmath>
#include <vector>

#include "navigation/NavBuild.h"
#include "navigation/NavQuery.h"
#include "persistence/example_scenes.h"

namespace towerloom::testing {
namespace {

// Metres walked along Detour's findPath and findStraightPath with a filter of unit costs.
double detourLength(const NavMesh& mesh, const NavSpot& from, const NavSpot& to) {
    dtQueryFilter filter;
    const auto a = toNav({from.eye.x, from.eye.y, from.eye.z - kNavEyeHeight});
    const auto b = toNav({to.eye.x, to.eye.y, to.eye.z - kNavEyeHeight});
    std::vector<dtPolyRef> polys(16384);
    int count = 0;
    mesh.query()->findPath(from.polygon, to.polygon, a.data(), b.data(), &filter, polys.data(), &count, 16384);
    std::vector<float> corners(3 * 4096);
    int cornerCount = 0;
    mesh.query()->findStraightPath(a.data(), b.data(), polys.data(), count, corners.data(), nullptr, nullptr,
                                   &cornerCount, 4096, 0);
    double length = 0.0;
    for (int k = 1; k < cornerCount; ++k)
        length += std::hypot(corners[3 * k] - corners[3 * k - 3], corners[3 * k + 2] - corners[3 * k - 1]);
    return length;
}

NavBuildResult towerMesh(const ExampleScene& scene, int lastStorey) {
    NavBuildRequest request;
    request.firstStorey = 0;
    request.lastStorey = lastStorey;
    request.focusX = 5.0f;  // the scene's character
    request.windowSize = 16;
    return buildWindowNavMesh(scene.host.manager, request);
}

// Walks on one storey across the tower's corridors, among them one a search in seconds
// (1.1 a metre) sent round a longer corridor (11.29 m where 11.00 m is walkable).
TEST(ShortestPath, IsNoLongerThanDetoursOwnSearchWithUnitCosts) {
    const auto scene = std::make_unique<ExampleScene>("shaft_tower.xml");
    const NavBuildResult built = towerMesh(*scene, 2);
    ASSERT_TRUE(built.mesh) << built.error;
    const std::array<std::array<Vector3d, 2>, 4> walks{{
        {{{3.17f, -4.92f, 2.1f}, {10.89f, -0.96f, 2.1f}}},
        {{{10.89f, -0.96f, 2.1f}, {3.17f, -4.92f, 2.1f}}},
        {{{1.2f, 0.0f, 0.1f}, {10.89f, -0.96f, 0.1f}}},
        {{{-3.0f, -7.0f, 4.1f}, {10.0f, 6.0f, 4.1f}}},
    }};
    int compared = 0;
    for (const auto& [a, b] : walks) {
        const NavSpot from = locate(*built.mesh, a), to = locate(*built.mesh, b);
        if (!from.found || !to.found) continue;
        const NavPath path = pathBetween(*built.mesh, from, to);
        if (!path.reachable || path.rides != 0) continue;
        ++compared;
        EXPECT_LE(path.length, detourLength(*built.mesh, from, to) + 1e-3) << a.x << "," << a.y << " to " << b.x;
    }
    EXPECT_GE(compared, 2);
    const NavSpot from = locate(*built.mesh, walks[0][0]), to = locate(*built.mesh, walks[0][1]);
    ASSERT_TRUE(from.found && to.found);
    EXPECT_LT(pathBetween(*built.mesh, from, to).length, 11.0);
}

// Detour looks for a point among at most kNavTilesFoundPerPlace tiles over one place, the
// newest first: a stack of that many storeys is the most in which every storey is found.
TEST(ShortestPath, EveryStoreyOfTheTallestStackIsFound) {
    const auto scene = std::make_unique<ExampleScene>("shaft_tower.xml");
    const NavBuildResult built = towerMesh(*scene, kNavTilesFoundPerPlace - 1);
    ASSERT_TRUE(built.mesh) << built.error;
    ASSERT_EQ(built.tiles, kNavTilesFoundPerPlace);
    for (int storey = 0; storey < kNavTilesFoundPerPlace; ++storey)
        EXPECT_TRUE(locate(*built.mesh, {1.2f, 0.0f, storeyFloorZ(storey) + kNavEyeHeight}).found) << storey;
}

}  // namespace
}  // namespace towerloom::testing
