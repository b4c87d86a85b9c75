// The storey passes: which parts are recorded with which cells, what the record pass leaves in
// the grid, how a storey is replayed, blocks, and the texture colours that go with the parts.
#include <gtest/gtest.h>

#include <cmath>

#include "entities/Vehicle.h"
#include "mesh_fixtures.h"

namespace towerloom::testing {
namespace {

// Part names start here: table entry k is recorded as part kBase + k, so entry 9 becomes part 49.
// The offset keeps a part's name distinct from its index in the table.
constexpr unsigned kBase = 40;

TEST(MeshBuilderPasses, OneThreePartLayerRecordsWallsCeilingsAndFloorsAsThreeParts) {
    StoreyFixture f;
    f.threePartLayer(7);
    f.put(5, 5, kNode, 7, 1.5f);  // a lone room
    FakeDisplay gl;

    buildStorey(*f.grid, *f.built, f.layers, gl, kBase, 0.0f);

    ASSERT_EQ(gl.parts.size(), 3u);
    for (unsigned k = 0; k < 3; ++k) {
        EXPECT_EQ(gl.parts[k].name, kBase + k);
        EXPECT_TRUE(gl.parts[k].closed);
        // Each push must be matched by a pop, or one cell's transform would carry over into
        // whatever is drawn after it in the same part.
        EXPECT_EQ(gl.parts[k].sink->pushes, gl.parts[k].sink->pops);
    }
    EXPECT_EQ(gl.parts[0].sink->quads, 4);  // walls
    EXPECT_EQ(gl.parts[1].sink->quads, 1);  // ceiling
    EXPECT_EQ(gl.parts[2].sink->quads, 1);  // floor
    // Only the four walls leave shapes in the cell; the ceiling and floor quads counted above add
    // none.
    EXPECT_EQ(f.built->cellShapes(5, 5).count, 4);
    EXPECT_TRUE(f.built->ready);
}

TEST(MeshBuilderPasses, EntriesBeyondTheTenthGetNoPartButTheirShapesAreRecorded) {
    StoreyFixture f;
    // Four three-part layers: twelve entries, the last layer's parts 1 and 2 fall off.
    f.parts({{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {3, 2}, {4, 0}, {4, 1}, {4, 2}});
    f.put(2, 2, kNode, 4, 1.0f);
    // No table entry names layer 99, so no drawing pass picks this node up. The record pass does
    // not depend on the table, which is why the cell still ends up with four shapes.
    f.put(8, 8, kNode, 99, 1.0f);  // a layer removed since the grid was filled
    FakeDisplay gl;

    buildStorey(*f.grid, *f.built, f.layers, gl, kBase, 0.0f);

    ASSERT_EQ(gl.parts.size(), 10u);
    EXPECT_EQ(gl.parts.back().name, kBase + 9);
    EXPECT_EQ(gl.parts[9].sink->quads, 4);  // entry 9 is layer 4's walls
    // Layers 1 to 3 have entries but no cells, so their nine parts are recorded empty. A sum of
    // zero also shows that the layer 99 node was not drawn under another layer's entry.
    long drawnElsewhere = 0;
    for (int k = 0; k < 9; ++k) drawnElsewhere += gl.parts[k].sink->quads;
    EXPECT_EQ(drawnElsewhere, 0);
    EXPECT_EQ(f.built->cellShapes(2, 2).count, 4);
    EXPECT_EQ(f.built->cellShapes(8, 8).count, 4);

    drawStorey(*f.built, f.layers, gl, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, kBase, 77);
    // Ten parts log a bind and a draw each, which makes 20 lines, and the entity texture's bind is
    // the last one. Entry k therefore sits at 2k and 2k + 1, so entry 9 is at 18 and 19.
    ASSERT_EQ(gl.log.size(), 21u);
    EXPECT_EQ(gl.log[18], "bind 19");
    EXPECT_EQ(gl.log[19], "draw 49");
    EXPECT_EQ(gl.log[20], "bind 77");
}

TEST(MeshBuilderPasses, WithoutPartsOnlyTheRecordPassRunsAndShaftsStillGetCars) {
    StoreyFixture f;
    f.put(3, 3, kNode, 1, 1.0f);
    f.put(10, 10, kShaft, 2, 2.0f);
    FakeDisplay gl;

    buildStorey(*f.grid, *f.built, f.layers, gl, kBase, 4.0f);

    EXPECT_TRUE(gl.parts.empty());
    EXPECT_EQ(f.built->cellShapes(3, 3).count, 4);
    EXPECT_EQ(f.built->cellShapes(10, 10).count, 24);
    EXPECT_EQ(f.built->entityCount, 4);
    EXPECT_TRUE(f.built->ready);

    drawStorey(*f.built, f.layers, gl, {}, kBase, 5);
    // The entity texture is bound even when there are no parts to draw.
    EXPECT_EQ(gl.log, std::vector<std::string>{"bind 5"});
}

TEST(MeshBuilderPasses, RecordedShapesAreInWorldCoordinatesOfTheStorey) {
    StoreyFixture f;
    f.put(4, 6, kNode, 1, 1.5f);
    FakeDisplay gl;

    buildStorey(*f.grid, *f.built, f.layers, gl, kBase, 6.0f);  // storey 3

    const auto shapes = shapesOf(f.built->cellShapes(4, 6));
    ASSERT_EQ(shapes.size(), 4u);
    for (const CollisionShape& s : shapes) {
        // The last argument of buildStorey is the floor height: walls of a 1.5 high room on floor
        // 6 run from 6 to 7.5, with their centres at 6.75.
        EXPECT_NEAR(minZ(s), 6.0f, 1e-5f);
        EXPECT_NEAR(maxZ(s), 7.5f, 1e-5f);
        // Each wall stands half a cell from the centre and faces it.
        const Vector3d toCentre = subtract(Vector3d{4.0f, 6.0f, 6.75f}, s.boundsCentre);
        EXPECT_NEAR(length(toCentre), 0.5f, 1e-5f);
        // The centre is 0.5 away, so a unit normal gives a dot product of 0.5 only if it points
        // straight at it; a wall facing outwards would give -0.5.
        EXPECT_NEAR(dot(s.normal, toCentre), 0.5f, 1e-5f);
    }
}

TEST(MeshBuilderPasses, RebuildingReplacesTheCarsButRecordsTheShapesAgain) {
    StoreyFixture f;
    f.put(3, 3, kNode, 1, 1.0f);
    f.put(10, 10, kShaft, 2, 2.0f);
    FakeDisplay gl;
    buildStorey(*f.grid, *f.built, f.layers, gl, kBase, 0.0f);
    // The identity is kept as a number because the second build replaces the car it was read from.
    const std::uint64_t firstCar = f.built->entity(0).identity();

    buildStorey(*f.grid, *f.built, f.layers, gl, kBase, 0.0f);

    // The car list starts over with each build, while the shapes below are appended to what the
    // cells already hold.
    EXPECT_EQ(f.built->entityCount, 4);
    EXPECT_NE(f.built->entity(0).identity(), firstCar);
    EXPECT_EQ(f.built->cellShapes(3, 3).count, 8);     // the same four walls twice
    EXPECT_EQ(f.built->cellShapes(10, 10).count, 40);  // 48 cut off at the cell's capacity
}

// A storey the cache only moved between its slots keeps its parts: nothing is recorded, but the
// cars and shapes are made exactly as a full rebuild makes them.
TEST(MeshBuilderPasses, KeptPartsRecordNothingButMakeCarsAndShapesAsARebuild) {
    StoreyFixture f;
    f.threePartLayer(1);
    f.put(3, 3, kNode, 1, 1.0f);
    f.put(10, 10, kShaft, 2, 2.0f);
    FakeDisplay gl;
    buildStorey(*f.grid, *f.built, f.layers, gl, kBase, 0.0f);
    const std::size_t recorded = gl.parts.size();
    // Without this check the later comparison of part counts would also hold if the first build
    // had recorded nothing.
    ASSERT_GT(recorded, 0u);
    const std::uint64_t firstCar = f.built->entity(0).identity();

    // The final true is what keeps the parts; the build is otherwise the same as the first.
    buildStorey(*f.grid, *f.built, f.layers, gl, kBase, 0.0f, nullptr, true);

    EXPECT_EQ(gl.parts.size(), recorded) << "no part begun";
    EXPECT_EQ(f.built->entityCount, 4);
    EXPECT_NE(f.built->entity(0).identity(), firstCar);
    // Four shapes from each build, the same total that a full rebuild leaves.
    EXPECT_EQ(f.built->cellShapes(3, 3).count, 8);
    EXPECT_TRUE(f.built->ready);
}

TEST(MeshBuilderPasses, CarsBeyondTheGridsHundredAreNotListed) {
    StoreyFixture f;
    // 26 shafts with four cars each would give 104 cars. They fill columns 0 to 24 in rows 0 and
    // 2, for example k = 14 lands on (2, 2), so no two shafts touch.
    for (int k = 0; k < 26; ++k) f.put(2 * (k % 13), 2 * (k / 13), kShaft, 1, 2.0f);
    FakeDisplay gl;

    buildStorey(*f.grid, *f.built, f.layers, gl, kBase, 0.0f);

    EXPECT_EQ(f.built->entityCount, kMaxEntities);
    for (int k = 0; k < f.built->entityCount; ++k) EXPECT_EQ(f.built->entity(k).storey, f.built.get());
}

TEST(MeshBuilderDraw, BindsTextureKBeforePartKThenDrawsTheCarsWithTheEntityTexture) {
    StoreyFixture f;
    f.threePartLayer(1);
    f.put(10, 10, kShaft, 1, 2.0f);
    FakeDisplay gl;
    buildStorey(*f.grid, *f.built, f.layers, gl, kBase, 0.0f);
    f.built->updateEntities(5000);  // cars are drawn once placed

    drawStorey(*f.built, f.layers, gl, {20, 21, 22}, kBase, 30);

    EXPECT_EQ(gl.log,
              (std::vector<std::string>{"bind 20", "draw 40", "bind 21", "draw 41", "bind 22", "draw 42", "bind 30"}));
    // Cars go through immediate() and not into a part, so their quads are counted in gl.now: four
    // cars of five quads make 20.
    EXPECT_EQ(gl.now.quads, 4 * 5);  // per car three walls, roof and floor
    EXPECT_EQ(gl.now.pushes, gl.now.pops);
}

// Captures the matrix under which a solid is drawn.
struct SolidSpy : CountingSink {
    std::array<float, 16> at{};
    float edge = 0.0f;
    void solidCube(float size) override {
        CountingSink::solidCube(size);
        edge = size;
        // The matrix is copied so that it can still be examined after blockMesh has returned,
        // whatever the stack holds by then.
        std::copy(matrix().top(), matrix().top() + 16, at.begin());
    }
};

TEST(MeshBuilderBlock, IsACubeOfEdgePointNineScaledByTheSizesOnTheStoreyFloor) {
    GridCell cell;
    cell.kind = kBlock;
    cell.centerX = 6.0f;
    cell.centerY = -3.0f;
    cell.sizeX = 3;
    cell.sizeY = 3;
    cell.sizeZ = 1;
    SolidSpy sink;
    // Stands for the storey's elevation, which the block must add to its own placement.
    sink.translate(0.0f, 0.0f, 2.0f);

    blockMesh(sink, cell, 0);

    ASSERT_EQ(sink.cubes, 1);
    // Half of the 0.9 edge is 0.45. Scaled by 3 it reaches 1.35 from the centre in x and y; scaled
    // by 1 in z it reaches 2 + 0.45 = 2.45.
    const Vector3d corner = transformPoint(sink.at.data(), {0.45f, 0.45f, 0.45f});
    expectNear(corner, {6.0f + 1.35f, -3.0f + 1.35f, 2.45f});
    const Vector3d opposite = transformPoint(sink.at.data(), {-0.45f, -0.45f, -0.45f});
    // The lower corner at 1.55 shows that the cube is centred on the floor height, with half of it
    // below.
    expectNear(opposite, {6.0f - 1.35f, -3.0f - 1.35f, 1.55f});

    blockMesh(sink, cell, kRecordPass);  // blocks never block
    // The same sink is used for both calls, so a count still at 1 means the record pass emitted
    // nothing.
    EXPECT_EQ(sink.cubes, 1);
}

TEST(MeshBuilderBlock, IsDrawnInEveryPassOfItsLayer) {
    StoreyFixture f;
    f.parts({{1, 0}, {2, 0}, {2, 1}, {2, 2}});
    f.put(4, 4, kBlock, 1, 0.0f);
    f.put(8, 8, kBlock, 2, 0.0f);
    FakeDisplay gl;

    buildStorey(*f.grid, *f.built, f.layers, gl, kBase, 0.0f);

    ASSERT_EQ(gl.parts.size(), 4u);
    // Entry 0 draws the layer 1 block and entries 1 to 3 each draw the layer 2 block again, unlike
    // a node, whose walls belong to part 0 alone.
    for (const auto& part : gl.parts) EXPECT_EQ(part.sink->cubes, 1);
    EXPECT_EQ(f.built->cellShapes(4, 4).count, 0);
}

TEST(MeshPrimitives, ZeroExtentQuadsAreNeitherDrawnNorRecorded) {
    struct Case {
        const char* name;
        Vector3d scaleBy;
    };
    const Case cases[] = {
        {"flattened", {1.0f, 1.0f, 0.0f}},
        {"infinite", {1.0f, INFINITY, 1.0f}},
        {"not a number", {NAN, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sinks are made anew for each case, since scales multiply on the matrix and would
        // otherwise carry over.
        CellRecorder rec;
        CountingSink drawn;
        for (GeometrySink* sink : {static_cast<GeometrySink*>(&rec.recorder), static_cast<GeometrySink*>(&drawn)}) {
            sink->scale(c.scaleBy.x, c.scaleBy.y, c.scaleBy.z);
            sideFace(*sink, 0, 0);  // a wall standing in y-z: flattened in z it has no extent
        }
        EXPECT_EQ(rec.shapes.count, 0);
        EXPECT_EQ(drawn.quads, 0);
    }
}

TEST(MeshPrimitives, CubeFacesLookIntoTheUnitCube) {
    struct Case {
        const char* name;
        int side;  // -1 ceiling, -2 floor
        Vector3d centre;
    };
    const Case cases[] = {
        {"+y wall", 0, {0, 0.5f, 0}},  {"+x wall", 1, {0.5f, 0, 0}},  {"-y wall", 2, {0, -0.5f, 0}},
        {"-x wall", 3, {-0.5f, 0, 0}}, {"ceiling", -1, {0, 0, 0.5f}}, {"floor", -2, {0, 0, -0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CellRecorder rec;
        if (c.side >= 0) sideFace(rec.recorder, c.side, kRecordPass);
        if (c.side == -1) ceilingFace(rec.recorder);
        if (c.side == -2) floorFace(rec.recorder);
        ASSERT_EQ(rec.shapes.count, 1);
        const CollisionShape& s = rec.shapes.shapes[0];
        expectNear(s.boundsCentre, c.centre);
        // A face centre lies 0.5 from the origin, so multiplying by -2 gives the unit normal
        // pointing inwards: (0, 0.5, 0) becomes (0, -1, 0).
        expectNear(s.normal, scale(c.centre, -2.0f));
        // Half the diagonal of a unit square, about 0.7071.
        EXPECT_NEAR(s.boundsRadius, std::sqrt(0.5f), 1e-6f);
    }
}

TEST(MeshPrimitives, WallsBelongToPartZeroAndTheRecordPass) {
    for (int part = kRecordPass; part < 3; ++part) {
        CountingSink sink;
        for (int d = 0; d < 5; ++d) sideFace(sink, d, part);  // d = 4 draws nothing
        // The conditional binds more loosely than ||, so this reads as 4 for part 0 or the record
        // pass, one quad for each side 0 to 3, and 0 for parts 1 and 2.
        EXPECT_EQ(sink.quads, part == 0 || part == kRecordPass ? 4 : 0) << "part " << part;
    }
}

}  // namespace
}  // namespace towerloom::testing
