#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "entities/Collision.h"
#include "entities/ShapeRecorder.h"
#include "entities/entity_fixtures.h"

namespace towerloom {
namespace {

using testing::expectNear;
using testing::kCarSize;
using testing::kIdentity;

// One face of the unit cube [-0.5, 0.5]^3, the way level geometry builds its walls: the unit
// square turned by rotY about y, then rotX about x, pushed out by 0.5. As given the square faces
// into the cube; `outward` reverses its corner order so it faces out.
void cubeFace(ShapeRecorder& rec, float rotY, float rotX, bool outward = false) {
    const Vector3d c0{-0.5f, 0.5f, 0}, c1{0.5f, 0.5f, 0}, c2{0.5f, -0.5f, 0}, c3{-0.5f, -0.5f, 0};
    rec.push();
    rec.rotate(rotY, 0, 1, 0);
    rec.rotate(rotX, 1, 0, 0);
    rec.translate(0, 0, 0.5f);
    if (outward)
        rec.quadGrid(c0, c3, c2, c1, 2, 2);
    else
        rec.quadGrid(c0, c1, c2, c3, 2, 2);
    rec.pop();
}

// The four side walls of the unit cube, sides +y, +x, -y, -x.
void sideWalls(ShapeRecorder& rec, bool outward) {
    cubeFace(rec, -90, -90, outward);
    cubeFace(rec, -90, 180, outward);
    cubeFace(rec, 90, 90, outward);
    cubeFace(rec, 90, 180, outward);
}

ShapeList listOf(const ShapeStore& store) {
    ShapeList list;
    for (int k = 0; k < store.count; ++k) list.append(&store.shapes[k]);
    return list;
}

Vector3d swept(const ShapeList& list, Vector3d start, const Vector3d& motion) {
    sweep(list, start, motion);
    return start;
}

// A 4 x 4 room around the origin, one unit high from z = -0.5: walls at x, y = +-2 facing in.
class RoomSweep : public ::testing::Test {
protected:
    void SetUp() override {
        ShapeRecorder rec(&room);
        rec.scale(4, 4, 1);
        sideWalls(rec, false);
        ASSERT_EQ(room.count, 4);
        list = listOf(room);
    }
    ShapeStore room;
    ShapeList list;
};

TEST_F(RoomSweep, WallsAreRecordedFacingIntoTheRoom) {
    const Vector3d expectedNormals[4] = {{0, -1, 0}, {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    for (int k = 0; k < 4; ++k) {
        expectNear(room.shapes[k].normal, expectedNormals[k], "normal");
        EXPECT_NEAR(room.shapes[k].planeD, 2.0f, 1e-5f);
    }
}

TEST_F(RoomSweep, MovementInsideTheRoom) {
    struct Case {
        const char* what;
        Vector3d start, motion, end;
    };
    const Case cases[] = {
        {"free inside", {0, 0, 0}, {1, -0.5f, 0.2f}, {1, -0.5f, 0.2f}},
        {"straight at a wall stops 0.1 in front of its plane", {1.5f, 0, 0}, {1, 0, 0}, {1.9f, 0, 0}},
        {"at 45 degrees keeps the part along the wall", {1.5f, 0, 0}, {1, 1, 0}, {1.9f, 1, 0}},
        {"into a corner stops in the corner", {1.5f, 1.5f, 0}, {1, 0.7f, 0}, {1.9f, 1.9f, 0}},
        {"parallel to a wall while touching it", {1.9f, 0, 0}, {0, 1, 0}, {1.9f, 1, 0}},
        {"parallel to a wall while overlapping it", {1.95f, 0, 0}, {0, -1, 0}, {1.95f, -1, 0}},
        {"an overlapping sphere is put back to touching", {1.95f, 0, 0}, {0.5f, 0, 0}, {1.9f, 0, 0}},
        {"a back face never blocks", {2.5f, 0.3f, 0}, {-1, 0, 0}, {1.5f, 0.3f, 0}},
    };
    for (const Case& c : cases) expectNear(swept(list, c.start, c.motion), c.end, c.what);
}

TEST(Sweep, EmptyListMovesFreely) {
    const ShapeList empty;
    EXPECT_EQ(swept(empty, {1, 2, 3}, {0.5f, -0.25f, 4}), (Vector3d{1.5f, 1.75f, 7}));
}

TEST(Sweep, ShapesFarFromStartAndDestinationAreSkippedEvenOnThePath) {
    ShapeStore store;
    ShapeRecorder rec(&store);
    rec.translate(5, 0, 0);
    rec.scale(0.2f, 0.2f, 0.2f);
    cubeFace(rec, -90, 180);  // a small wall at x = 5.1 facing -x
    const ShapeList list = listOf(store);

    expectNear(swept(list, {0, 0, 0}, {10, 0, 0}), {10, 0, 0}, "crosses it unseen");
    expectNear(swept(list, {4.7f, 0, 0}, {0.35f, 0, 0}), {5.0f, 0, 0}, "near the destination it blocks");
}

TEST(Sweep, ZeroNormalShapesNeverBlock) {
    ShapeStore store;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    addQuad({1, -1, 0}, {1, 1, 0}, {1, 1, 0}, {1, -1, 0}, identity, store);
    ASSERT_EQ(store.shapes[0].normal, Vector3d{});
    expectNear(swept(listOf(store), {0, 0, 0}, {2, 0, 0}), {2, 0, 0}, "degenerate");
}

// Distance from p to the box [-0.5, 0.5]^3.
float distanceToUnitBox(const Vector3d& p) {
    const float dx = std::max(std::fabs(p.x) - 0.5f, 0.0f);
    const float dy = std::max(std::fabs(p.y) - 0.5f, 0.0f);
    const float dz = std::max(std::fabs(p.z) - 0.5f, 0.0f);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

TEST(Sweep, TheEdgeOfABoxStopsTheSphereAndItSlidesAround) {
    ShapeStore box;
    ShapeRecorder rec(&box);
    sideWalls(rec, true);
    const ShapeList list = listOf(box);

    // The path passes 0.05 beside the box: it meets the -x face's plane outside the face and
    // runs parallel to the +y face, so only the vertical edge at (-0.5, 0.5) can stop it.
    const Vector3d start{-1, 0.55f, 0};
    const Vector3d shortStep = swept(list, start, {0.45f, 0, 0});
    EXPECT_GE(distanceToUnitBox(shortStep), 0.1f - 1e-5f);
    EXPECT_LT(shortStep.x, -0.5f) << "stopped before the edge";
    EXPECT_GT(shortStep.y, 0.55f) << "deflected away from the edge";

    const Vector3d longStep = swept(list, start, {2, 0, 0});
    EXPECT_GE(distanceToUnitBox(longStep), 0.1f - 1e-5f);
    EXPECT_GT(longStep.y, 0.6f) << "slid around the box";
    EXPECT_LT(longStep.x, 1.0f) << "the edge cost part of the motion";

    // Head-on, the face itself stops it.
    expectNear(swept(list, {-1, 0.2f, 0}, {2, 0, 0}), {-0.6f, 0.2f, 0}, "face");
}

}  // namespace
}  // namespace towerloom
