/*
 * Checks how a quad becomes a collision shape with world-space corners, a plane and a bounding
 * sphere, and that the fixed-size containers refuse what no longer fits. The quads go through
 * addQuad into a ShapeStore, mostly a unit square whose results can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "entities/CollisionShape.h"
#include "entities/entity_fixtures.h"

namespace towerloom {
namespace {

using testing::expectNear;
using testing::kCarSize;
using testing::kIdentity;

// Column-major, so the translation sits in elements 12 to 14: this one lifts by 2 along z.
constexpr float kUp2[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 2, 1};

const Vector3d kSquare[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

TEST(AddQuad, UnitSquareFillsPlaneAndBounds) {
    ShapeStore store;
    addQuad(kSquare[0], kSquare[1], kSquare[2], kSquare[3], kIdentity, store);
    ASSERT_EQ(store.count, 1);
    const CollisionShape& s = store.shapes[0];
    EXPECT_EQ(s.normal, (Vector3d{0, 0, 1}));
    EXPECT_EQ(s.planeD, 0.0f);
    EXPECT_EQ(s.boundsCentre, (Vector3d{0.5f, 0.5f, 0}));
    EXPECT_FLOAT_EQ(s.boundsRadius, std::sqrt(0.5f));
    EXPECT_EQ(s.corners[2], (Vector3d{1, 1, 0}));
}

TEST(AddQuad, CornersAreTransformedByTheMatrix) {
    ShapeStore store;
    addQuad(kSquare[0], kSquare[1], kSquare[2], kSquare[3], kUp2, store);
    const CollisionShape& s = store.shapes[0];
    // planeD is minus the dot product of the normal and a point on the plane: normal (0, 0, 1) at
    // height 2 gives -2.
    EXPECT_EQ(s.planeD, -2.0f);
    EXPECT_EQ(s.boundsCentre, (Vector3d{0.5f, 0.5f, 2}));
    EXPECT_EQ(s.corners[3], (Vector3d{0, 1, 2}));
}

TEST(AddQuad, CornerOrderDecidesTheFrontFace) {
    ShapeStore store;
    addQuad(kSquare[0], kSquare[3], kSquare[2], kSquare[1], kIdentity, store);
    EXPECT_EQ(store.shapes[0].normal, (Vector3d{0, 0, -1}));
}

TEST(AddQuad, DegenerateQuadGetsAZeroNormal) {
    ShapeStore store;
    // All four corners lie on the x axis, so the cross product of the edges is zero and cannot be
    // normalised.
    addQuad({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, kIdentity, store);
    EXPECT_EQ(store.shapes[0].normal, Vector3d{});
    EXPECT_FALSE(std::isnan(store.shapes[0].planeD));
}

TEST(AddQuad, AFullOwnerKeepsItsFirstForty) {
    ShapeStore store;
    // The loop runs one past the capacity and places quad k at height k, so the planeD of the last
    // slot tells which quad it holds: -39 if the extra one was dropped, -40 if it replaced its
    // predecessor.
    for (int k = 0; k <= kShapesPerOwner; ++k) {
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, static_cast<float>(k), 1};
        addQuad(kSquare[0], kSquare[1], kSquare[2], kSquare[3], m, store);
    }
    EXPECT_EQ(store.count, 40);
    EXPECT_EQ(store.shapes[39].planeD, -39.0f) << "the 41st quad must not overwrite the last one";
}

TEST(ShapeList, AppendStopsAtSixHundred) {
    CollisionShape shapes[kShapeListCapacity + 1];
    ShapeList list;
    // The list keeps pointers, so the loop must bind by reference; a copy would hand over the
    // address of the loop variable instead of the array element.
    for (const CollisionShape& s : shapes) list.append(&s);
    EXPECT_EQ(list.count, 600);
    EXPECT_TRUE(list.full());
    EXPECT_EQ(list.items[599], &shapes[599]);
}

}  // namespace
}  // namespace towerloom
