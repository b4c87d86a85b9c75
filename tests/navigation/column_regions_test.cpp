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

namespace towerloom {
namespace {

constexpr int kBorder = 6;
constexpr int kFloorTop = 9;

struct ContourSetDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
using ContourSet = std::unique_ptr<rcContourSet, ContourSetDeleter>;

rcConfig tileConfig(int width, int height) {
    rcConfig cfg{};
    cfg.width = width;
    cfg.height = height;
    cfg.cs = 0.5f;
    cfg.ch = 0.25f;
    cfg.borderSize = kBorder;
    cfg.walkableHeight = 19;
    cfg.bmin[0] = -3.0f;
    cfg.bmin[1] = 1.0f;
    cfg.bmin[2] = 2.0f;
    cfg.bmax[0] = cfg.bmin[0] + static_cast<float>(width) * cfg.cs;
    cfg.bmax[1] = 6.0f;
    cfg.bmax[2] = cfg.bmin[2] + static_cast<float>(height) * cfg.cs;
    return cfg;
}

// A tile: the columns with a span, and those of them the walker stands on.
struct Tile {
    ColumnMask open, walkable;
    Tile(int width, int height) : open(width, height), walkable(width, height) {}
    // Columns x0..x1, z0..z1 open, and walkable unless `eroded`.
    void fill(int x0, int z0, int x1, int z1, bool eroded = false) {
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                open.set(x, z);
                if (eroded)
                    walkable.clear(x, z);
                else
                    walkable.set(x, z);
            }
    }
    void hole(int x0, int z0, int x1, int z1) {
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) open.clear(x, z), walkable.clear(x, z);
    }
};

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
    const rcConfig cfg = tileConfig(tile.open.width(), tile.open.height());
    ColumnRegions regions;
    EXPECT_TRUE(buildColumnRegions(tile.walkable, kBorder, blockColumns, regions));
    ContourSet ours(rcAllocContourSet());
    EXPECT_TRUE(buildColumnContours(regions, tile.open, kFloorTop, 0.9f, cfg, *ours));
    rcContext ctx(false);
    ContourSet recast(rcAllocContourSet());
    EXPECT_TRUE(buildContoursWithRecast(ctx, tile.open, tile.walkable, kFloorTop, cfg, blockColumns, 0.9f, *recast));
    expectSameContours(*ours, *recast);
    return ours->nconts;
}

struct Shape {
    const char* name;
    int width, height, block;
    std::function<void(Tile&)> draw;
};

TEST(ColumnRegions, ContoursMatchRecastsOnShapedTiles) {
    const Shape shapes[] = {
        {"one open floor over the border strips", 40, 30, 100, [](Tile& t) { t.fill(0, 0, 39, 29); }},
        {"a floor cut into blocks", 60, 50, 16, [](Tile& t) { t.fill(3, 2, 57, 47); }},
        {"pillars split and rejoin the runs", 50, 50, 100,
         [](Tile& t) {
             t.fill(6, 6, 43, 43);
             t.hole(15, 15, 18, 30);
             t.hole(28, 10, 30, 20);
             t.hole(22, 33, 35, 34);
         }},
        {"a ring around a wall", 40, 40, 100,
         [](Tile& t) {
             t.fill(8, 8, 31, 31);
             t.hole(14, 14, 25, 25);
         }},
        {"a region leaving its block and coming back", 60, 40, 20,
         [](Tile& t) {
             // A corridor that crosses the block edge at x = 26 and returns: one region, a piece
             // of it in two parts on the left of the edge.
             t.fill(10, 8, 23, 10);
             t.fill(21, 8, 23, 30);
             t.fill(21, 28, 32, 30);
             t.fill(30, 12, 32, 30);
             t.fill(22, 12, 32, 14);
         }},
        {"diagonal stairs and lone columns", 40, 40, 100,
         [](Tile& t) {
             for (int k = 0; k < 20; ++k) t.fill(8 + k, 8 + k, 12 + k, 8 + k);
             t.fill(30, 10, 30, 10);
             t.fill(32, 10, 32, 11);
         }},
        {"eroded spans beside the walkable ones", 40, 40, 12,
         [](Tile& t) {
             t.fill(4, 4, 35, 35, true);
             t.fill(7, 7, 32, 32);
             t.fill(15, 15, 20, 18, true);
         }},
        {"floor along the tile's sides", 36, 36, 10,
         [](Tile& t) {
             t.fill(0, 5, 35, 9);
             t.fill(3, 0, 8, 35);
             t.fill(30, 20, 35, 35);
         }},
    };
    for (const Shape& shape : shapes) {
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
        const int width = 20 + static_cast<int>(random() % 120), height = 20 + static_cast<int>(random() % 90);
        Tile tile(width, height);
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        for (int k = 0; k < 12; ++k) {
            const int x = pick(width), z = pick(height);
            tile.fill(x, z, std::min(width - 1, x + pick(30)), std::min(height - 1, z + pick(30)), pick(5) == 0);
        }
        for (int k = 0; k < 10; ++k) {
            const int x = pick(width), z = pick(height);
            tile.hole(x, z, std::min(width - 1, x + pick(6)), std::min(height - 1, z + pick(6)));
        }
        compareWithRecast(tile, 8 + pick(40));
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
