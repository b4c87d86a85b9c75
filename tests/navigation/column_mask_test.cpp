// ColumnMask: its bits, and its erosion against Recast's own rcErodeWalkableArea on compact
// heightfields with one span per set column (as a tile's floor makes them).
#include <gtest/gtest.h>

#include <Recast.h>

#include <memory>
#include <random>
#include <vector>

#include "navigation/ColumnMask.h"

namespace towerloom {
namespace {

TEST(ColumnMask, RangesAcrossWordsAreSetAndVisitedInRowOrder) {
    ColumnMask mask(150, 3);
    mask.setRange(60, 130, 1);
    mask.set(149, 2);
    mask.set(0, 0);
    EXPECT_EQ(mask.count(), 73);
    EXPECT_FALSE(mask.test(59, 1));
    EXPECT_TRUE(mask.test(60, 1) && mask.test(63, 1) && mask.test(64, 1) && mask.test(130, 1));
    EXPECT_FALSE(mask.test(131, 1));
    EXPECT_FALSE(mask.test(150, 2));  // past the edge
    std::vector<std::pair<int, int>> visited;
    mask.forEachSet([&](int x, int z) { visited.push_back({x, z}); });
    ASSERT_EQ(visited.size(), 73u);
    EXPECT_EQ(visited.front(), std::make_pair(0, 0));
    EXPECT_EQ(visited[1], std::make_pair(60, 1));
    EXPECT_EQ(visited.back(), std::make_pair(149, 2));
    mask.clear(64, 1);
    EXPECT_FALSE(mask.test(64, 1));
    // Bit b of word 1 seen one column along is column 64 + b + 1.
    EXPECT_EQ((mask.shiftedWord(1, 1, 1) >> 62) & 1, 1u);  // column 127
    EXPECT_EQ(mask.shiftedWord(1, 1, -1) & 1, 1u);         // column 63
}

struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};

// Recast's erosion of a compact heightfield with a floor span in every set column.
ColumnMask recastEroded(const ColumnMask& open, int radius) {
    rcContext ctx(false);
    const float bmin[3] = {0, 0, 0},
                bmax[3] = {static_cast<float>(open.width()), 10, static_cast<float>(open.height())};
    std::unique_ptr<rcHeightfield, RecastDeleter> solid(rcAllocHeightfield());
    EXPECT_TRUE(rcCreateHeightfield(&ctx, *solid, open.width(), open.height(), bmin, bmax, 1, 1));
    open.forEachSet([&](int x, int z) { rcAddSpan(&ctx, *solid, x, z, 2, 3, RC_WALKABLE_AREA, 0); });
    std::unique_ptr<rcCompactHeightfield, RecastDeleter> chf(rcAllocCompactHeightfield());
    EXPECT_TRUE(rcBuildCompactHeightfield(&ctx, 4, 0, *solid, *chf));
    EXPECT_TRUE(rcErodeWalkableArea(&ctx, radius, *chf));
    ColumnMask kept(open.width(), open.height());
    for (int z = 0; z < open.height(); ++z)
        for (int x = 0; x < open.width(); ++x) {
            const rcCompactCell& cell = chf->cells[x + z * open.width()];
            if (cell.count == 1 && chf->areas[cell.index] != RC_NULL_AREA) kept.set(x, z);
        }
    return kept;
}

std::string picture(const ColumnMask& mask) {
    std::string out;
    for (int z = 0; z < mask.height(); ++z) {
        for (int x = 0; x < mask.width(); ++x) out += mask.test(x, z) ? '#' : '.';
        out += '\n';
    }
    return out;
}

// Rectangles of floor (rooms, corridors) with random holes and specks, across word borders.
ColumnMask randomFloor(std::mt19937& random, int width, int height) {
    ColumnMask mask(width, height);
    std::uniform_int_distribution<int> x(0, width - 1), z(0, height - 1), size(1, 30);
    for (int k = 0; k < 12; ++k) {
        const int x0 = x(random), z0 = z(random);
        const int x1 = std::min(width - 1, x0 + size(random)), z1 = std::min(height - 1, z0 + size(random));
        for (int row = z0; row <= z1; ++row) mask.setRange(x0, x1, row);
    }
    for (int k = 0; k < width * height / 40; ++k) mask.clear(x(random), z(random));
    for (int k = 0; k < width * height / 80; ++k) mask.set(x(random), z(random));
    return mask;
}

TEST(ColumnMask, ErosionIsRecastsForEveryRadius) {
    std::mt19937 random(7);
    for (int radius = 1; radius <= 5; ++radius) {
        int kept = 0, eroded = 0;
        for (int trial = 0; trial < 20; ++trial) {
            SCOPED_TRACE("radius " + std::to_string(radius) + ", trial " + std::to_string(trial));
            const ColumnMask open = randomFloor(random, 150, 70);
            const ColumnMask ours = erodedColumns(open, radius);
            ASSERT_EQ(picture(ours), picture(recastEroded(open, radius)));
            kept += ours.count();
            eroded += open.count() - ours.count();
        }
        EXPECT_GT(kept, 500) << radius;    // the floors are wide enough to keep some, and
        EXPECT_GT(eroded, 500) << radius;  // narrow enough to lose some
    }
}

}  // namespace
}  // namespace towerloom
