// The recording sink that turns a drawing part into vertex arrays: the vertices it collects are
// the ones the GL sink sends (texture coordinates are distances along the edges, one normal per
// quad), runs are split exactly where a matrix operation or a solid comes between, and quads or
// triangles without extent leave nothing behind. (tests/gl compares the drawn pictures.)
#include <gtest/gtest.h>

#include <vector>

#include "building/PartRecording.h"

namespace towerloom {
namespace {

std::vector<PartOp::Kind> kinds(const PartRecording& r) {
    std::vector<PartOp::Kind> out;
    for (const PartOp& op : r.ops) out.push_back(op.kind);
    return out;
}

TEST(RecordingSink, QuadGridVerticesAreDistancesAlongTheEdges) {
    PartRecording rec;
    RecordingSink sink(rec);
    // 2 x 1 cells over a 4 x 3 rectangle in the z = 1 plane.
    sink.quadGrid({0, 0, 1}, {4, 0, 1}, {4, 3, 1}, {0, 3, 1}, 2, 1);
    ASSERT_EQ(rec.ops.size(), 1u);
    EXPECT_EQ(rec.ops[0].kind, PartOp::kQuads);
    EXPECT_EQ(rec.ops[0].first, 0);
    ASSERT_EQ(rec.ops[0].count, 8);
    ASSERT_EQ(rec.vertices.size(), 8u);
    const float expected[8][4] = {{0, 0, 0, 0}, {2, 0, 2, 0}, {2, 3, 2, 3}, {0, 3, 0, 3},
                                  {2, 0, 2, 0}, {4, 0, 4, 0}, {4, 3, 4, 3}, {2, 3, 2, 3}};  // x, y, s, t
    for (int k = 0; k < 8; ++k) {
        const PartVertex& v = rec.vertices[k];
        EXPECT_EQ(v.x, expected[k][0]) << k;
        EXPECT_EQ(v.y, expected[k][1]) << k;
        EXPECT_EQ(v.z, 1.0f) << k;
        EXPECT_EQ(v.s, expected[k][2]) << k;
        EXPECT_EQ(v.t, expected[k][3]) << k;
        EXPECT_EQ(v.nx, 0.0f);
        EXPECT_EQ(v.ny, 0.0f);
        EXPECT_EQ(v.nz, 1.0f);
    }
}

TEST(RecordingSink, RunsSplitAtMatrixOperationsAndSolids) {
    PartRecording rec;
    RecordingSink sink(rec);
    const Vector3d a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0}, d{0, 1, 0};
    sink.quadGrid(a, b, c, d, 1, 1);
    sink.quadGrid(a, b, c, d, 1, 1);  // same matrix: same run
    sink.triangle(a, b, c, {0, 0, 1});
    sink.push();
    sink.translate(1, 2, 3);
    sink.quadGrid(a, b, c, d, 1, 1);
    sink.solidCube(0.9f);
    sink.quadGrid(a, b, c, d, 1, 1);
    sink.pop();
    sink.pop();  // refused by the stack: not recorded, so GL stays in step
    sink.solidCylinder(0.5f, 2.0f, 8, 3);
    using K = PartOp;
    EXPECT_EQ(kinds(rec), (std::vector<PartOp::Kind>{K::kQuads, K::kTriangles, K::kPush, K::kTranslate, K::kQuads,
                                                     K::kSolidCube, K::kQuads, K::kPop, K::kSolidCylinder}));
    EXPECT_EQ(rec.ops[0].count, 8);
    EXPECT_EQ(rec.ops[1].first, 8);
    EXPECT_EQ(rec.ops[1].count, 3);
    EXPECT_EQ(rec.ops[4].first, 11);
    EXPECT_EQ(rec.ops[6].first, 15);
    EXPECT_EQ(rec.ops[3].a[0], 1.0f);
    EXPECT_EQ(rec.ops[3].a[2], 3.0f);
    EXPECT_EQ(rec.ops[8].first, 8);  // slices
    EXPECT_EQ(rec.ops[8].count, 3);  // stacks
    EXPECT_EQ(rec.vertices.size(), 19u);
    // Triangle vertices carry their own x, y as texture coordinates.
    EXPECT_EQ(rec.vertices[10].s, 1.0f);
    EXPECT_EQ(rec.vertices[10].t, 1.0f);
}

TEST(RecordingSink, ShapesWithoutExtentLeaveNothing) {
    PartRecording rec;
    RecordingSink sink(rec);
    const Vector3d a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0}, d{0, 1, 0};
    sink.quadGrid(a, a, c, d, 1, 1);            // zero edge
    sink.triangle(a, b, {2, 0, 0}, {0, 0, 1});  // collinear
    sink.push();
    sink.scale(1, 0, 1);  // flattened: no area under the matrix
    sink.quadGrid(a, b, c, d, 3, 3);
    sink.pop();
    EXPECT_EQ(kinds(rec), (std::vector<PartOp::Kind>{PartOp::kPush, PartOp::kScale, PartOp::kPop}));
    EXPECT_TRUE(rec.vertices.empty());
}

}  // namespace
}  // namespace towerloom
