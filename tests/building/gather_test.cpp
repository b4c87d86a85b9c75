// The level cache's shape query: which recorded shapes a walking step around a cell is offered.
#include <gtest/gtest.h>

#include <memory>

#include "building/BuiltStorey.h"
#include "building/StoreyCollision.h"
#include "entities/ShapeRecorder.h"
#include "layers/LevelGrid.h"

namespace towerloom {
namespace {

// A wall one unit wide and high in the plane x = at, facing -x, tagged by its y centre.
void recordWall(ShapeStore& store, float at, float y, float z) {
    ShapeRecorder rec(&store);
    rec.translate(at, y, z);
    rec.quadGrid({0, -0.5f, 0}, {0, -0.5f, 1}, {0, 0.5f, 1}, {0, 0.5f, 0}, 1, 1);
}

// An entity with `walls` copies of the wall at (x, y) (stands in for a car).
class Fixture : public ScriptableEntity {
public:
    Fixture(int walls, float x, float y) {
        for (int k = 0; k < walls; ++k) recordWall(shapes, x, y, 0);
    }
};

class Gather : public ::testing::Test {
protected:
    void SetUp() override {
        grid = std::make_unique<LevelGrid>();
        built = std::make_unique<BuiltStorey>();
        mapping.cellsX = mapping.cellsY = 10;
        mapping.spanX = mapping.spanY = 10;
        mapping.maxX = mapping.maxY = 10;
    }
    // Places a one-cell node at (i, j) holding `walls` shapes.
    void node(int i, int j, int walls) {
        ASSERT_TRUE(grid->placeFeature(mapping, 1, kNode, i, j, 0, 1, 1, 1));
        for (int k = 0; k < walls; ++k)
            recordWall(built->cellShapes(i, j), static_cast<float>(i), static_cast<float>(j), 0);
    }
    int gathered(int i, int j, bool skipCells = false) {
        ShapeList list;
        const Vector3d near{static_cast<float>(i), static_cast<float>(j), 0.1f};
        if (skipCells)
            gatherEntityShapes(*built, list, near);
        else
            gatherShapes(i, j, *grid, *built, list, mapping, near);
        return list.count;
    }
    std::unique_ptr<LevelGrid> grid;
    std::unique_ptr<BuiltStorey> built;
    GridMapping mapping;
};

TEST_F(Gather, NineCellsAroundThenTheEntities) {
    node(4, 4, 1);
    node(5, 5, 2);
    node(6, 6, 3);
    node(7, 5, 5);  // two cells away: not gathered
    ASSERT_TRUE(built->addEntity(std::make_unique<Fixture>(2, 5.6f, 5.0f)));

    ShapeList list;
    gatherShapes(5, 5, *grid, *built, list, mapping, {5.0f, 5.0f, 0.1f});
    ASSERT_EQ(list.count, 1 + 2 + 3 + 2);
    // Cells in order of i, then j; entities last.
    EXPECT_EQ(list.items[0], &built->cellShapes(4, 4).shapes[0]);
    EXPECT_EQ(list.items[1], &built->cellShapes(5, 5).shapes[0]);
    EXPECT_EQ(list.items[3], &built->cellShapes(6, 6).shapes[0]);
    EXPECT_EQ(list.items[6], &built->entity(0).shapes.shapes[0]);

    EXPECT_EQ(gathered(5, 5, true), 2) << "skipping cells leaves only the entities";
}

TEST_F(Gather, AFeatureCoveringSeveralCellsCountsOnce) {
    ASSERT_TRUE(grid->placeFeature(mapping, 1, kShaft, 6, 6, 0, 3, 3, 1));
    for (int k = 0; k < 4; ++k) recordWall(built->cellShapes(6, 6), 6, static_cast<float>(k), 0);
    EXPECT_EQ(gathered(6, 6), 4);
    EXPECT_EQ(gathered(4, 4), 4) << "only the corner cell (5, 5) is near, through its owner";
    EXPECT_EQ(gathered(3, 3), 0);
}

TEST_F(Gather, TheNeighbourhoodIsClampedToTheUsedWindow) {
    node(0, 0, 1);
    node(9, 9, 1);
    // A cell beyond the used 10 x 10 window still holds shapes from before; it must not count.
    recordWall(built->cellShapes(10, 9), 10, 9, 0);
    struct Case {
        int i, j, expected;
    };
    const Case cases[] = {{-1, -1, 1},        {-2, 0, 0},
                          {9, 9, 1},          {10, 10, 1},
                          {11, 9, 0},         {-1000000, -1000000, 0},
                          {2147483647, 5, 0}, {-2147483647 - 1, 5, 0}};
    for (const Case& c : cases) EXPECT_EQ(gathered(c.i, c.j), c.expected) << c.i << ", " << c.j;
}

TEST_F(Gather, AFullListKeepsTheFirstSixHundredInGatherOrder) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) node(i, j, kShapesPerOwner);
    for (int k = 0; k < kMaxEntities; ++k)
        ASSERT_TRUE(built->addEntity(std::make_unique<Fixture>(5, 1.5f + 0.001f * static_cast<float>(k), 1.0f)));

    ShapeList list;
    gatherShapes(1, 1, *grid, *built, list, mapping, {1.0f, 1.0f, 0.1f});
    ASSERT_EQ(list.count, 600);
    // 9 cells x 40 = 360 from cells, then cars of 5: the 600th is car 47's last shape.
    EXPECT_EQ(list.items[359], &built->cellShapes(2, 2).shapes[39]);
    EXPECT_EQ(list.items[599], &built->entity(47).shapes.shapes[4]);
}

// Only car walls within reach of the character are gathered, so far cars never crowd out the
// walls around it. Table: wall centre (x, y, z) of a one-wall car against a character at (5, 5, 0.1).
TEST_F(Gather, CarWallsAreGatheredOnlyWithinReach) {
    struct Case {
        float x, y, z;
        bool gathered;
    } cases[] = {
        {5.6f, 5.0f, 0.0f, true},                      // in the character's cell
        {6.9f, 6.0f, 0.0f, true},                      // in a neighbouring cell
        {5.0f, 5.0f, 2.0f, true},                      // the car above, within reach
        {5.0f + kCarReach + 0.8f, 5.0f, 0.0f, false},  // beyond reach (its bounds reach 0.71 from its centre)
        {5.0f, 5.0f, 5.0f, false},                     // storeys above
        {100.0f, 5.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        built->destroyEntities();
        auto car = std::make_unique<ScriptableEntity>();
        recordWall(car->shapes, c.x, c.y, c.z);
        ASSERT_TRUE(built->addEntity(std::move(car)));
        EXPECT_EQ(gathered(5, 5, true), c.gathered ? 1 : 0) << c.x << ", " << c.y << ", " << c.z;
    }
}

class CollideMove : public Gather {
protected:
    void SetUp() override {
        Gather::SetUp();
        upper = std::make_unique<BuiltStorey>();
        world = {&mapping, grid.get(), built.get(), upper.get()};
    }
    Vector3d walk(Vector3d from, const Vector3d& motion) {
        collideMove(world, from, motion);
        return from;
    }
    std::unique_ptr<BuiltStorey> upper;
    CollisionWorld world;
};

TEST_F(CollideMove, WallsOfTheCellsAroundStopTheCharacter) {
    ASSERT_TRUE(grid->placeFeature(mapping, 1, kNode, 5, 5, 0, 1, 1, 1));
    recordWall(built->cellShapes(5, 5), 5.4f, 5, 0);
    const Vector3d end = walk({4.6f, 5, 0.1f}, {1, 0, 0});  // snaps to cell (5, 5)
    EXPECT_NEAR(end.x, 5.3f, 1e-5f);

    const Vector3d far = walk({2.4f, 5, 0.1f}, {1, 0, 0});  // cell (2, 5): the wall is not near
    EXPECT_NEAR(far.x, 3.4f, 1e-5f);
}

TEST_F(CollideMove, TheStoreyAboveTakesPartOnlyWithItsCarsAndOnlyWhenReady) {
    recordWall(upper->cellShapes(5, 5), 5.4f, 5, 0);  // never gathered: the upper storey's cells
    auto car = std::make_unique<ScriptableEntity>();
    recordWall(car->shapes, 5.6f, 5, 0);
    ASSERT_TRUE(upper->addEntity(std::move(car)));

    EXPECT_NEAR(walk({5, 5, 0.1f}, {1, 0, 0}).x, 6.0f, 1e-5f) << "not ready: ignored";
    upper->ready = true;
    EXPECT_NEAR(walk({5, 5, 0.1f}, {1, 0, 0}).x, 5.5f, 1e-5f) << "ready: its car blocks";

    world.mapping = nullptr;
    EXPECT_NEAR(walk({5, 5, 0.1f}, {1, 0, 0}).x, 6.0f, 1e-5f) << "no cache: nothing to hit";
}

// A shaft tower between two storeys: a hundred cars of five walls in the storey above, nine full
// cells around the character and the car it stands in. Gathering every car first filled the
// list with the far cars' walls and the character walked out through its own car's wall.
TEST_F(CollideMove, FarCarsNeverCrowdOutTheWallsOfTheCarTheCharacterRides) {
    upper->ready = true;
    for (int k = 0; k < kMaxEntities; ++k)
        ASSERT_TRUE(upper->addEntity(
            std::make_unique<Fixture>(5, 20.0f + static_cast<float>(k % 10), 20.0f + static_cast<float>(k / 10))));
    for (int i = 4; i <= 6; ++i)
        for (int j = 4; j <= 6; ++j) {
            ASSERT_TRUE(grid->placeFeature(mapping, 1, kNode, i, j, 0, 1, 1, 1));
            for (int k = 0; k < kShapesPerOwner; ++k) recordWall(built->cellShapes(i, j), 5, 5, -50.0f);  // far below
        }
    ASSERT_TRUE(built->addEntity(std::make_unique<Fixture>(1, 5.4f, 5.0f)));  // the ridden car's back wall

    EXPECT_NEAR(walk({4.6f, 5, 0.1f}, {1, 0, 0}).x, 5.3f, 1e-5f);
}

}  // namespace
}  // namespace towerloom
