// The character agrees with the mesh: the program's own walker, colliding with the built
// storeys as it does in the window, follows the corners of Detour's straight paths (through a
// door, round a bevelled corner, into an elevator car) and arrives; a room the mesh cannot reach
// is one the walker cannot enter either.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "building/StoreyCollision.h"
#include "entities/Character.h"
#include "entities/Vehicle.h"
#include "layers/LevelGrid.h"
#include "navigation/NavQuery.h"
#include "navigation/nav_fixtures.h"

namespace towerloom::testing {
namespace {

constexpr float kStep = 0.02f;     // at most this far per tick (22 ms of walking)
constexpr float kReached = 0.01f;  // a corner this close is reached
constexpr int kMaxTicks = 4000;

// A shaft at (6, 3) whose +x door opens on a room at (8, 3); from the room a door into a
// corridor of junctions bending round two bevelled corners to (7, 5); a room at (2, 9) with
// no neighbour, walled on every side.
NavStoreys walkFixture() {
    NavStoreys s(2);
    s.shaft(6, 3);
    s.node(0, 8, 3, 0.5f);
    s.node(0, 8, 4, 0.5f, kLinkPlusY | kLinkMinusY, 1.0f);
    s.node(0, 8, 5, 0.5f, kLinkMinusY | kLinkMinusX, 1.0f);
    s.node(0, 7, 5, 0.5f, kLinkPlusX);
    s.node(0, 2, 9, 0.6f);
    s.finish();
    return s;
}

// The walls of storey 0 as the character meets them, with its cars standing at their floor as
// riders board them (the mesh is built for cars at rest there).
struct Walking {
    const NavStoreys& storeys;
    CollisionWorld world;

    explicit Walking(const NavStoreys& s) : storeys(s) {
        auto& built = const_cast<BuiltStorey&>(storeys.built(0));
        for (int k = 0; k < built.entityCount; ++k) {
            built.entity(k).update(kVehicleCycleMs / 2);
            built.entity(k).update(kVehicleCycleMs / 2);
        }
        world = CollisionWorld(&storeys.mapping(), &storeys.layout(0), &storeys.built(0), nullptr);
    }

    // Turns the character towards each corner in turn and walks; true when it stands on the last.
    bool follow(const std::vector<Vector3d>& corners, Vector3d* stoppedAt = nullptr) const {
        Character walker;
        walker.Position = corners.front();
        size_t next = 1;
        for (int tick = 0; tick < kMaxTicks && next < corners.size(); ++tick) {
            const Vector3d to = corners[next];
            const float dx = to.x - walker.Position.x, dy = to.y - walker.Position.y;
            const float distance = std::hypot(dx, dy);
            if (distance < kReached) {
                ++next;
                continue;
            }
            walker.TurnAngle = std::atan2(dy, dx);
            const int ms = std::max(1, static_cast<int>(std::lround(std::fmin(distance, kStep) / kWalkUnitsPerMs)));
            walker.move(1, 0, 0, false, ms, world);
        }
        if (stoppedAt != nullptr) *stoppedAt = walker.Position;
        return next >= corners.size();
    }
};

Vector3d carFloor(const BuiltStorey& built) {
    for (int k = 0; k < built.entityCount; ++k)
        if (const auto* car = dynamic_cast<const Vehicle*>(&built.entity(k)))
            return eyeAt(0, car->position.x, car->position.y);
    ADD_FAILURE() << "no car";
    return {};
}

TEST(CharacterOnPaths, FollowsTheMeshsStraightPathsThroughDoorsRoundBevelsAndIntoACar) {
    const NavStoreys storeys = walkFixture();
    const auto mesh = storeys.mesh();
    const Walking walking(storeys);
    const struct {
        const char* name;
        Vector3d from, to;
        size_t minCorners;  // the bends the path must take
    } cases[] = {
        {"through the room's door into the corridor", eyeAt(0, 8.2f, 2.8f), eyeAt(0, 8.0f, 4.0f), 2},
        {"round the bevelled corners", eyeAt(0, 8.0f, 3.0f), eyeAt(0, 7.0f, 5.0f), 3},
        {"into an elevator car", eyeAt(0, 8.0f, 3.0f), carFloor(storeys.built(0)), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NavSpot from = locate(*mesh, c.from), to = locate(*mesh, c.to);
        ASSERT_TRUE(from.found && to.found) << from.error << " / " << to.error;
        const NavPath path = pathBetween(*mesh, from, to);
        ASSERT_TRUE(path.reachable);
        EXPECT_EQ(path.rides, 0);
        EXPECT_GE(path.corners.size(), c.minCorners);
        Vector3d stopped;
        EXPECT_TRUE(walking.follow(path.corners, &stopped))
            << "stopped at " << stopped.x << ", " << stopped.y << " of " << path.corners.size() << " corners";
    }
}

TEST(CharacterOnPaths, ASealedRoomIsRefusedByTheMeshAndByTheWalls) {
    const NavStoreys storeys = walkFixture();
    const auto mesh = storeys.mesh();
    const Walking walking(storeys);
    const NavSpot room = locate(*mesh, eyeAt(0, 2.0f, 9.0f));
    ASSERT_TRUE(room.found) << room.error;  // its floor is in the mesh, as an island
    const NavSpot outside = locate(*mesh, eyeAt(0, 8.0f, 3.0f));
    ASSERT_TRUE(outside.found);
    EXPECT_FALSE(pathBetween(*mesh, outside, room).reachable);
    EXPECT_EQ(reachFrom(*mesh, outside).polygons.count(room.polygon), 0u);

    // Straight at the room's centre from every place the mesh reaches around it: a wall stops
    // the walker where it stands (a wall blocks from the side it faces, the inside of its own
    // feature, as the program collides), short of the room and still on floor the mesh reaches.
    const NavReach reach = reachFrom(*mesh, outside);
    const Vector3d target = eyeAt(0, 2.0f, 9.0f);
    for (const Vector3d& from : {eyeAt(0, 8.0f, 3.0f), eyeAt(0, 8.0f, 4.0f), eyeAt(0, 7.0f, 5.0f)}) {
        SCOPED_TRACE("from " + std::to_string(from.x) + ", " + std::to_string(from.y));
        Vector3d stopped;
        EXPECT_FALSE(walking.follow({from, target}, &stopped));
        EXPECT_GT(std::hypot(stopped.x - target.x, stopped.y - target.y), 4.0f);
        const NavSpot there = locate(*mesh, stopped);
        ASSERT_TRUE(there.found) << there.error << " at " << stopped.x << ", " << stopped.y;
        EXPECT_EQ(reach.polygons.count(there.polygon), 1u);
    }
}

}  // namespace
}  // namespace towerloom::testing
