// ColumnRegions: the regions and contours built from the columns' runs, held against Recast's
// own (a compact heightfield of the same columns, rcBuildRegionsMonotone, the cut into blocks,
// rcBuildContours) on small tiles whose shapes reach each rule the tracing has to match: runs
// that merge and split, parts of one region on both sides of a block edge, lone columns, eroded
// spans beside walkable ones, floors reaching the border strips.
#include <gtest/gtest.h>

#include <Recast.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "navigation/ColumnMask.h"
#include "navigation/ColumnRegions.h"
#include "navigation/RecastContours.h"
#include "navigation/column_tiles.h"

namespace towerloom {
namespace {

using testing::ColumnShape;
using testing::ColumnTile;
using Tile = ColumnTile;
constexpr int kBorder = testing::kColumnBorder;
constexpr int kFloorTop = testing::kColumnFloorTop;

void expectSameContours(const rcContourSet& ours, const rcContourSet& recast) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ours.bmin[k], recast.bmin[k]);
        EXPECT_EQ(ours.bmax[k], recast.bmax[k]);
    }
    EXPECT_EQ(ours.width, recast.width);
    EXPECT_EQ(ours.height, recast.height);
    EXPECT_EQ(ours.borderSize, recast.borderSize);
    ASSERT_EQ(ours.nconts, recast.nconts);
    for (int c = 0; c < ours.nconts; ++c) {
        const rcContour& a = ours.conts[c];
        const rcContour& b = recast.conts[c];
        EXPECT_EQ(a.reg, b.reg) << "contour " << c;
        EXPECT_EQ(a.area, b.area) << "contour " << c;
        ASSERT_EQ(a.nverts, b.nverts) << "contour " << c;
        EXPECT_EQ(std::vector<int>(a.verts, a.verts + 4 * a.nverts), std::vector<int>(b.verts, b.verts + 4 * b.nverts))
            << "contour " << c;
    }
}

// Builds the contours both ways and compares them; returns how many there are.
int compareWithRecast(const Tile& tile, int blockColumns) {
    const rcConfig cfg = testing::columnTileConfig(tile.open.width(), tile.open.height());
    ColumnRegions regions;
    EXPECT_TRUE(buildColumnRegions(tile.walkable, kBorder, blockColumns, regions));
    testing::Contours ours(rcAllocContourSet());
    EXPECT_TRUE(buildColumnContours(regions, tile.open, kFloorTop, 0.9f, cfg, *ours));
    rcContext ctx(false);
    testing::Contours recast(rcAllocContourSet());
    EXPECT_TRUE(buildContoursWithRecast(ctx, tile.open, tile.walkable, kFloorTop, cfg, blockColumns, 0.9f, *recast));
    expectSameContours(*ours, *recast);
    return ours->nconts;
}

TEST(ColumnRegions, ContoursMatchRecastsOnShapedTiles) {
    for (const ColumnShape& shape : testing::columnShapes()) {
        SCOPED_TRACE(shape.name);
        Tile tile(shape.width, shape.height);
        shape.draw(tile);
        EXPECT_GT(compareWithRecast(tile, shape.block), 0);
    }
}

// Blobs of floor with holes and eroded rims, cut into small blocks: many regions per row.
TEST(ColumnRegions, ContoursMatchRecastsOnRandomTiles) {
    std::mt19937 random(31);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int block = 0;
        const Tile tile = testing::randomColumnTile(random, block);
        compareWithRecast(tile, block);
    }
}

TEST(ColumnRegions, RegionsAreCutAtBlockEdgesAndNumberedInRowOrder) {
    Tile tile(40, 20);
    tile.fill(0, 0, 39, 19);
    ColumnRegions regions;
    ASSERT_TRUE(buildColumnRegions(tile.walkable, kBorder, 10, regions));
    // The inner 28 x 8 columns: one monotone region, cut at x = 16 and 26.
    EXPECT_EQ(regions.count, 3);
    EXPECT_EQ(regions.at(kBorder, kBorder), 1);
    EXPECT_EQ(regions.at(15, 13), 1);
    EXPECT_EQ(regions.at(16, 13), 2);
    EXPECT_EQ(regions.at(33, 7), 3);
    EXPECT_EQ(regions.at(kBorder - 1, 10), 1 | RC_BORDER_REG);
    EXPECT_EQ(regions.at(10, 0), 3 | RC_BORDER_REG);  // the rows' strips win at the corners
    EXPECT_EQ(regions.at(0, 19), 4 | RC_BORDER_REG);
    ASSERT_EQ(regions.starts.size(), 3u);
    EXPECT_EQ(regions.starts[1].x, 16);
    EXPECT_EQ(regions.starts[1].z, kBorder);
}

}  // namespace
}  // namespace towerloom
