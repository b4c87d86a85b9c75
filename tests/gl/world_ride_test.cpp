// A ride in an elevator car through the World: the cars advance with the running time, carry the
// character up one storey, and the level cache follows it, rebuilding (and so replacing) the
// cars on the way without the rider losing its car or falling back.
#include <gtest/gtest.h>

#include <memory>

#include "building/BuiltStorey.h"
#include "entities/Vehicle.h"
#include "layers/LayerFactory.h"
#include "layers/LayerManager.h"
#include "layers/LayerTypes.h"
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

}  // namespace
}  // namespace towerloom
