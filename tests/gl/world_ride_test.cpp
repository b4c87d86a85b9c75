// A ride in an elevator car through the World: the cars advance with the running time, carry the
// character up one storey, and the level cache follows it, rebuilding (and so replacing) the
// cars on the way without the rider losing its car or falling back.
#include <gtest/gtest.h>

#include <memory>

#include "building/BuiltStorey.h"
#include "entities/Vehicle.h"
#include "gl/world_offscreen.h"
#include "layers/LayerFactory.h"
#include "layers/LayerManager.h"
#include "layers/LayerTypes.h"
#include "world/GlFrame.h"
#include "world/World.h"

namespace towerloom {
namespace {

TEST(WorldRide, CarCarriesTheCharacterOneStoreyUpAndTheCacheFollows) {
    LayerManager layers;
    layers.addBaseLayer(kTypeElevatorShaft);  // shafts on every third cell, the same on all storeys
    World world;
    world.setLayers(&layers);
    world.windowSizeX = world.windowSizeY = 12;
    world.setSize(320, 240);
    world.refresh(true);
    world.advanceEntities(0);

    const BuiltStorey& grid = world.levelCache.lowerBuilt();
    ASSERT_GT(grid.entityCount, 0);
    const auto* car = dynamic_cast<const Vehicle*>(&grid.entity(0));
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->baseZ, 0.0f);
    // Stand on the car's floor while it rests at storey 0 (the middle of a cycle).
    world.character.Position = {car->position.x, car->position.y, 0.1f};
    world.character.reportMove();
    world.characterMoved();

    float previous = world.character.Position.z;
    bool fell = false;
    // One cycle, up to the middle of the next rest: the car stands at storey 1's floor then.
    for (std::int64_t t = 5000; t <= 15000; t += 16) {
        world.runningTime = t;
        world.advanceEntities(t);
        fell = fell || world.character.Position.z < previous - 1e-4f;
        previous = world.character.Position.z;
    }
    EXPECT_FALSE(fell) << "the rider only ever climbs";
    EXPECT_FLOAT_EQ(world.character.Position.z, 2.1f) << "set down on the floor of storey 1";
    EXPECT_FALSE(world.character.riding());
    EXPECT_EQ(world.levelCache.mapping().storey, 1.0f);
    EXPECT_TRUE(world.levelCache.lowerBuilt().ready);
    EXPECT_FALSE(world.levelCache.upperBuilt().ready);
    EXPECT_EQ(world.topDownCamera.Lookat, world.character.Position);
}

// A rider facing a wall of its climbing car (0.15 in front of the eye) sees that wall fill the
// view from its back: it is lit by the lamp the rider carries, as a wall seen from the front is,
// not left black.
TEST(WorldRide, TheWallInFrontOfARiderIsLit) {
    LayerManager layers;
    layers.addBaseLayer(kTypeElevatorShaft);
    testing::Offscreen target(160, 120);
    ASSERT_TRUE(target.complete());
    applyStartGlState();
    World world;
    world.setLayers(&layers);
    world.windowSizeX = world.windowSizeY = 12;
    world.setSize(160, 120);
    world.viewMode = kCharacterView;
    world.refresh(true);
    world.advanceEntities(5000);
    const auto* car = dynamic_cast<const Vehicle*>(&world.levelCache.lowerBuilt().entity(0));
    ASSERT_NE(car, nullptr);
    world.character.Position = {car->position.x, car->position.y, 0.1f};
    // Facing the car's back wall: its open side is local +x, turned by the car's angle.
    world.character.TurnAngle = (car->angle + 180.0f) / 180.0f * 3.14159265f;
    world.character.reportMove();
    world.characterMoved();
    for (std::int64_t t = 5000; t <= 9000; t += 16) world.advanceEntities(t);  // well into the climb
    ASSERT_TRUE(world.character.riding());

    target.clear();
    world.beginFrame();
    world.render();
    long sum = 0;
    const auto pixels = target.read();
    for (const testing::Rgb& p : pixels) sum += p[0] + p[1] + p[2];
    const long mean = sum / static_cast<long>(3 * pixels.size());
    EXPECT_GE(mean, 20) << "the car's wall in front of the rider is drawn dark";
}

}  // namespace
}  // namespace towerloom
