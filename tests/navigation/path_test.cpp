// Shortest paths over hand-laid storeys: through doors, round a bevel, up a car; refused into a
// sealed room and down a shaft (cars only climb); bad points refused with their reason.
#include <gtest/gtest.h>

#include <cmath>

#include "layers/LevelGrid.h"
#include "navigation/NavQuery.h"
#include "navigation/nav_fixtures.h"

namespace towerloom::testing {
namespace {

// A shaft at (6, 3) on two storeys, a room before its +x door below and its -x door above, a
// bevelled junction corridor, and a room sealed in by flat (height 0) nodes.
NavStoreys pathFixture() {
    NavStoreys s(2);
    s.shaft(6, 3);
    s.node(0, 8, 3, 0.5f);
    s.node(1, 4, 3, 0.5f);
    s.node(0, 8, 4, 0.5f, kLinkPlusY | kLinkMinusY, 1.0f);
    s.node(0, 8, 5, 0.5f, kLinkMinusY | kLinkMinusX, 1.0f);
    s.node(0, 7, 5, 0.5f, kLinkPlusX);
    s.node(0, 2, 9, 0.6f);
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) s.node(0, 2 + dx, 9 + dy, 0.0f);
    s.finish();
    return s;
}

struct PathCase {
    const char* name;
    Vector3d from, to;
    bool reachable;
    int rides;
    double minLength;  // the straight line between the ends, at least
};

TEST(Paths, ReachableEndsGiveTheShortestWalkAndRidesOthersAreUnreachable) {
    const NavStoreys storeys = pathFixture();
    const auto mesh = storeys.mesh();
    const PathCase cases[] = {
        {"room to room through the shaft", eyeAt(0, 8, 3), eyeAt(1, 4, 3), true, 1, 4.0},
        {"round the bevelled corner", eyeAt(0, 8, 3), eyeAt(0, 7, 5), true, 0, std::hypot(1.0, 2.0)},
        {"down the shaft: cars only climb", eyeAt(1, 4, 3), eyeAt(0, 8, 3), false, 0, 0.0},
        {"into the sealed room", eyeAt(0, 8, 3), eyeAt(0, 2, 9), false, 0, 0.0},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        const NavSpot from = locate(*mesh, c.from), to = locate(*mesh, c.to);
        ASSERT_TRUE(from.found && to.found) << from.error << to.error;
        const NavPath path = pathBetween(*mesh, from, to);
        EXPECT_EQ(path.reachable, c.reachable);
        EXPECT_EQ(reachFrom(*mesh, from).polygons.count(to.polygon) != 0, c.reachable);
        if (!c.reachable) continue;
        EXPECT_EQ(path.rides, c.rides);
        EXPECT_GE(path.length, c.minLength);
        EXPECT_LT(path.length, c.minLength + 2.0);
        EXPECT_NEAR(path.seconds, path.length * 1.1 + 10.0 * c.rides, 1e-6);
        ASSERT_GE(path.corners.size(), 2u);
        EXPECT_EQ(path.corners.front(), from.eye);
        EXPECT_EQ(path.corners.back(), to.eye);
        EXPECT_EQ(path.cells.front().storey, c.from.z > 1.0f ? 1 : 0);
    }
}

// Storeys stacked over one place are layers of one tile place: a ride's end must join the floor
// one storey up only, never the floor of a storey further up over the same place.
TEST(Paths, StackedRidesClimbOneStoreyEach) {
    NavStoreys s(3);
    s.shaft(6, 3);
    s.node(0, 8, 3, 0.5f);
    s.node(1, 8, 3, 0.5f);
    s.node(2, 8, 3, 0.5f);
    s.finish();
    const auto mesh = s.mesh();
    for (const int top : {1, 2}) {
        SCOPED_TRACE(top);
        const NavPath path = pathBetween(*mesh, locate(*mesh, eyeAt(0, 8, 3)), locate(*mesh, eyeAt(top, 8, 3)));
        ASSERT_TRUE(path.reachable);
        EXPECT_EQ(path.rides, top);
        for (size_t k = 0; k + 1 < path.corners.size(); ++k) {
            const float rise = path.corners[k + 1].z - path.corners[k].z;
            EXPECT_TRUE(rise == 0.0f || std::fabs(rise - kStoreyRise) < 1e-4f) << "corner " << k << " rises " << rise;
        }
    }
}

TEST(Paths, PointsOffTheFloorOrNotFiniteAreRefusedWithTheReason) {
    const NavStoreys storeys = pathFixture();
    const auto mesh = storeys.mesh();
    const struct {
        Vector3d eye;
        const char* reason;
    } cases[] = {
        {{NAN, 3.0f, 0.1f}, "not finite"},
        {{8.0f, INFINITY, 0.1f}, "not finite"},
        {eyeAt(0, 10, 10), "not on any walkable floor"},    // an empty cell
        {eyeAt(0, 6, 3), "not on any walkable floor"},      // over the shaft's opening
        {{8.0f, 3.0f, 1.1f}, "not on any walkable floor"},  // between two storeys
        {eyeAt(0, 3, 9), "not on any walkable floor"},      // a flat node: no headroom
    };
    for (const auto& c : cases) {
        const NavSpot spot = locate(*mesh, c.eye);
        EXPECT_FALSE(spot.found);
        EXPECT_NE(spot.error.find(c.reason), std::string::npos) << spot.error;
    }
    // Near a wall is still on the floor: the eye is moved onto the mesh.
    const NavSpot nearWall = locate(*mesh, eyeAt(0, 8.45f, 3.0f));
    ASSERT_TRUE(nearWall.found) << nearWall.error;
    EXPECT_LE(nearWall.eye.x, 8.5f - kNavAgentRadius + 0.01f);  // the room's wall stands at x = 8.5
    EXPECT_FLOAT_EQ(nearWall.eye.z, kNavEyeHeight);
}

}  // namespace
}  // namespace towerloom::testing
