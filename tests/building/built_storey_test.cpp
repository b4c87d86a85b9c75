// What is built from a layout: the built storey owns its cars and clears with its grid.
#include <gtest/gtest.h>

#include <memory>

#include "building/BuiltStorey.h"

namespace towerloom {
namespace {

// Adds one to the caller's counter when destroyed, which makes ownership visible. It holds a
// reference, so the counter must outlive the entity.
struct DeathCount : ScriptableEntity {
    explicit DeathCount(int& n) : n_(n) {}
    ~DeathCount() override { ++n_; }
    int& n_;
};

// Clearing has to reset the ready flag as well as the contents, since a storey marked ready with
// nothing in it would pass for a built one.
TEST(BuiltStorey, ClearDropsTheShapesAndDestroysTheCars) {
    auto built = std::make_unique<BuiltStorey>();
    built->cellShapes(3, 3).count = 5;
    built->ready = true;
    int destroyed = 0;
    ASSERT_TRUE(built->addEntity(std::make_unique<DeathCount>(destroyed)));

    built->clear();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(built->entityCount, 0);
    EXPECT_FALSE(built->ready);
    // Checks the whole grid, not just the cell filled above.
    for (int i = 0; i < kGridSide; ++i)
        for (int j = 0; j < kGridSide; ++j) EXPECT_EQ(built->cellShapes(i, j).count, 0);
}

TEST(BuiltStorey, ListsAnEntityByIdentityUntilItIsDestroyed) {
    auto built = std::make_unique<BuiltStorey>();
    auto car = std::make_unique<ScriptableEntity>();
    // Read before the move, which leaves car null.
    const std::uint64_t identity = car->identity();
    ASSERT_TRUE(built->addEntity(std::move(car)));
    EXPECT_TRUE(built->listsEntity(identity));
    EXPECT_FALSE(built->listsEntity(identity + 1));
    built->destroyEntities();
    EXPECT_FALSE(built->listsEntity(identity));
}

// A refused entity is destroyed rather than handed back, so the count is already 1 while the
// storey is full and reaches 1 + kMaxEntities after the rest go. Adding also sets the entity's
// link back to its storey.
TEST(BuiltStoreyEntities, OwnsUpToAHundredAndDestroysThem) {
    auto built = std::make_unique<BuiltStorey>();
    int destroyed = 0;
    for (int k = 0; k < kMaxEntities; ++k) ASSERT_TRUE(built->addEntity(std::make_unique<DeathCount>(destroyed)));
    EXPECT_FALSE(built->addEntity(std::make_unique<DeathCount>(destroyed)));
    EXPECT_EQ(destroyed, 1);  // the refused offer is not leaked
    EXPECT_EQ(built->entityCount, kMaxEntities);
    EXPECT_EQ(built->entity(57).storey, built.get());
    built->destroyEntities();
    EXPECT_EQ(destroyed, 1 + kMaxEntities);
    EXPECT_EQ(built->entityCount, 0);
}

// The time is larger than 32 bits can hold, so narrowing it anywhere on the way would show.
TEST(BuiltStoreyEntities, UpdatePassesTheRunningTimeToEach) {
    struct Clocked : ScriptableEntity {
        void update(std::int64_t t) override { seen = t; }
        std::int64_t seen = -1;
    };
    auto built = std::make_unique<BuiltStorey>();
    auto a = std::make_unique<Clocked>();
    auto b = std::make_unique<Clocked>();
    // Plain pointers are kept because ownership moves to the storey; they stay valid as long as it
    // holds the entities.
    Clocked* pa = a.get();
    Clocked* pb = b.get();
    built->addEntity(std::move(a));
    built->addEntity(std::move(b));
    built->updateEntities(123456789012LL);
    EXPECT_EQ(pa->seen, 123456789012LL);
    EXPECT_EQ(pb->seen, 123456789012LL);
}

}  // namespace
}  // namespace towerloom
