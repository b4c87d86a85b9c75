/*
 * Drives a car through chosen points of its ten-second cycle and checks its height, notifications,
 * collision shapes and drawing. A car needs setup first; each update then takes an absolute time,
 * moves the car, rebuilds its shapes and tells the observers. The shapes follow the rest flag left
 * by the update before, so tests that want the open, resting car update twice. Collision is
 * checked by handing the car's shapes to sweep, drawing by counting calls in a sink.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/Collision.h"
#include "entities/CountingSink.h"
#include "entities/Vehicle.h"
#include "entities/entity_fixtures.h"

namespace towerloom {
namespace {

using testing::expectNear;
using testing::kCarSize;
using testing::kIdentity;

// Writes down every notification, with the car's height at that moment.
class Log : public VehicleObserver {
public:
    void vehicleStopped(Vehicle* car) override { events.push_back("stopped"); }
    void vehicleDeparted(Vehicle* car) override { events.push_back("departed"); }
    // Each move adds one entry to heights and atRest, so entry n belongs to the nth "moved" and
    // not to events[n].
    void vehicleMoved(Vehicle* car) override {
        events.push_back("moved");
        heights.push_back(car->position.z);
        atRest.push_back(car->atRest);
    }
    std::vector<std::string> events;
    std::vector<float> heights;
    std::vector<bool> atRest;
};

// The car is declared last, so log and observers exist before their addresses are handed on and
// are destroyed after the car.
class VehicleTest : public ::testing::Test {
protected:
    void SetUp() override {
        observers.add(&log);
        car.setup({10, 20, 4}, kCarSize, 0);
    }
    Log log;
    VehicleObservers observers;
    Vehicle car{&observers};
};

TEST_F(VehicleTest, SetupTakesTheFloorCentreAndTheFullSizeAsSphereRadius) {
    EXPECT_EQ(car.baseZ, 4.0f);
    EXPECT_EQ(car.position, (Vector3d{10, 20, 4}));
    EXPECT_EQ(car.sphereCentre, car.position);
    EXPECT_EQ(car.sphereRadius, 0.5f);
    EXPECT_FALSE(car.placed);
    EXPECT_EQ(car.shapes.count, 0);
}

TEST_F(VehicleTest, HeightFollowsTheTenSecondCycle) {
    struct Case {
        std::int64_t timeMs;
        float low, high;  // z - baseZ lies in [low, high]
    };
    const Case cases[] = {
        {0, -1.0f, -1.0f},
        {10000, -1.0f, -1.0f},                         // the next cycle starts at the bottom again
        {5000, 0.0f, 0.0f},                            // home floor exactly
        {2500, -0.18169f - 1e-4f, -0.18169f + 1e-4f},  // 2 * (-0.25 + 1 / (2 pi))
        {9999, 0.99f, 1.0f - 1e-7f},
        {25000, 0.0f, 0.0f},  // only the running time matters
    };
    // One car takes the times out of order (10000, then 5000, then 2500), so any height carried
    // over from the previous update would show. 25000 leaves 5000 within its cycle, which is the
    // home floor again.
    for (const Case& c : cases) {
        car.update(c.timeMs);
        const float offset = car.position.z - car.baseZ;
        EXPECT_GE(offset, c.low) << c.timeMs;
        EXPECT_LE(offset, c.high) << c.timeMs;
        EXPECT_EQ(car.sphereCentre, car.position);
        EXPECT_EQ(car.position.x, 10.0f);
        EXPECT_EQ(car.position.y, 20.0f);
    }
}

TEST_F(VehicleTest, NotificationsFollowRestAndMotionInOrder) {
    // The phase is the fraction of the cycle minus 0.5: 2000 ms gives -0.3, 4500 gives -0.05 and
    // 5600 gives 0.06. A change of rest state is announced once, ahead of that update's "moved";
    // 5000 is still at rest and so adds only a move.
    car.update(2000);  // moving from the first update: nothing to announce but the move
    car.update(4500);  // |phase| 0.05: counts as at rest
    car.update(5000);
    car.update(5600);  // |phase| 0.06: moving again
    car.update(9000);
    const std::vector<std::string> expected = {"moved", "stopped", "moved", "moved", "departed", "moved", "moved"};
    EXPECT_EQ(log.events, expected);
    // The rest flag is already current when observers hear of the move.
    EXPECT_EQ(log.atRest, (std::vector<bool>{false, true, true, false, false}));
}

TEST_F(VehicleTest, AFirstUpdateInsideTheRestWindowStopsAtOnce) {
    // Phase 0.03. A fresh car counts as moving, so being at rest is already a change to announce.
    car.update(5300);
    EXPECT_EQ(log.events, (std::vector<std::string>{"stopped", "moved"}));
}

TEST(Vehicle, CarsWithTheSameHomeFloorKeepTheSameHeight) {
    Vehicle a, b;
    a.setup({0, 0, 2}, kCarSize, 0);
    b.setup({7, -3, 2}, kCarSize, 90);
    // Position and angle differ between the cars and only the home floor agrees. Exact equality
    // therefore requires that neither enters the height.
    for (std::int64_t t : {0, 1234, 4999, 7777, 123456789}) {
        a.update(t);
        b.update(t);
        EXPECT_EQ(a.position.z, b.position.z) << t;
    }
}

TEST(Vehicle, ContainsPointUsesTheHalfBoxAndTheWidenedSphere) {
    Vehicle car;
    car.setup({0, 0, 0}, kCarSize, 45);
    struct Case {
        Vector3d p;
        float r;
        bool inside;
    };
    // The sphere radius is 0.5 before widening, so the three rejected points all lie inside the
    // sphere and it is the box that turns them down.
    const Case cases[] = {
        {{0, 0, 0.1f}, 0.1f, true},
        {{0, 0, 0.3f}, 0.1f, false},      // the box reaches only size.z / 2 above the floor
        {{0, 0, -0.2f}, 0.1f, true},      // ... and as far below it
        {{0.16f, 0, 0.1f}, 0.1f, false},  // outside the unrotated half-width, whatever the angle
        {{0.15f, 0.15f, 0.24f}, 0.0f, true},
        {{0, 0, 0.25f}, 0.1f, false},  // strictly inside
    };
    for (const Case& c : cases)
        EXPECT_EQ(car.containsPoint(c.p, c.r), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST_F(VehicleTest, ShapesAreThreeWallsAtRestAndTwoDoorsMore) {
    car.update(2000);
    EXPECT_EQ(car.shapes.count, 5) << "moving before";
    // Phase -0.02 sets the rest flag, but the shapes were chosen by the flag from 2000. The same
    // lag shows at 6000: the car is moving again and still has three shapes until 6100.
    car.update(4800);
    EXPECT_EQ(car.shapes.count, 5) << "the rest flag of the previous update decides";
    car.update(5000);
    EXPECT_EQ(car.shapes.count, 3);
    car.update(6000);
    EXPECT_EQ(car.shapes.count, 3);
    car.update(6100);
    EXPECT_EQ(car.shapes.count, 5);

    ShapeList list;
    car.addShapes(list);
    EXPECT_EQ(list.count, 5);
    // The list points into the car's own storage instead of copying, so the car must outlive it.
    EXPECT_EQ(list.items[4], &car.shapes.shapes[4]);
}

TEST_F(VehicleTest, WallsFaceInAndTheFloorDoorFacesOutOfTheShaft) {
    car.update(2000);  // z = 4 + 2 * f(-0.3)
    // Away from the home floor on purpose: the shaft door stays at 4.25 while the car's door
    // follows z, and at rest height the two centres would coincide.
    const float z = car.position.z;
    const float half = kCarSize.x / 2;
    struct Expected {
        Vector3d centre, normal;
    };
    const Expected expected[5] = {
        {{10, 20 + half, z + 0.25f}, {0, -1, 0}},  // local +y wall
        {{10 - half, 20, z + 0.25f}, {1, 0, 0}},   // -x wall
        {{10, 20 - half, z + 0.25f}, {0, 1, 0}},   // -y wall
        {{10 + half, 20, 4.25f}, {1, 0, 0}},       // door at the home floor, out of the shaft
        {{10 + half, 20, z + 0.25f}, {-1, 0, 0}},  // door on the car, into it
    };
    // The order matters as well: walls come first and doors last, so a resting car's three shapes
    // are the leading ones here.
    for (int k = 0; k < 5; ++k) {
        const CollisionShape& s = car.shapes.shapes[k];
        EXPECT_NEAR(s.boundsCentre.x, expected[k].centre.x, 1e-5f) << k;
        EXPECT_NEAR(s.boundsCentre.y, expected[k].centre.y, 1e-5f) << k;
        EXPECT_NEAR(s.boundsCentre.z, expected[k].centre.z, 1e-5f) << k;
        EXPECT_NEAR(s.normal.x, expected[k].normal.x, 1e-5f) << k;
        EXPECT_NEAR(s.normal.y, expected[k].normal.y, 1e-5f) << k;
        EXPECT_NEAR(s.normal.z, expected[k].normal.z, 1e-5f) << k;
    }
}

TEST_F(VehicleTest, AMovingCarKeepsItsRiderInAndAStandingOneLetsWalkersIn) {
    car.update(3000);  // moving
    ShapeList moving;
    car.addShapes(moving);
    Vector3d rider{10, 20, car.position.z + 0.1f};
    // The home-floor door faces the other way and a back face never blocks, so only the car's own
    // door can stop the rider, 0.1 short of its plane.
    sweep(moving, rider, {1, 0, 0});
    EXPECT_NEAR(rider.x, 10 + kCarSize.x / 2 - 0.1f, 1e-5f) << "the car's door holds the rider";

    car.update(5000);
    // The update at 5000 only sets the flag; this second one builds the shapes from it.
    car.update(5100);  // at rest, rebuilt with three walls
    ShapeList standing;
    car.addShapes(standing);
    Vector3d walker{11, 20, 4.1f};
    // Unhindered, the walker would end at 9.5, beyond the back wall, so stopping there shows that
    // the wall is present and the doors are gone.
    sweep(standing, walker, {-1.5f, 0, 0});
    EXPECT_NEAR(walker.x, 10 - kCarSize.x / 2 + 0.1f, 1e-5f)
        << "walks in through the open side, stops at the back wall";
}

TEST_F(VehicleTest, RenderDrawsNothingUntilPlacedAndStaysBalanced) {
    CountingSink before;
    car.render(before);
    EXPECT_EQ(before.quads, 0);
    EXPECT_EQ(before.pushes, before.pops);

    car.update(5000);
    CountingSink after;
    car.render(after);
    EXPECT_EQ(after.quads, 5) << "three walls, roof and floor";
    EXPECT_EQ(after.quadCells, 5);
    EXPECT_EQ(after.pushes, after.pops);
    // Depth 1 means only the base matrix is left, so whatever is drawn next is not shifted by the
    // car.
    EXPECT_EQ(after.matrix().depth(), 1);

    car.setup({10, 20, 4}, kCarSize, 0);
    CountingSink hidden;
    car.render(hidden);
    EXPECT_EQ(hidden.quads, 0) << "setup hides the body until the next update";
}

}  // namespace
}  // namespace towerloom
