// TilePolygons: our polygon mesh held against rcBuildPolyMesh's field by field (vertices,
// polygons with their links and tile sides, regions, areas, flags, in the same order) on the
// contours of the column tiles the region tests use: open floors cut into blocks (many merges
// per contour), rings and pillars (contours with holes' bridges), corridors crossing block
// edges, lone columns, floors reaching the border strips (vertices on the strip's edge taken
// out), and random blobs; with coarse contours too, whose edges overlap more often.
#include <gtest/gtest.h>

#include <Recast.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "navigation/ColumnRegions.h"
#include "navigation/RecastContours.h"
#include "navigation/TilePolygons.h"
#include "navigation/column_tiles.h"

namespace towerloom {
namespace {

using testing::ColumnShape;
using testing::ColumnTile;

struct FreePolyMesh {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
using testing::Contours;
using Polygons = std::unique_ptr<rcPolyMesh, FreePolyMesh>;

template <typename T>
std::vector<int> asInts(const T* data, int count) {
    return std::vector<int>(data, data + count);
}

void expectSameMesh(const rcPolyMesh& ours, const rcPolyMesh& recast) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ours.bmin[k], recast.bmin[k]);
        EXPECT_EQ(ours.bmax[k], recast.bmax[k]);
    }
    EXPECT_EQ(ours.cs, recast.cs);
    EXPECT_EQ(ours.ch, recast.ch);
    EXPECT_EQ(ours.borderSize, recast.borderSize);
    EXPECT_EQ(ours.maxEdgeError, recast.maxEdgeError);
    EXPECT_EQ(ours.nvp, recast.nvp);
    EXPECT_EQ(ours.maxpolys, recast.maxpolys);
    ASSERT_EQ(ours.nverts, recast.nverts);
    ASSERT_EQ(ours.npolys, recast.npolys);
    EXPECT_EQ(asInts(ours.verts, 3 * ours.nverts), asInts(recast.verts, 3 * recast.nverts));
    const int stride = 2 * ours.nvp;
    for (int p = 0; p < ours.npolys; ++p)
        ASSERT_EQ(asInts(ours.polys + p * stride, stride), asInts(recast.polys + p * stride, stride))
            << "polygon " << p;
    EXPECT_EQ(asInts(ours.regs, ours.npolys), asInts(recast.regs, recast.npolys));
    EXPECT_EQ(asInts(ours.areas, ours.npolys), asInts(recast.areas, recast.npolys));
    EXPECT_EQ(asInts(ours.flags, ours.npolys), asInts(recast.flags, recast.npolys));
}

// The tile's contours (Recast's own, which the column contours equal), `maxError` voxels off.
Contours contoursOf(const ColumnTile& tile, int blockColumns, float maxError) {
    const rcConfig cfg = testing::columnTileConfig(tile.open.width(), tile.open.height());
    rcContext ctx(false);
    Contours contours(rcAllocContourSet());
    EXPECT_TRUE(buildContoursWithRecast(ctx, tile.open, tile.walkable, testing::kColumnFloorTop, cfg, blockColumns,
                                        maxError, *contours));
    return contours;
}

// Builds the mesh both ways for each polygon size and neighbour limit; returns the polygons of
// the last.
int comparePolygonsWithRecast(const rcContourSet& contours) {
    struct Setting {
        int vertsPerPoly, neighbourLimit;
    };
    // 6 as the tiles use; 3 (no merge) and 4; limits that leave the kept values at once (0) or
    // after the first merges (3), so that the plain scans must carry on from where they stopped.
    const Setting settings[] = {
        {6, kTileMergeNeighbours}, {3, kTileMergeNeighbours}, {4, kTileMergeNeighbours}, {6, 0}, {6, 3}};
    int polygons = 0;
    for (const Setting& s : settings) {
        SCOPED_TRACE("nvp " + std::to_string(s.vertsPerPoly) + ", limit " + std::to_string(s.neighbourLimit));
        rcContext ctx(false);
        Polygons recast(rcAllocPolyMesh());
        EXPECT_TRUE(rcBuildPolyMesh(&ctx, const_cast<rcContourSet&>(contours), s.vertsPerPoly, *recast));
        Polygons ours(rcAllocPolyMesh());
        EXPECT_TRUE(buildTilePolygons(contours, s.vertsPerPoly, *ours, s.neighbourLimit));
        expectSameMesh(*ours, *recast);
        polygons = ours->npolys;
    }
    return polygons;
}

TEST(TilePolygons, MatchRecastsOnShapedTiles) {
    for (const float maxError : {0.9f, 3.0f}) {
        for (const ColumnShape& shape : testing::columnShapes()) {
            SCOPED_TRACE(std::string(shape.name) + ", max error " + std::to_string(maxError));
            ColumnTile tile(shape.width, shape.height);
            shape.draw(tile);
            const Contours contours = contoursOf(tile, shape.block, maxError);
            EXPECT_GT(comparePolygonsWithRecast(*contours), 0);
        }
    }
}

TEST(TilePolygons, MatchRecastsOnRandomTiles) {
    std::mt19937 random(47);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int block = 0;
        const ColumnTile tile = testing::randomColumnTile(random, block);
        const Contours contours = contoursOf(tile, block, round % 4 == 3 ? 4.0f : 0.9f);
        comparePolygonsWithRecast(*contours);
    }
}

// Round floors in one block: contours of fifty vertices and more, so long merges with many pairs
// of equal worth (a circle's steps repeat in eight ways), where a slip in the kept values or in
// the order of ties shows.
TEST(TilePolygons, MatchRecastsOnLongContours) {
    struct Floor {
        const char* name;
        int size;
        int stretch;  // across over along
    };
    for (const Floor floor : {Floor{"a disc", 160, 1}, Floor{"an ellipse", 200, 3}}) {
        SCOPED_TRACE(floor.name);
        ColumnTile tile(floor.size, floor.size);
        const int c = floor.size / 2, r = floor.size / 2 - 10;
        for (int z = 0; z < floor.size; ++z)
            for (int x = 0; x < floor.size; ++x) {
                const int dx = x - c, dz = z - c;
                if (dx * dx + floor.stretch * floor.stretch * dz * dz <= r * r) tile.fill(x, z, x, z);
            }
        const Contours contours = contoursOf(tile, 1000, 0.9f);
        ASSERT_EQ(contours->nconts, 1);
        EXPECT_GT(contours->conts[0].nverts, 40);
        comparePolygonsWithRecast(*contours);
    }
}

TEST(TilePolygons, LeavesToRecastWhatItDoesNotCover) {
    ColumnTile tile(30, 30);
    tile.fill(8, 8, 20, 20);
    const Contours contours = contoursOf(tile, 100, 0.9f);
    for (const int vertsPerPoly : {2, kTileMaxPolyVerts + 1}) {
        Polygons mesh(rcAllocPolyMesh());
        EXPECT_FALSE(buildTilePolygons(*contours, vertsPerPoly, *mesh)) << vertsPerPoly;
    }
    const Contours none = contoursOf(ColumnTile(30, 30), 100, 0.9f);
    Polygons mesh(rcAllocPolyMesh());
    EXPECT_FALSE(buildTilePolygons(*none, kTileMaxPolyVerts, *mesh));
}

}  // namespace
}  // namespace towerloom
