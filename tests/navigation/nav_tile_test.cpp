// Navigation tiles: the floor does not depend on where the tile lies (the same features laid at
// other places give the same polygons, moved with them: walls on cell edges lie on voxel edges,
// and each falls in the column past its edge, not in one or the other as rounding the tile's
// origin went); walls gathered as rectangles give the same tile as their two triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "layers/LevelGrid.h"
#include "navigation/NavTile.h"
#include "navigation/nav_fixtures.h"

namespace towerloom::testing {
namespace {

// Rooms and a corridor of bevelled junctions around a shaft, with its lower corner at (x0, y0)
// (multiples of 3, where shafts stand).
NavStoreys layoutAt(int x0, int y0) {
    NavStoreys s(2, 0, 12, x0, y0);
    s.shaft(x0 + 6, y0 + 3);
    s.node(0, x0 + 8, y0 + 3, 0.5f);
    s.node(0, x0 + 8, y0 + 4, 0.5f, kLinkPlusY | kLinkMinusY, 1.0f);
    s.node(0, x0 + 8, y0 + 5, 0.5f, kLinkMinusY | kLinkMinusX, 1.0f);
    s.node(0, x0 + 7, y0 + 5, 0.5f, kLinkPlusX);
    s.node(0, x0 + 2, y0 + 9, 0.6f);
    s.node(0, x0 + 3, y0 + 9, 0.6f);
    s.node(1, x0 + 4, y0 + 3, 0.5f);
    s.finish();
    return s;
}

// Every floor polygon's corners, moved back by (x0, y0).
std::vector<std::vector<Vector3d>> polygonsFrom(int x0, int y0) {
    const NavStoreys storeys = layoutAt(x0, y0);
    const auto mesh = storeys.mesh();
    std::vector<std::vector<Vector3d>> polygons;
    for (const NavFloorPolygon& p : floorPolygons(*mesh, NavReach{})) {
        std::vector<Vector3d> corners;
        for (const Vector3d& c : p.corners)
            corners.push_back({c.x - static_cast<float>(x0), c.y - static_cast<float>(y0), c.z});
        polygons.push_back(corners);
    }
    return polygons;
}

TEST(TileOrigin, TheSameFeaturesGiveTheSameFloorWhereverTheyLie) {
    const auto reference = polygonsFrom(0, 0);
    ASSERT_GT(reference.size(), 20u);
    for (const auto& [x0, y0] : {std::pair{3, -6}, {-60, 33}, {153, 90}, {-297, 480}}) {
        SCOPED_TRACE("at " + std::to_string(x0) + "," + std::to_string(y0));
        const auto moved = polygonsFrom(x0, y0);
        ASSERT_EQ(moved.size(), reference.size());
        for (size_t k = 0; k < moved.size(); ++k) {
            ASSERT_EQ(moved[k].size(), reference[k].size()) << "polygon " << k;
            for (size_t n = 0; n < moved[k].size(); ++n) {
                const Vector3d a = moved[k][n], b = reference[k][n];
                EXPECT_LT(std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z), 2e-3f)
                    << "polygon " << k << " corner " << n << ": " << a.x << "," << a.y << " vs " << b.x << "," << b.y;
            }
        }
    }
}

// The input with its wall rectangles as the two triangles each that Recast would rasterize.
NavInput wallsAsTriangles(NavInput input) {
    for (size_t k = 0; k + 5 < input.wallRects.size(); k += 6) {
        const float* r = &input.wallRects[k];
        const float corners[4][3] = {{r[0], r[4], r[1]}, {r[0], r[5], r[1]}, {r[2], r[5], r[3]}, {r[2], r[4], r[3]}};
        for (const int c : {0, 1, 2, 0, 2, 3})
            input.obstacles.insert(input.obstacles.end(), corners[c], corners[c] + 3);
    }
    input.wallRects.clear();
    return input;
}

TEST(NavTileWalls, RectanglesGiveTheSameTileAsTheirTriangles) {
    for (const auto& [x0, y0] : {std::pair{0, 0}, {3, -6}, {-297, 480}}) {
        const NavStoreys storeys = layoutAt(x0, y0);
        const NavTileGrid grid = tileGridFor(storeys.cells());
        for (int storey = storeys.firstStorey(); storey <= storeys.lastStorey(); ++storey) {
            SCOPED_TRACE("at " + std::to_string(x0) + "," + std::to_string(y0) + " storey " + std::to_string(storey));
            NavPiece piece;
            piece.layout = &storeys.layout(storey);
            piece.mapping = &storeys.mapping();
            piece.built = &storeys.built(storey);
            piece.storey = storey;
            piece.cells = storeys.cells();
            const NavInput input = gatherNavInput(piece);
            ASSERT_GT(input.wallRects.size(), 6u * 20);
            const NavTile rectangles = buildNavTile(input, piece.cells, storey, grid, 0);
            const NavTile triangles = buildNavTile(wallsAsTriangles(input), piece.cells, storey, grid, 0);
            ASSERT_FALSE(rectangles.data.empty());
            EXPECT_TRUE(rectangles.data == triangles.data);
        }
    }
}

}  // namespace
}  // namespace towerloom::testing
