/*
 * Runs base layers one at a time, and twice as an ordered pair, against a bare LevelGrid and
 * checks which cells they fill and with what. A test creates a layer, sets its variables to
 * constants or attaches an input pattern, calls generate with a mapping and a storey, and then
 * reads the cells back. Patterns that depend on the world point show where and at which storey a
 * variable is evaluated. Generating never overwrites a taken cell, so a test that reuses the
 * fixture's grid clears it first unless the earlier run placed nothing.
 */
#include <gtest/gtest.h>

#include <memory>

#include "layers/BaseGenerators.h"
#include "layers/LayerFactory.h"
#include "layers/LayerFixtures.h"
#include "layers/LayerManager.h"
#include "layers/LevelGrid.h"

namespace towerloom {
namespace {

using testing::constantInput;
using testing::functionInput;

// Cells spaced `step` world units apart, cell (0, 0) at (minX, minY), `cells` used per side.
GridMapping mapping(float minX, float minY, int cells = 30, float step = 1.0f) {
    GridMapping m;
    m.minX = minX;
    m.minY = minY;
    m.cellsX = m.cellsY = cells;
    // The max edges lie one step past the last cell: 30 cells of step 1 from -15 have their last
    // cell at 14 and maxX at 15. With step 0.5 the same 30 cells span only 15 units.
    m.spanX = m.spanY = cells * step;
    m.maxX = minX + m.spanX;
    m.maxY = minY + m.spanY;
    return m;
}

class GeneratorTest : public ::testing::Test {
protected:
    std::unique_ptr<LevelGrid> grid = std::make_unique<LevelGrid>();

    // Scans the whole array, not just the cells the mapping uses, so an exact count also shows
    // that nothing was placed beyond them.
    int count(CellKind kind) const {
        int n = 0;
        for (auto& column : grid->cells)
            for (auto& c : column) n += c.kind == kind;
        return n;
    }
};

TEST_F(GeneratorTest, BoxesWithDefaultsFillEveryUsedCell) {
    auto boxes = createBaseLayer(kTypeBoxes);
    // This node is of the same kind as the boxes, so it is part of the 28 * 28 counted below; only
    // its layerId 99 shows that generate left it alone.
    grid->placeFeature(mapping(-14, -14, 28), 99, kNode, 3, 4, 0, 1, 1, 1);  // already taken
    boxes->generate(*grid, mapping(-14, -14, 28), 0.0f);
    EXPECT_EQ(count(kNode), 28 * 28);
    EXPECT_EQ(grid->cell(3, 4).layerId, 99);
    EXPECT_EQ(grid->cell(5, 6).layerId, boxes->id);
    EXPECT_EQ(grid->cell(5, 6).links, 0u);
    EXPECT_EQ(grid->cell(28, 3).kind, kEmpty);  // beyond the used cells
    EXPECT_EQ(grid->cell(3, 29).kind, kEmpty);
}

struct BoxCase {
    float width, height;
    int placed;
};

TEST_F(GeneratorTest, BoxesNeedBothConstantsPositive) {
    // A constant only has to be above 0: width 0.2 places boxes although an input feeding the same
    // variable has to reach 0.3, as the next test shows.
    const BoxCase cases[] = {{0.2f, 0.2f, 900}, {0.2f, 0.0f, 0}, {0.0f, 2.0f, 0}, {-0.1f, 0.5f, 0}};
    for (const BoxCase& c : cases) {
        // Without this the 900 boxes of the first case would still be counted in the later ones.
        grid->clear();
        auto boxes = createBaseLayer(kTypeBoxes);
        boxes->variables[0].value = c.width;  // stored as a file would, without clamping
        boxes->variables[1].value = c.height;
        boxes->generate(*grid, mapping(0, 0), 0.0f);
        EXPECT_EQ(count(kNode), c.placed) << c.width << " x " << c.height;
    }
}

TEST_F(GeneratorTest, BoxWidthInputSwitchesOnAtItsThreshold) {
    auto boxes = createBaseLayer(kTypeBoxes);
    // 0.29 left of world x 0, 0.3 from there on.
    boxes->variables[0].attachInput(functionInput([](float x, float, float) { return x < 0.0f ? 0.29f : 0.3f; }));
    boxes->generate(*grid, mapping(-15, -15), 0.0f);
    EXPECT_EQ(grid->cell(14, 3).kind, kEmpty);  // world x -1
    EXPECT_EQ(grid->cell(15, 3).kind, kNode);   // world x 0
    EXPECT_EQ(count(kNode), 15 * 30);
}

TEST_F(GeneratorTest, VariablesSeeTheCellsWorldPointAndTheStorey) {
    auto boxes = createBaseLayer(kTypeBoxes);
    // On only at world (2, -3) on storey 4.
    boxes->variables[1].attachInput(
        functionInput([](float x, float y, float z) { return x == 2.0f && y == -3.0f && z == 4.0f ? 1.0f : -1.0f; }));
    // The window starts at -10, so world (2, -3) is cell (2 + 10, -3 + 10) = (12, 7). The last
    // argument of generate is the storey, which the pattern receives as z.
    boxes->generate(*grid, mapping(-10, -10), 4.0f);
    EXPECT_EQ(count(kNode), 1);
    EXPECT_EQ(grid->cell(12, 7).kind, kNode);
    grid->clear();
    boxes->generate(*grid, mapping(-10, -10), 3.0f);
    EXPECT_EQ(count(kNode), 0);
}

struct ConnectivityCase {
    float value;
    unsigned links;
};

TEST_F(GeneratorTest, JunctionConnectivityBecomesRequestedLinks) {
    // The expected masks fit the value times 15, cut to a whole number and held within 0 to 15:
    // 0.5 gives 7.5 and so 7, 0.99 gives 14.85 and so 14, and 1.1 gives 16.5, limited to 15.
    const ConnectivityCase cases[] = {{1.0f, 15}, {0.5f, 7}, {0.99f, 14}, {1.1f, 15}, {0.0f, 0}, {-0.5f, 0}};
    for (const ConnectivityCase& c : cases) {
        grid->clear();
        auto junctions = createBaseLayer(kTypeJunctionBoxes);
        junctions->variables[0].value = c.value;
        junctions->generate(*grid, mapping(0, 0), 0.0f);
        EXPECT_EQ(grid->cell(7, 8).links, c.links) << c.value;
    }
}

TEST_F(GeneratorTest, JunctionConnectivityInputUsesThresholdHalf) {
    auto junctions = createBaseLayer(kTypeJunctionBoxes);
    // An input v at or above threshold t is scaled to min + (v - t) / (1 - t) * (max - min), here
    // with t 0.5, min 0 and max 1.1. The mask is then 0.55 * 15 = 8.25, cut to 8.
    junctions->variables[0].attachInput(constantInput(0.75f));  // (0.25 / 0.5) * 1.1 = 0.55 -> 8
    junctions->generate(*grid, mapping(0, 0), 0.0f);
    EXPECT_EQ(grid->cell(0, 0).links, 8u);
}

TEST_F(GeneratorTest, JunctionNodesExistOnlyWherePositive) {
    auto junctions = createBaseLayer(kTypeJunctionBoxes);
    junctions->variables[1].value = 0.0f;
    junctions->generate(*grid, mapping(0, 0), 0.0f);
    EXPECT_EQ(count(kNode), 0);

    // Fed: below the threshold 0.3 the cell stays empty; 0.3 itself gives min 0, still not > 0.
    junctions->variables[1].attachInput(
        functionInput([](float x, float, float) { return x < 10.0f ? 0.29f : (x < 20.0f ? 0.3f : 0.31f); }));
    // No clear is needed, since the run above placed nothing. The pattern is on for world x 20 to
    // 29, which makes 10 columns of 30 nodes.
    junctions->generate(*grid, mapping(0, 0), 0.0f);
    EXPECT_EQ(grid->cell(5, 5).kind, kEmpty);
    EXPECT_EQ(grid->cell(15, 5).kind, kEmpty);
    EXPECT_EQ(grid->cell(25, 5).kind, kNode);
    EXPECT_EQ(count(kNode), 10 * 30);
}

TEST_F(GeneratorTest, JunctionNodesStoreHeightAndBevel) {
    auto junctions = createBaseLayer(kTypeJunctionBoxes);
    junctions->generate(*grid, mapping(0, 0), 0.0f);
    EXPECT_EQ(grid->cell(4, 4).nodeHeight(), 0.3f);
    EXPECT_EQ(grid->cell(4, 4).bevel(), 0.0f);

    // The nodes placed above would otherwise keep their cells, and the old height 0.3 with them.
    grid->clear();
    junctions->variables[2].value = 1.5f;
    junctions->variables[3].attachInput(constantInput(0.55f));  // (0.45 / 0.9) * 1.1
    junctions->generate(*grid, mapping(0, 0), 0.0f);
    EXPECT_EQ(grid->cell(4, 4).nodeHeight(), 1.5f);
    EXPECT_NEAR(grid->cell(4, 4).bevel(), 0.55f, 1e-6f);

    grid->clear();
    // The attached input takes over from the constant 1.5 set above, so the height becomes 1.15.
    junctions->variables[2].attachInput(constantInput(0.5f));  // threshold 0: 0.3 + 0.5 * 1.7
    junctions->generate(*grid, mapping(0, 0), 0.0f);
    EXPECT_NEAR(grid->cell(4, 4).nodeHeight(), 1.15f, 1e-6f);
}

// A variable that decides whether a feature is placed is off just below its threshold and on
// just above it.
TEST_F(GeneratorTest, PlacingVariablesSwitchOnJustAboveTheirThresholds) {
    const struct {
        const char* name;
        int type, index;
        float threshold;
    } gates[] = {
        {"Box width", kTypeBoxes, 0, 0.3f},
        {"Box height", kTypeBoxes, 1, 0.0f},
        {"Node exists", kTypeJunctionBoxes, 1, 0.3f},
        {"Distribution", kTypeElevatorShaft, 0, 0.3f},
    };
    for (const auto& g : gates) {
        for (float offset : {-0.01f, 0.01f}) {
            SCOPED_TRACE(::testing::Message() << g.name << " fed " << g.threshold + offset);
            grid->clear();
            auto layer = createBaseLayer(g.type);
            layer->variables[g.index].attachInput(constantInput(g.threshold + offset));
            layer->generate(*grid, mapping(-15, -15), 0.0f);
            // Shafts are 3 cells wide, so 30 by 30 cells hold 10 by 10 of them, while the other
            // layers fill each cell. The layer's remaining variables keep their defaults, which
            // allow placing.
            EXPECT_EQ(count(kNode) + count(kShaft), offset > 0.0f ? (g.type == kTypeElevatorShaft ? 100 : 900) : 0);
        }
    }
}

TEST_F(GeneratorTest, ElevatorShaftsTileAlignedCellsOnEveryStorey) {
    auto shafts = createBaseLayer(kTypeElevatorShaft);
    // On only where the storey coordinate is 0: shafts evaluate every storey there.
    shafts->variables[0].attachInput(functionInput([](float, float, float z) { return z == 0.0f ? 1.0f : 0.0f; }));
    shafts->generate(*grid, mapping(-15, -15), 0.0f);
    std::unique_ptr<LevelGrid> upper = std::make_unique<LevelGrid>();
    // Storey 9 would leave this grid empty if the pattern were asked at z = 9; matching the first
    // grid cell by cell shows it is asked at 0.
    shafts->generate(*upper, mapping(-15, -15), 9.0f);
    EXPECT_EQ(count(kShaft), 100);
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j) ASSERT_EQ(grid->cell(i, j).kind, upper->cell(i, j).kind) << i << ", " << j;

    grid->clear();
    auto constant = createBaseLayer(kTypeElevatorShaft);  // Distribution 0.5
    constant->generate(*grid, mapping(-15, -15), 3.0f);
    EXPECT_EQ(count(kShaft), 100);  // centres at i, j = 0, 3, ..., 27 (world multiples of 3)
    // Cell (3, 27) is world (-12, 12), a multiple of 3 on both axes. Its shaft covers the
    // neighbours on all sides, and such a covered cell points back to the centre through owner.
    const GridCell& centre = grid->cell(3, 27);
    EXPECT_EQ(centre.kind, kShaft);
    EXPECT_EQ(centre.links, kAllLinks);
    EXPECT_EQ(centre.sizeX, 3);
    EXPECT_EQ(centre.sizeZ, 1);
    EXPECT_EQ(centre.nodeHeight(), 1.0f);
    EXPECT_EQ(grid->cell(4, 26).owner, &centre);
    // The last centre, world x 12, reaches only to 13; the next would be at 15, which is cell 30
    // and outside the grid.
    EXPECT_EQ(grid->cell(29, 5).kind, kEmpty);  // world x 14: no aligned centre covers it
}

TEST_F(GeneratorTest, DistributedFeatureScansAlongYWithinEachX) {
    // Half-unit cells: (5, 6) at world (2.5, 3) and (6, 5) at (3, 2.5) both round to (3, 3) and
    // their areas overlap. Scanning x outer reaches (5, 6) first.
    auto shafts = createBaseLayer(kTypeElevatorShaft);
    shafts->variables[0].attachInput(functionInput(
        [](float x, float y, float) { return (x == 2.5f && y == 3.0f) || (x == 3.0f && y == 2.5f) ? 1.0f : 0.0f; }));
    shafts->generate(*grid, mapping(0, 0, 30, 0.5f), 0.0f);
    EXPECT_EQ(count(kShaft), 1);
    // Were y the outer loop, (6, 5) would be reached first and its shaft would take this cell.
    EXPECT_EQ(grid->cell(5, 6).kind, kShaft);
}

TEST_F(GeneratorTest, PlainDistributedFeatureFollowsTheStorey) {
    DistributedFeature blocks;
    blocks.prepare();
    blocks.variables[0].attachInput(functionInput([](float, float, float z) { return z == 0.0f ? 1.0f : 0.0f; }));
    EXPECT_EQ(blocks.partCount(), 1);
    // Unlike the shafts, this layer passes the storey on to its input, so storey 2 finds the
    // pattern off. That run leaves the grid empty, and the second can reuse it without a clear.
    blocks.generate(*grid, mapping(0, 0), 2.0f);
    EXPECT_EQ(count(kBlock), 0);
    blocks.generate(*grid, mapping(0, 0), 0.0f);
    EXPECT_EQ(count(kBlock), 900);
}

TEST_F(GeneratorTest, EarlierLayersTakePrecedence) {
    {
        LayerManager layers;
        layers.appendBaseLayer(createBaseLayer(kTypeBoxes));
        layers.appendBaseLayer(createBaseLayer(kTypeElevatorShaft));
        // Layers run in the order they were appended. The boxes take all 900 cells, so the shafts
        // find no room.
        layers.generateAll(*grid, mapping(-15, -15), 0.0f);
        EXPECT_EQ(count(kShaft), 0);
        EXPECT_EQ(count(kNode), 900);
    }
    grid->clear();
    {
        LayerManager layers;
        layers.appendBaseLayer(createBaseLayer(kTypeElevatorShaft));
        layers.appendBaseLayer(createBaseLayer(kTypeBoxes));
        layers.generateAll(*grid, mapping(-15, -15), 0.0f);
        EXPECT_EQ(count(kShaft), 100);
        // Shafts cover cells 0..28 on both axes (the first row and column are clipped); boxes the rest.
        EXPECT_EQ(count(kCovered), 29 * 29 - 100);
        // The centres at 0 and 27 reach to cells 0 and 28, so shafts occupy 29 * 29 = 841 cells,
        // 741 of them covered, and 59 are left for boxes.
        EXPECT_EQ(count(kNode), 900 - 29 * 29);
        EXPECT_EQ(grid->cell(29, 29).kind, kNode);
    }
}

struct TesterCase {
    float minX, minY;  // the world origin lies at cell (-minX, -minY)
    bool placed;
};

TEST_F(GeneratorTest, JunctionTesterPlacesTwoNodesAtTheOriginWithinBounds) {
    // The origin's cell has to lie within 1 to 27 on both axes: the rows place nodes at 1 and 27
    // but none at 0, 28 or -5.
    const TesterCase cases[] = {{-1, -1, true},   {-27, -27, true}, {-14, -5, true},  {0, -5, false},
                                {-28, -5, false}, {-5, 0, false},   {-5, -28, false}, {5, -5, false}};
    for (const TesterCase& c : cases) {
        grid->clear();
        auto tester = createBaseLayer(kTypeJunctionTester);
        tester->generate(*grid, mapping(c.minX, c.minY), 7.0f);
        SCOPED_TRACE(::testing::Message() << "origin cell " << -c.minX << ", " << -c.minY);
        EXPECT_EQ(count(kNode), c.placed ? 2 : 0);
        // Cells are read only for placed cases; for minX 5 the index i would be -5, outside the
        // grid.
        if (!c.placed) continue;
        const int i = static_cast<int>(-c.minX), j = static_cast<int>(-c.minY);
        EXPECT_EQ(grid->cell(i, j).links, 0u);
        EXPECT_EQ(grid->cell(i, j).nodeHeight(), 0.3f);
        EXPECT_EQ(grid->cell(i + 1, j).links, kLinkMinusX);
        EXPECT_EQ(grid->cell(i + 1, j).nodeHeight(), 0.3f);
    }
}

TEST_F(GeneratorTest, JunctionTesterStopsWhenItsFirstCellIsTaken) {
    auto tester = createBaseLayer(kTypeJunctionTester);
    grid->placeFeature(mapping(-10, -10), 1, kBlock, 10, 10, 0, 1, 1, 1);
    tester->generate(*grid, mapping(-10, -10), 0.0f);
    EXPECT_EQ(grid->cell(11, 10).kind, kEmpty);

    grid->clear();
    // Now only the second cell is taken: the first node still appears and the block stays.
    grid->placeFeature(mapping(-10, -10), 1, kBlock, 11, 10, 0, 1, 1, 1);
    tester->generate(*grid, mapping(-10, -10), 0.0f);
    EXPECT_EQ(grid->cell(10, 10).kind, kNode);
    EXPECT_EQ(grid->cell(11, 10).kind, kBlock);
}

TEST(GeneratorParts, PartCountsPerType) {
    EXPECT_EQ(createBaseLayer(kTypeBoxes)->partCount(), 3);
    EXPECT_EQ(createBaseLayer(kTypeJunctionBoxes)->partCount(), 3);
    EXPECT_EQ(createBaseLayer(kTypeJunctionTester)->partCount(), 3);
    EXPECT_EQ(createBaseLayer(kTypeElevatorShaft)->partCount(), 3);
}

}  // namespace
}  // namespace towerloom
