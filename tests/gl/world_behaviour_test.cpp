// The World's wiring: its start state, the keys it walks with, where drags go, the order in
// which a move reaches the cache and the camera, and its scene element.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/Application.h"
#include "building/BuiltStorey.h"
#include "layers/LayerManager.h"
#include "layers/LevelGrid.h"
#include "platform/Clock.h"
#include "world/World.h"
#include "world/level_cache_scene.h"

namespace towerloom {
namespace {

TEST(WorldStart, CamerasModesAndObserverLists) {
    World world;
    EXPECT_EQ(world.viewMode, kTopDownView);
    EXPECT_EQ(world.renderMode, kSolidRender);
    EXPECT_EQ(world.topDownCamera.Position, (Vector3d{2.0f, 5.0f, 6.0f}));
    EXPECT_EQ(world.topDownCamera.Lookat, (Vector3d{0.0f, 0.0f, 0.0f}));
    ASSERT_EQ(world.characterObservers.size(), 1);
    // The casts give the pointer type the list holds, so the comparison is between observer bases.
    EXPECT_EQ(world.characterObservers[0], static_cast<CharacterObserver*>(&world.topDownCamera));
    ASSERT_EQ(world.vehicleObservers.size(), 1);
    EXPECT_EQ(world.vehicleObservers[0], static_cast<VehicleObserver*>(&world));
    EXPECT_EQ(world.windowSizeX, 8);
}

// Each row sets the named characters as held and checks what walkKeysFrom makes of them. The rows
// fix the outcome of opposite keys: w beats s, d beats a and space beats c. With p held, rise
// drops to 0 while forward keeps its value, and capitals decode to nothing.
TEST(WorldKeys, HeldKeysDecodeIntoWalkingInput) {
    struct Case {
        const char* held;
        int forward;
        int strafe;
        int rise;
        bool snap;
    };
    const Case cases[] = {
        {"", 0, 0, 0, false},   {"w", 1, 0, 0, false},  {"ws", 1, 0, 0, false}, {"s", -1, 0, 0, false},
        {"da", 0, 1, 0, false}, {"a", 0, -1, 0, false}, {" ", 0, 0, 1, false},  {" c", 0, 0, 1, false},
        {"c", 0, 0, -1, false}, {" cp", 0, 0, 0, true}, {"wp", 1, 0, 0, true},  {"WSDA", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "held \"" << c.held << "\"");
        HeldKeys keyDown{};
        // The table is indexed by character code; the cast keeps the index from going negative
        // where plain char is signed.
        for (const char* k = c.held; *k; ++k) keyDown[static_cast<unsigned char>(*k)] = 1;
        const WalkKeys keys = walkKeysFrom(keyDown);
        EXPECT_EQ(keys.forward, c.forward);
        EXPECT_EQ(keys.strafe, c.strafe);
        EXPECT_EQ(keys.rise, c.rise);
        EXPECT_EQ(keys.snap, c.snap);
    }
}

class WorldWithScene : public ::testing::Test {
protected:
    void SetUp() override {
        testing::buildDefaultScene(layers);
        world.setLayers(&layers);
        // The refresh below turns 14 into 12 cells, so around the start look-at point 0 the window
        // begins at -6. The layers have to be set by then, because refresh(true) generates from
        // them.
        world.windowSizeX = world.windowSizeY = 14;
        world.setSize(320, 240);
        world.refresh(true);
    }
    // The World keeps using these layers through a pointer, so they are declared first and
    // destroyed last.
    LayerManager layers;
    World world;
};

TEST_F(WorldWithScene, DragsGoToTheCameraOfTheViewMode) {
    const Vector3d eye = world.topDownCamera.Position;
    const Vector3d at = world.topDownCamera.Lookat;
    world.dragSecondary(0.3f, 0.1f);  // overview: only the distance changes
    EXPECT_EQ(world.topDownCamera.Lookat, at);
    // The start distance is the square root of 4 + 25 + 36, about 8.06, so the drag takes it to
    // about 9.06.
    EXPECT_NEAR(length(subtract(world.topDownCamera.Position, at)), length(subtract(eye, at)) + 1.0f, 1e-4f);

    world.viewMode = kCharacterView;
    const Vector3d camera = world.topDownCamera.Position;
    world.dragSecondary(0.3f, 0.1f);
    EXPECT_EQ(world.topDownCamera.Position, camera) << "no secondary drag in first person";
    const float turn = world.character.TurnAngle;
    world.dragPrimary(0.25f, 0.0f);
    EXPECT_FLOAT_EQ(world.character.TurnAngle, turn + 1.0f) << "4 dx radians";
    EXPECT_EQ(world.topDownCamera.Position, camera);

    // With a mode that is neither view, both drags are ignored, so the turn stays at the one
    // radian added above.
    world.viewMode = 7;  // from a file: no camera takes drags
    world.dragPrimary(0.25f, 0.25f);
    world.dragSecondary(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(world.character.TurnAngle, turn + 1.0f);
    EXPECT_EQ(world.topDownCamera.Position, camera);
}

TEST_F(WorldWithScene, WalkingMovesTheCharacterAndTheCacheAndCameraFollow) {
    world.viewMode = kCharacterView;
    world.refresh(true);
    const GridMapping before = world.levelCache.mapping();
    // Fly up half a storey: the cache must then hold the storey above as well.
    WalkKeys up;
    up.rise = 1;
    // The climb ends at z = 1.1, halfway between the floor heights 0.1 and 2.1, hence storey (1.1
    // - 0.1) / 2 = 0.5.
    world.walk(up, 1100);
    EXPECT_NEAR(world.character.Position.z, 1.1f, 1e-4f);
    EXPECT_EQ(world.topDownCamera.Lookat, world.character.Position) << "the camera follows";
    EXPECT_NEAR(world.levelCache.mapping().storey, 0.5f, 1e-4f);
    EXPECT_TRUE(world.levelCache.upperBuilt().ready);
    EXPECT_EQ(world.levelCache.mapping().minX, before.minX);

    // Holding "p" puts the eye back onto the nearest floor: storey 1 at z = 2.1.
    WalkKeys snap;
    snap.snap = true;
    // From 1.1 both floors are equally far, up to rounding, and the upper one is expected. On a
    // whole storey the cache needs no second grid, so upperBuilt is no longer ready.
    world.walk(snap, 16);
    EXPECT_FLOAT_EQ(world.character.Position.z, 2.1f);
    EXPECT_EQ(world.levelCache.mapping().storey, 1.0f);
    EXPECT_FALSE(world.levelCache.upperBuilt().ready);
}

TEST_F(WorldWithScene, OverviewCacheFollowsTheCameraOnlyAfterTheMoveIsRefreshed) {
    // The World hears of a move before the camera follows, so that refresh still uses the old
    // look-at point; the window moves with the camera at the next refresh.
    world.character.Position = {20.0f, 0.0f, 0.1f};
    // The position was written directly, so the move is announced by hand; world.walk in the test
    // above needs no such calls for the camera and the cache to follow.
    world.character.reportMove();
    world.characterMoved();
    EXPECT_EQ(world.topDownCamera.Lookat.x, 20.0f);
    EXPECT_EQ(world.levelCache.mapping().minX, -6.0f) << "window still around the old look-at point";
    world.refresh(false);
    // Centred on 20, twelve cells would start at 14; the start is held to multiples of 3, which
    // gives 12.
    EXPECT_EQ(world.levelCache.mapping().minX, 12.0f) << "window size 14 is used as 12: quarter steps of 3";
}

// A refresh generates with the normalised sizes and keeps them, so a save writes what is shown.
TEST_F(WorldWithScene, RefreshGeneratesWithTheNormalisedWindowSizesAndKeepsThem) {
    // 13 comes down to 12 and 40 to 28. Both results divide by 4, so a quarter step is a whole
    // number of cells, 3 and 7.
    world.windowSizeX = 13;
    world.windowSizeY = 40;
    world.refresh(true);
    EXPECT_EQ(world.levelCache.mapping().cellsX, 12);
    EXPECT_EQ(world.levelCache.mapping().cellsY, 28);
    EXPECT_EQ(world.windowSizeX, 12);
    EXPECT_EQ(world.windowSizeY, 28);
}

TEST_F(WorldWithScene, MarkerStandsOnTheNodeUnderTheCharacter) {
    const GridMapping& m = world.levelCache.mapping();
    const GridCell* node = nullptr;
    int ni = 0;
    int nj = 0;
    // Testing node in both loop heads stops the search at the first hit, so ni and nj belong to
    // the cell that node points to.
    for (int i = 0; i < m.cellsX && !node; ++i)
        for (int j = 0; j < m.cellsY && !node; ++j)
            if (world.levelCache.lowerGrid().cell(i, j).kind == kNode) {
                node = &world.levelCache.lowerGrid().cell(i, j);
                ni = i;
                nj = j;
            }
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(world.levelCache.cellHeightAt(m.minX + static_cast<float>(ni), m.minY + static_cast<float>(nj)),
              node->nodeHeight());
    // A height above 0 rules out that the two values agree only because both are 0.
    EXPECT_GT(node->nodeHeight(), 0.0f);
}

TEST(WorldTick, UpdateWalksFromTheApplicationsHeldKeysOnlyInFirstPerson) {
    SystemClock clock;
    Application app(clock);
    testing::buildDefaultScene(app.layers);
    World& world = app.world;
    world.setLayers(&app.layers);
    world.setSize(320, 240);
    world.refresh(true);
    const Vector3d start = world.character.Position;

    app.keyDown['w'] = 1;
    // The first argument is the elapsed time in ms, the second the new running time. Time advances
    // in the overview too, while the held w moves nothing.
    world.update(1100, 1000, app.keyDown);
    EXPECT_EQ(world.runningTime, 1000);
    EXPECT_EQ(world.character.Position, start) << "the overview does not walk";

    world.viewMode = kCharacterView;
    app.keyDown['w'] = 0;
    app.keyDown['W'] = 1;
    world.update(1100, 2000, app.keyDown);
    EXPECT_EQ(world.character.Position, start) << "only the lower-case key walks";

    app.keyDown['w'] = 1;
    world.update(550, 3000, app.keyDown);
    EXPECT_NEAR(world.character.Position.x, start.x + 0.5f, 1e-4f) << "550 ms / 1100 along the heading +x";
    EXPECT_EQ(world.character.Position.y, start.y);
    EXPECT_EQ(world.character.Position.z, start.z);
    EXPECT_EQ(world.runningTime, 3000);
}

}  // namespace
}  // namespace towerloom
