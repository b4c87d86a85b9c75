// Elevator shafts: the frame drawn and recorded for each kind of neighbour, the cars on the
// rails, and the neighbour facts the builder hands to the cell geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "building/ShaftGeometry.h"
#include "entities/Vehicle.h"
#include "mesh_fixtures.h"

namespace towerloom::testing {
namespace {

constexpr float kH = 2.0f;

struct ShaftCase {
    GridCell cell;
    ShaftCase() {
        cell.kind = kShaft;
        cell.nodeHeight() = kH;
    }
    // The record pass, at the identity.
    std::vector<CollisionShape> record(const NeighbourFacts& facts) {
        CellRecorder rec;
        ShaftCars cars = shaftMesh(rec.recorder, cell, facts, kRecordPass, nullptr);
        EXPECT_EQ(cars.count, kCarsPerShaft);
        return shapesOf(rec.shapes);
    }
    // What a drawing pass of `part` emits, captured as shapes (nothing is recorded in drawing passes,
    // so the recorder stands in for GL here).
    std::vector<CollisionShape> drawn(const NeighbourFacts& facts, int part) {
        ShapeStore scratch;
        ShapeRecorder capture(&scratch);
        ShaftCars cars = shaftMesh(capture, cell, facts, part, nullptr);
        EXPECT_EQ(cars.count, 0);
        return shapesOf(scratch);
    }
};

// Shapes in the wall plane of side +y (y = 0.5).
std::vector<CollisionShape> inPlusYWall(const std::vector<CollisionShape>& shapes) {
    std::vector<CollisionShape> out;
    for (const CollisionShape& s : shapes)
        if (std::fabs(s.boundsCentre.y - 0.5f) < 1e-5f && std::fabs(s.normal.y) > 0.99f) out.push_back(s);
    return out;
}

TEST(ShaftFrame, ALoneShaftDrawsPoleRailsAndFrameAndRecordsTwentyFourShapesAndFourCars) {
    StoreyFixture f;
    f.threePartLayer(3);
    f.put(10, 12, kShaft, 3, kH);
    FakeDisplay gl;

    buildStorey(*f.grid, *f.built, f.layers, gl, 0, 4.0f);

    ASSERT_EQ(gl.parts.size(), 3u);
    EXPECT_EQ(gl.parts[0].sink->cylinders, 1);
    EXPECT_EQ(gl.parts[0].sink->quads, 0);
    EXPECT_EQ(gl.parts[1].sink->quads, 12);  // three faces of four rails
    EXPECT_EQ(gl.parts[1].sink->quadCells, 12 * 9);
    EXPECT_EQ(gl.parts[2].sink->quads, 4 * 8);  // notch floor and sides, kerb, two ring strips, wall
    EXPECT_EQ(f.built->cellShapes(10, 12).count, 24);

    ASSERT_EQ(f.built->entityCount, 4);
    const Vector3d at[4] = {
        {10, 12 + 1.0f / 6, 4}, {10 + 1.0f / 6, 12, 4}, {10, 12 - 1.0f / 6, 4}, {10 - 1.0f / 6, 12, 4}};
    const float angles[4] = {90, 0, -90, -180};
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        const auto& car = dynamic_cast<const Vehicle&>(f.built->entity(d));
        expectNear(car.position, at[d]);
        EXPECT_EQ(car.baseZ, 4.0f);
        EXPECT_EQ(car.angle, angles[d]);
        EXPECT_EQ(car.size, (Vector3d{0.30333334f, 0.30333334f, 0.5f}));
        EXPECT_EQ(car.storey, f.built.get());
    }
}

TEST(ShaftFrame, RecordedKerbsAndWallsStandFullHeightWhileTheDrawnKerbIsLow) {
    ShaftCase shaft;
    const NeighbourFacts none;
    float recordedKerb = 0.0f;
    for (const CollisionShape& s : shaft.record(none)) {
        EXPECT_NEAR(minZ(s), 0.0f, 1e-6f);
        EXPECT_NEAR(maxZ(s), kH, 1e-6f);
        if (std::fabs(std::hypot(s.boundsCentre.x, s.boundsCentre.y) - 5.0f / 18) < 0.1f) recordedKerb = maxZ(s);
    }
    EXPECT_EQ(recordedKerb, kH);

    // The frame as drawn: kerbs and notch sides 0.05 high, rings at the floor and at h, the wall.
    int low = 0, rings = 0, walls = 0;
    for (const CollisionShape& s : shaft.drawn(none, 2)) {
        if (maxZ(s) - minZ(s) == 0.0f)
            ++rings;
        else if (std::fabs(maxZ(s) - 0.05f) < 1e-6f)
            ++low;
        else if (std::fabs(maxZ(s) - kH) < 1e-6f)
            ++walls;
    }
    EXPECT_EQ(low, 4 * 4);
    EXPECT_EQ(rings, 4 * 3);  // notch floor and two ring strips per side
    EXPECT_EQ(walls, 4);
}

TEST(ShaftFrame, TheSideTowardsANeighbourFollowsItsKindLinksAndHeight) {
    struct Case {
        const char* name;
        unsigned A, B;
        float nh;
        int nk;
        int recorded;         // shapes of the whole shaft in the record pass
        float doorHalfWidth;  // -1: no door on +y
        float doorTop;
        bool lintel;  // drawn above the opening on +y
    };
    const float narrow = 0.058333337f, wide = 1.0f / 6;
    const Case cases[] = {
        {"node linking back, as high", kLinkPlusY, kLinkPlusY, kH, kNode, 26, narrow, kH, false},
        {"node linking back, lower", kLinkPlusY, kLinkPlusY, 1.25f, kNode, 26, narrow, 1.25f, true},
        {"node not linking back", kLinkPlusY, 0, kH, kNode, 26, wide, kH, false},
        {"node of height zero: jambs vanish", kLinkPlusY, kLinkPlusY, 0.0f, kNode, 22, -1, 0, true},
        {"another shaft: open", kLinkPlusY, 0, kH, kShaft, 22, -1, 0, false},
        {"a lower shaft: open with a lintel", kLinkPlusY, 0, 1.0f, kShaft, 22, -1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NeighbourFacts facts;
        facts.acceptingLinks = c.A;
        facts.linkingBack = c.B;
        facts.neighbourHeights[0] = c.nh;
        facts.neighbourKinds[0] = c.nk;
        ShaftCase shaft;
        const auto recorded = shaft.record(facts);
        EXPECT_EQ(static_cast<int>(recorded.size()), c.recorded);

        const auto side = inPlusYWall(shaft.drawn(facts, 2));
        int jambs = 0, lintels = 0;
        for (const CollisionShape& s : side) {
            const float across = std::fabs(s.corners[2].x - s.corners[0].x);
            if (std::fabs(across - 1.0f) < 1e-5f) {
                ++lintels;
                EXPECT_NEAR(minZ(s), c.nh, 1e-6f);
                EXPECT_NEAR(maxZ(s), kH, 1e-6f);
                continue;
            }
            ++jambs;
            EXPECT_NEAR(maxZ(s), c.doorTop, 1e-6f);
            const float inner = std::min(std::fabs(s.corners[2].x), std::fabs(s.corners[0].x));
            EXPECT_NEAR(inner, c.doorHalfWidth, 1e-6f);
        }
        EXPECT_EQ(jambs, c.doorHalfWidth > 0 ? 2 : 0);
        EXPECT_EQ(lintels, c.lintel ? 1 : 0);
    }
}

TEST(ShaftFrame, WallsAreRecordedWithBackFaces) {
    ShaftCase shaft;
    const auto wall = inPlusYWall(shaft.record(NeighbourFacts{}));
    ASSERT_EQ(wall.size(), 2u);
    EXPECT_NEAR(wall[0].normal.y, -1.0f, 1e-6f);  // the front faces into the shaft
    EXPECT_NEAR(wall[1].normal.y, 1.0f, 1e-6f);
}

TEST(NeighbourFacts, LookThroughCoveredCellsAndStopAtTheGridEdge) {
    StoreyFixture f;
    GridCell& big = f.put(10, 10, kNode, 1, 1.75f, 0, 3);
    GridCell& covered = f.grid->cell(11, 10);
    covered.kind = kCovered;
    covered.owner = &big;
    f.put(12, 10, kShaft, 1, 2.0f, kAllLinks);
    f.put(0, 5, kNode, 1, 1.0f);

    const NeighbourFacts fromBig = neighbourFacts(*f.grid, 10, 10);  // reaches two cells out
    EXPECT_EQ(fromBig.neighbourKinds[1], kShaft);
    EXPECT_EQ(fromBig.neighbourHeights[1], 2.0f);
    EXPECT_EQ(fromBig.neighbourKinds[0], kEmpty);
    EXPECT_EQ(fromBig.acceptingLinks, kLinkPlusX);  // the shaft accepts ...
    EXPECT_EQ(fromBig.linkingBack, 0u);             // ... but a shaft never links back strictly

    const NeighbourFacts fromShaft = neighbourFacts(*f.grid, 12, 10);
    EXPECT_EQ(fromShaft.neighbourKinds[3], kNode);  // the covered cell's owner
    EXPECT_EQ(fromShaft.neighbourHeights[3], 1.75f);

    const NeighbourFacts atEdge = neighbourFacts(*f.grid, 0, 5);
    EXPECT_EQ(atEdge.neighbourKinds[3], kEmpty);
    EXPECT_EQ(atEdge.neighbourHeights[3], 0.0f);
}

}  // namespace
}  // namespace towerloom::testing
