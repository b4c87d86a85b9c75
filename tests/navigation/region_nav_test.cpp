// Navigation meshes of region bakes: one tile per piece, each piece laid out on its own by the
// anchored layout. Tiles of neighbouring pieces meet at their borders, so a walk follows a link
// across a border and what is reachable is what one layout of the whole region gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "layers/AnchoredLayout.h"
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

// The region is a 24 x 24 window's cells, cut 3 x 3 by pieces of 8. Each piece is laid out on
// its own, grown by the margin, so the region's outer cells see the world beyond it; away from
// that edge the window's layout is the region's, and its flood fill the oracle of the crossings.
constexpr int kWindow = 24;
constexpr int kPiece = 8;
constexpr int kEdge = 2;  // cells next to the region's outer edge see the world beyond it

struct RegionCase {
    std::string file;
    int lastStorey;
};

// The same tiles cut from one anchored layout of the whole region grown by the margin: what
// pieces laid out on their own must add up to.
std::unique_ptr<NavMesh> wholeLayoutMesh(const LayerManager& layers, const NavRegionRequest& request) {
    const NavTileGrid grid = regionTileGrid(request.covered, request.pieceSize);
    const CellRegion grown = grownRegion(request.covered, kPieceMargin);
    std::vector<NavTile> tiles;
    std::vector<std::vector<long>> features;
    for (int s = request.firstStorey; s <= request.lastStorey; ++s) {
        auto layout = std::make_unique<RegionLayout>();
        auto above = std::make_unique<RegionLayout>();
        layOutAnchored(&layers, grown, s, *layout);
        if (s < request.lastStorey) layOutAnchored(&layers, grown, s + 1, *above);
        for (int y = request.covered.y0; y < request.covered.y1; y += request.pieceSize) {
            for (int x = request.covered.x0; x < request.covered.x1; x += request.pieceSize) {
                const CellRegion piece{x, y, x + request.pieceSize, y + request.pieceSize};
                NavTile tile = buildRegionNavTile(layers, *layout, s < request.lastStorey ? above.get() : nullptr, s,
                                                  piece, grid, s - request.firstStorey);
                if (tile.data.empty()) continue;
                features.push_back(featuresOf(*layout, tile.cells));
                tiles.push_back(std::move(tile));
            }
        }
    }
    auto mesh = std::make_unique<NavMesh>();
    std::string error;
    EXPECT_TRUE(mesh->assemble(grid, std::move(tiles), std::move(features), error)) << error;
    return mesh;
}

class RegionNav : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionNav, PathsCrossPieceBordersWhereTheLayoutLinksAndReachIsTheWholeLayouts) {
    const RegionCase& c = GetParam();
    const auto scene = std::make_unique<ExampleScene>(c.file);
    const NavStoreys storeys = NavStoreys::generated(scene->host.manager, 0, c.lastStorey, 0.0f, 0.0f, kWindow);
    const NavCells cells = storeys.cells();
    NavRegionRequest request;
    request.firstStorey = 0;
    request.lastStorey = c.lastStorey;
    request.covered = {cells.x0, cells.y0, cells.x1, cells.y1};
    request.pieceSize = kPiece;
    const NavBuildResult built = buildRegionNavMesh(scene->host.manager, request);
    ASSERT_TRUE(built.mesh) << built.error;
    const NavMesh& mesh = *built.mesh;
    EXPECT_GT(built.tiles, 9 * c.lastStorey);
    const auto whole = wholeLayoutMesh(scene->host.manager, request);

    for (int s = 0; s <= c.lastStorey; ++s)
        EXPECT_EQ(describe(floorCells(mesh, s)), describe(floorCells(*whole, s))) << "floor of storey " << s;

    // One start per group the whole layout's mesh joins.
    std::set<NavCell> covered;
    for (int s = 0; s <= c.lastStorey; ++s) {
        for (const NavCell& cell : floorCells(*whole, s)) {
            if (covered.count(cell) != 0) continue;
            const Vector3d eye = eyeAt(cell.storey, static_cast<float>(cell.x), static_cast<float>(cell.y));
            const NavSpot oracleSpot = locate(*whole, eye);
            if (!oracleSpot.found) continue;  // the cell's centre is off its floor (a shaft's opening)
            const std::set<NavCell> expected = reachFrom(*whole, oracleSpot).cells;
            covered.insert(expected.begin(), expected.end());
            const NavSpot spot = locate(mesh, eye);
            ASSERT_TRUE(spot.found) << spot.error << " at " << cell.x << "," << cell.y;
            EXPECT_EQ(describe(reachFrom(mesh, spot).cells), describe(expected))
                << "from " << cell.x << "," << cell.y << " storey " << cell.storey;
        }
    }

    // Junctions linked to each other across a piece border: the path between their centres
    // crosses it, and its cells lie on both sides.
    int crossings = 0;
    for (int s = 0; s <= c.lastStorey; ++s) {
        const LevelGrid& grid = storeys.layout(s);
        for (int i = 0; i < kWindow; ++i) {
            for (int j = 0; j < kWindow; ++j) {
                for (const int d : {0, 1}) {  // +y, +x
                    const int ni = i + kDirections[d].di, nj = j + kDirections[d].dj;
                    if (ni >= kWindow || nj >= kWindow || (i / kPiece == ni / kPiece && j / kPiece == nj / kPiece))
                        continue;
                    if (std::min(i, j) < kEdge || std::max(ni, nj) >= kWindow - kEdge) continue;
                    const GridCell& a = grid.cell(i, j);
                    const GridCell& b = grid.cell(ni, nj);
                    if (a.kind != kNode || b.kind != kNode || (a.links == 0 && b.links == 0)) continue;
                    if (std::fmin(a.nodeHeight(), b.nodeHeight()) < kNavAgentHeight) continue;
                    if ((a.links != 0 && !hasLink(a.links, d)) ||
                        (b.links != 0 && !hasLink(b.links, oppositeDirection(d))))
                        continue;
                    const NavCell from{s, cells.x0 + i, cells.y0 + j}, to{s, cells.x0 + ni, cells.y0 + nj};
                    SCOPED_TRACE("storey " + std::to_string(s) + " cell " + std::to_string(from.x) + "," +
                                 std::to_string(from.y) + " towards " + std::to_string(d));
                    const NavSpot a0 = locate(mesh, eyeAt(s, static_cast<float>(from.x), static_cast<float>(from.y)));
                    const NavSpot b0 = locate(mesh, eyeAt(s, static_cast<float>(to.x), static_cast<float>(to.y)));
                    ASSERT_TRUE(a0.found && b0.found) << a0.error << b0.error;
                    const NavPath path = pathBetween(mesh, a0, b0);
                    ASSERT_TRUE(path.reachable);
                    EXPECT_LT(path.length, 1.5);  // straight through the door, not round by another way
                    EXPECT_EQ(path.cells.front(), from);
                    EXPECT_EQ(path.cells.back(), to);
                    ++crossings;
                }
            }
        }
    }
    EXPECT_GT(crossings, 3) << "the region must link cells across piece borders";
}

INSTANTIATE_TEST_SUITE_P(Examples, RegionNav,
                         ::testing::Values(RegionCase{"junction_maze.xml", 0}, RegionCase{"shaft_tower.xml", 1}),
                         [](const auto& info) { return info.param.file.substr(0, info.param.file.find('.')); });

// However the region is cut, its floor falls into the same reachable groups.
TEST(RegionNavCuts, PieceSizeDoesNotChangeWhatIsReachable) {
    const auto scene = std::make_unique<ExampleScene>("junction_maze.xml");
    NavRegionRequest request;
    request.covered = {-12, -12, 12, 12};
    std::vector<std::set<std::string>> partitions;
    for (const int size : {4, 12, 24}) {
        request.pieceSize = size;
        const NavBuildResult built = buildRegionNavMesh(scene->host.manager, request);
        ASSERT_TRUE(built.mesh) << built.error;
        EXPECT_LE(built.tiles, (24 / size) * (24 / size));
        std::set<std::string> groups;
        std::set<NavCell> seen;
        for (const NavCell& cell : floorCells(*built.mesh, 0)) {
            if (seen.count(cell) != 0) continue;
            const NavSpot spot = locate(*built.mesh, eyeAt(0, static_cast<float>(cell.x), static_cast<float>(cell.y)));
            if (!spot.found) continue;  // the cell's centre is off its floor (a shaft's opening)
            const std::set<NavCell> reach = reachFrom(*built.mesh, spot).cells;
            seen.insert(reach.begin(), reach.end());
            groups.insert(describe(reach));
        }
        partitions.push_back(groups);
    }
    EXPECT_GT(partitions[0].size(), 3u);
    EXPECT_EQ(partitions[0], partitions[1]);
    EXPECT_EQ(partitions[0], partitions[2]);
}

}  // namespace
}  // namespace towerloom::testing
