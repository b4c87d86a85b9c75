#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "layers/LevelGrid.h"

namespace towerloom {
namespace {

// One cell per world unit, cell (i, j) at world (i + minX, j + minY).
GridMapping unitMapping(float minX, float minY) {
    GridMapping m;
    m.minX = minX;
    m.minY = minY;
    m.cellsX = m.cellsY = 30;
    m.spanX = m.spanY = 30.0f;
    m.maxX = minX + 30.0f;
    m.maxY = minY + 30.0f;
    return m;
}

class LevelGridTest : public ::testing::Test {
protected:
    std::unique_ptr<LevelGrid> grid = std::make_unique<LevelGrid>();
    GridMapping origin = unitMapping(0.0f, 0.0f);

    void node(int i, int j, unsigned links) { ASSERT_TRUE(grid->placeFeature(origin, 7, kNode, i, j, links, 1, 1, 1)); }
    int occupied() const {
        int n = 0;
        for (auto& column : grid->cells)
            for (auto& c : column) n += c.kind != kEmpty;
        return n;
    }
};

TEST_F(LevelGridTest, ClearEmptiesEverything) {
    GridMapping m = unitMapping(-15.0f, -15.0f);
    ASSERT_TRUE(grid->placeFeature(m, 3, kShaft, 3, 3, 15, 3, 3, -1));
    grid->cell(3, 3).params[4] = 2.0f;
    const int serial = grid->cell(3, 3).serial;

    grid->clear();
    EXPECT_EQ(grid->linkGroups, 900);
    EXPECT_EQ(grid->linkCount, 900);
    for (auto& column : grid->cells) {
        for (const GridCell& c : column) {
            EXPECT_EQ(c.kind, kEmpty);
            EXPECT_EQ(c.links, 0u);
            EXPECT_EQ(c.layerId, -1);
            EXPECT_EQ(c.sizeX + c.sizeY + c.sizeZ, 3);
            EXPECT_EQ(c.owner, nullptr);
            for (float p : c.params) EXPECT_EQ(p, 0.0f);
        }
    }
    EXPECT_FALSE(grid->sameGroup(grid->cell(3, 3), grid->cell(2, 2)));
    EXPECT_EQ(grid->cell(3, 3).serial, serial);  // serials and feature centres survive
    EXPECT_EQ(grid->cell(2, 2).centerX, -12.0f);
}

TEST_F(LevelGridTest, SerialsFollowCellOrderAndAreNeverShared) {
    EXPECT_EQ(grid->cell(0, 1).serial, grid->cell(0, 0).serial + 1);
    EXPECT_EQ(grid->cell(1, 0).serial, grid->cell(0, 0).serial + 30);
    auto other = std::make_unique<LevelGrid>();
    EXPECT_EQ(other->cell(0, 0).serial, grid->cell(29, 29).serial + 1);
}

struct AlignmentCase {
    float minX, minY;
    int i, j;
    bool accepted;
};

// A 3 x 3 feature may stand only where the rounded world x and y are multiples of 3.
const AlignmentCase kAlignment[] = {
    {0.0f, -15.0f, 6, 12, true},      // world (6, -3)
    {0.0f, 0.0f, 4, 6, false},        // world x 4
    {0.0f, 0.0f, 6, 7, false},        // world y 7
    {-14.0f, -14.0f, 14, 14, true},   // world (0, 0)
    {-14.0f, -14.0f, 11, 17, true},   // world (-3, 3)
    {-14.0f, -14.0f, 10, 17, false},  // world (-4, 3)
    {0.5f, 0.5f, 5, 8, true},         // world (5.5, 8.5) rounds to (6, 9)
    {-14.5f, 0.0f, 12, 9, true},      // world x -2.5 rounds away from zero to -3
    {-14.5f, 0.0f, 13, 9, false},     // world x -1.5 rounds to -2
    {0.0f, 0.0f, 7, 9, false},
};

TEST_F(LevelGridTest, ThreeByThreeFeaturesNeedAlignedCentres) {
    for (const AlignmentCase& c : kAlignment) {
        grid->clear();
        SCOPED_TRACE(::testing::Message() << "min " << c.minX << ", " << c.minY << " cell " << c.i << ", " << c.j);
        EXPECT_EQ(grid->placeFeature(unitMapping(c.minX, c.minY), 4, kBlock, c.i, c.j, 0, 3, 3, 1), c.accepted);
        EXPECT_EQ(occupied(), c.accepted ? 9 : 0);
    }
}

TEST_F(LevelGridTest, PlacedFeatureCoversItsAreaUnderTheCentre) {
    GridMapping m = unitMapping(0.0f, -15.0f);
    ASSERT_TRUE(grid->placeFeature(m, 42, kShaft, 6, 12, 5, 3, 3, -1));
    const GridCell& centre = grid->cell(6, 12);
    EXPECT_EQ(centre.kind, kShaft);
    EXPECT_EQ(centre.links, 5u);
    EXPECT_EQ(centre.sizeX, 3);
    EXPECT_EQ(centre.sizeZ, 1);  // magnitude of what was asked
    EXPECT_EQ(centre.owner, nullptr);
    EXPECT_EQ(centre.layerId, 42);
    EXPECT_EQ(centre.centerX, 6.0f);
    EXPECT_EQ(centre.centerY, -3.0f);
    for (int i = 5; i <= 7; ++i) {
        for (int j = 11; j <= 13; ++j) {
            if (i == 6 && j == 12) continue;
            const GridCell& c = grid->cell(i, j);
            EXPECT_EQ(c.kind, kCovered);
            EXPECT_EQ(c.owner, &centre);
            EXPECT_EQ(c.links, 0u);
            EXPECT_EQ(c.layerId, 42);
            EXPECT_EQ(c.sizeX, 1);
            EXPECT_EQ(c.centerX, 6.0f);
            EXPECT_EQ(c.centerY, -3.0f);
            EXPECT_TRUE(grid->sameGroup(c, centre));
        }
    }
    EXPECT_EQ(occupied(), 9);
    EXPECT_EQ(grid->linkGroups, 900 - 8);
}

TEST_F(LevelGridTest, FeatureTouchingAnOccupiedCellIsRefusedWithoutTrace) {
    node(7, 13, 0);
    const int groups = grid->linkGroups;
    EXPECT_FALSE(grid->placeFeature(unitMapping(0.0f, -15.0f), 9, kBlock, 6, 12, 15, 3, 3, 1));
    EXPECT_EQ(occupied(), 1);
    EXPECT_EQ(grid->linkGroups, groups);
    EXPECT_EQ(grid->cell(6, 12).layerId, -1);
    // The same place is still free for a single cell.
    EXPECT_TRUE(grid->placeFeature(unitMapping(0.0f, -15.0f), 9, kNode, 6, 12, 0, 1, 1, 1));
}

TEST_F(LevelGridTest, FeatureAtTheEdgeIsClippedToTheGrid) {
    GridMapping m = unitMapping(-15.0f, -15.0f);  // cell (0, 6) is world (-15, -9)
    ASSERT_TRUE(grid->placeFeature(m, 1, kBlock, 0, 6, 0, 3, 3, 1));
    EXPECT_EQ(occupied(), 6);
    for (int j = 5; j <= 7; ++j) {
        EXPECT_NE(grid->cell(0, j).kind, kEmpty);
        EXPECT_EQ(grid->cell(1, j).kind, kCovered);
        EXPECT_EQ(grid->cell(2, j).kind, kEmpty);
    }
}

TEST_F(LevelGridTest, FeatureAtTheFarEdgeIsClippedToTheUsedCells) {
    // A 28-cell window: column 28 lies beyond it, and what stands there neither blocks nor
    // gets covered.
    GridMapping narrow = unitMapping(-12.0f, -15.0f);  // cell (27, 6) is world (15, -9)
    narrow.cellsX = 28;
    narrow.spanX = 28.0f;
    narrow.maxX = 16.0f;
    node(28, 6, 0);
    ASSERT_TRUE(grid->placeFeature(narrow, 1, kBlock, 27, 6, 0, 3, 3, 1));
    EXPECT_EQ(occupied(), 1 + 6);
    for (int j = 5; j <= 7; ++j) {
        EXPECT_NE(grid->cell(27, j).kind, kEmpty);
        EXPECT_EQ(grid->cell(26, j).kind, kCovered);
        EXPECT_EQ(grid->cell(28, j).kind, j == 6 ? kNode : kEmpty);
    }
}

TEST_F(LevelGridTest, TouchingNodesGetLinksTowardsEachOther) {
    node(5, 5, kLinkMinusX);
    node(6, 5, kLinkPlusX);
    grid->connectNeighbours();
    EXPECT_EQ(grid->cell(5, 5).links, kLinkMinusX | kLinkPlusX);
    EXPECT_EQ(grid->cell(6, 5).links, kLinkPlusX | kLinkMinusX);
    EXPECT_TRUE(grid->sameGroup(grid->cell(5, 5), grid->cell(6, 5)));
}

TEST_F(LevelGridTest, FourNodeSquareIsLinkedAsATreeOfThreeLinks) {
    node(0, 0, kLinkMinusX | kLinkMinusY);
    node(1, 0, kLinkPlusX | kLinkMinusY);
    node(0, 1, kLinkMinusX | kLinkPlusY);
    node(1, 1, kLinkPlusX | kLinkPlusY);
    grid->connectNeighbours();
    // Pairs (0,0)-(1,0), (0,0)-(0,1), (0,1)-(1,1); nothing between (1,0) and (1,1).
    EXPECT_EQ(grid->cell(0, 0).links, kLinkMinusX | kLinkMinusY | kLinkPlusX | kLinkPlusY);
    EXPECT_EQ(grid->cell(1, 0).links, kLinkPlusX | kLinkMinusY | kLinkMinusX);
    EXPECT_EQ(grid->cell(0, 1).links, kLinkMinusX | kLinkPlusY | kLinkMinusY | kLinkPlusX);
    EXPECT_EQ(grid->cell(1, 1).links, kLinkPlusX | kLinkPlusY | kLinkMinusX);
    EXPECT_EQ(grid->linkGroups, 900 - 3);
}

TEST_F(LevelGridTest, NodeWithoutLinksReceivesNoBitButItsNeighbourDoes) {
    node(5, 5, 0);
    node(6, 5, kLinkPlusX);
    node(20, 20, 0);  // lone nodes without requests stay as they are
    node(20, 21, 0);
    grid->connectNeighbours();
    EXPECT_EQ(grid->cell(5, 5).links, 0u);
    EXPECT_EQ(grid->cell(6, 5).links, kLinkPlusX | kLinkMinusX);
    EXPECT_EQ(grid->cell(20, 20).links, 0u);
    EXPECT_FALSE(grid->sameGroup(grid->cell(20, 20), grid->cell(20, 21)));
}

TEST_F(LevelGridTest, CoveredCellsJoinAsNeighboursButNeverGetBits) {
    ASSERT_TRUE(grid->placeFeature(unitMapping(0.0f, 0.0f), 2, kShaft, 12, 9, 15, 3, 3, 1));
    node(13, 11, kLinkPlusY);  // directly above the shaft's covered corner (13, 10)
    grid->connectNeighbours();
    EXPECT_EQ(grid->cell(13, 10).links, 0u);
    EXPECT_EQ(grid->cell(12, 9).links, kAllLinks);
    EXPECT_EQ(grid->cell(13, 11).links, kLinkPlusY | kLinkMinusY);
    EXPECT_TRUE(grid->sameGroup(grid->cell(13, 11), grid->cell(12, 9)));
}

struct NeighbourCase {
    const char* what;
    CellKind kind;
    int size;        // 3: a 3 x 3 feature whose covered cell touches the node
    unsigned links;  // the neighbour's request
    bool nonStrict, strict;
};

const NeighbourCase kNeighbours[] = {
    {"node asking back", kNode, 1, kLinkMinusX, true, true},
    {"node asking nothing", kNode, 1, 0, true, false},
    {"node asking elsewhere", kNode, 1, kLinkPlusY, false, false},
    {"shaft asking everywhere", kShaft, 3, kAllLinks, true, false},
    {"block asking back", kBlock, 1, kLinkMinusX | kLinkPlusX, true, true},
    // Through a covered cell the feature's centre answers, not the covered cell itself.
    {"3 x 3 block asking back", kBlock, 3, kLinkMinusX, true, true},
    {"3 x 3 block asking elsewhere", kBlock, 3, kLinkPlusY, false, false},
};

TEST_F(LevelGridTest, NeighbourAcceptanceStrictAndNonStrict) {
    for (const NeighbourCase& c : kNeighbours) {
        grid->clear();
        SCOPED_TRACE(c.what);
        node(10, 9, kAllLinks);
        if (c.size == 3) {
            // Centred at (12, 9): the cell touching the node is its covered cell (11, 9).
            ASSERT_TRUE(grid->placeFeature(origin, 2, c.kind, 12, 9, c.links, 3, 3, -1));
        } else {
            ASSERT_TRUE(grid->placeFeature(origin, 2, c.kind, 11, 9, c.links, 1, 1, 1));
        }
        EXPECT_EQ(hasLink(grid->neighbourLinks(10, 9, false), 1), c.nonStrict);
        EXPECT_EQ(hasLink(grid->neighbourLinks(10, 9, true), 1), c.strict);
        EXPECT_EQ(grid->neighbourLinks(10, 9, false) & ~kLinkPlusX, 0u);  // the other sides are empty
    }
}

TEST_F(LevelGridTest, LargeFeatureLooksPastItsOwnArea) {
    ASSERT_TRUE(grid->placeFeature(origin, 2, kShaft, 12, 9, kAllLinks, 3, 3, -1));
    node(10, 9, kLinkPlusX);  // two cells to the -x of the shaft's centre
    node(14, 9, kLinkPlusY);  // asks elsewhere
    EXPECT_EQ(grid->neighbourLinks(12, 9, false), kLinkMinusX);
    EXPECT_EQ(grid->neighbourLinks(12, 9, true), kLinkMinusX);
}

TEST_F(LevelGridTest, PlacementMergesGroupsOnlyWhereBothSidesAgree) {
    node(5, 5, 0);
    node(6, 5, kLinkMinusX);  // asks towards a node without requests: accepted, merged at once
    EXPECT_TRUE(grid->sameGroup(grid->cell(5, 5), grid->cell(6, 5)));
    node(5, 7, kLinkPlusY);
    node(5, 8, kLinkPlusY);  // the node below asked +y, not towards this one: separate groups
    EXPECT_FALSE(grid->sameGroup(grid->cell(5, 7), grid->cell(5, 8)));
    // Merging sets no bits: those come from connectNeighbours.
    EXPECT_EQ(grid->cell(5, 5).links, 0u);
    EXPECT_EQ(grid->cell(6, 5).links, kLinkMinusX);
    // A 3 x 3 feature merges with the feature just beyond its own area.
    node(10, 21, 0);
    ASSERT_TRUE(grid->placeFeature(origin, 7, kShaft, 12, 21, kAllLinks, 3, 3, -1));
    EXPECT_TRUE(grid->sameGroup(grid->cell(10, 21), grid->cell(12, 21)));
}

// When two touching cells already belong to one group, the one visited first gets the link:
// -x, then +x, then -y, then +y.
TEST_F(LevelGridTest, ConnectNeighboursVisitsMinusXPlusXMinusYPlusY) {
    struct Case {
        int first, second;  // directions of the two neighbours, one group between them
        int linked;         // the direction that receives the bit
    };
    const Case cases[] = {{3, 1, 3}, {1, 3, 3}, {1, 2, 1}, {2, 0, 2}, {3, 0, 3}, {3, 2, 3}, {1, 0, 1}};
    for (const Case& c : cases) {
        grid->clear();
        SCOPED_TRACE(::testing::Message() << "neighbours " << c.first << " and " << c.second);
        // The centre requests a direction where nothing stands, so only the new bit shows.
        int spare = 0;
        while (spare == c.first || spare == c.second) ++spare;
        node(5, 5, linkBit(spare));
        const Direction a = kDirections[c.first], b = kDirections[c.second];
        node(5 + a.di, 5 + a.dj, 0);  // neighbours without requests receive no bits themselves
        node(5 + b.di, 5 + b.dj, 0);
        grid->join(grid->cell(5 + a.di, 5 + a.dj), grid->cell(5 + b.di, 5 + b.dj));
        grid->connectNeighbours();
        EXPECT_EQ(grid->cell(5, 5).links, linkBit(spare) | linkBit(c.linked));
        EXPECT_TRUE(grid->sameGroup(grid->cell(5, 5), grid->cell(5 + a.di, 5 + a.dj)));
    }
}

TEST(LevelGridDisjointSet, GroupsCountDownOnlyForDistinctGroups) {
    auto grid = std::make_unique<LevelGrid>();
    GridCell& a = grid->cell(0, 0);
    GridCell& b = grid->cell(3, 4);
    GridCell& c = grid->cell(29, 29);
    grid->join(a, b);
    grid->join(b, a);
    EXPECT_EQ(grid->linkGroups, 899);
    grid->join(c, b);
    EXPECT_EQ(grid->linkGroups, 898);
    EXPECT_TRUE(grid->sameGroup(a, c));
    EXPECT_FALSE(grid->sameGroup(a, grid->cell(1, 1)));
}

TEST(GridMappingTest, CellCentresAndNearestCells) {
    GridMapping m = unitMapping(-14.0f, 3.0f);
    m.cellsX = 28;
    m.spanX = 28.0f;
    EXPECT_EQ(m.cellCenter(0, 0).x, -14.0f);
    EXPECT_EQ(m.cellCenter(14, 2).x, 0.0f);
    EXPECT_EQ(m.cellCenter(14, 2).y, 5.0f);
    EXPECT_EQ(m.cellAt(0.0f, 5.0f).i, 14);
    EXPECT_EQ(m.cellAt(0.0f, 5.0f).j, 2);

    // Half-way points round away from zero, on both sides of the mapping's origin.
    GridMapping unit = unitMapping(0.0f, 0.0f);
    EXPECT_EQ(unit.cellAt(2.5f, -2.5f).i, 3);
    EXPECT_EQ(unit.cellAt(2.5f, -2.5f).j, -3);
    EXPECT_EQ(unit.cellAt(2.49f, -2.49f).i, 2);
    EXPECT_EQ(unit.cellAt(2.49f, -2.49f).j, -2);
}

TEST(GridMappingTest, UnrepresentableCellsComeBackOutsideTheGrid) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const GridMapping unit = unitMapping(0.0f, 0.0f);
    GridMapping zeroSpan = unit;
    zeroSpan.spanX = zeroSpan.spanY = 0.0f;
    const GridIndex cases[] = {unit.cellAt(nan, nan), unit.cellAt(1e30f, -1e30f), zeroSpan.cellAt(1.0f, 0.0f)};
    for (const GridIndex& g : cases) {
        EXPECT_FALSE(g.i >= 0 && g.i < kGridSide);
        EXPECT_FALSE(g.j >= 0 && g.j < kGridSide);
    }
}

}  // namespace
}  // namespace towerloom
