/*
 * Checks the matrix conventions that the entity geometry rests on, then the code that uses such
 * matrices. The MatrixStack tests compare results with hand-computed or separately computed
 * values: single operations, order of multiplication, push and pop. The remaining tests show that
 * a sink's hooks follow the stack's accepted operations, and that quads are judged and recorded
 * from their transformed corners. Each test builds its own stacks, sinks and stores, so the tests
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "entities/CountingSink.h"
#include "entities/MatrixStack.h"
#include "entities/ShapeRecorder.h"

namespace towerloom {
namespace {

using Matrix = std::array<float, 16>;

constexpr Matrix kIdentityMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Elements are indexed column by column, so a failure at element 12, 13 or 14 concerns the
// translation. A NaN also fails, since no NaN lies within the tolerance.
void expectMatrix(const float* actual, const Matrix& expected, const char* what) {
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(actual[k], expected[k], 1e-6f) << what << " element " << k;
}

TEST(MatrixStack, SingleOperationsMatchHandComputedMatrices) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*apply)(MatrixStack&);
        Matrix expected;  // column-major
    };
    const Case cases[] = {
        {"translate", [](MatrixStack& m) { m.translate(1, 2, 3); }, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
        {"scale", [](MatrixStack& m) { m.scale(2, 3, 4); }, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}},
        {"rotate 90 about z",
         [](MatrixStack& m) { m.rotate(90, 0, 0, 1); },
         {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"rotate 90 about an unnormalised z",
         [](MatrixStack& m) { m.rotate(90, 0, 0, 5); },
         {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"rotate -90 about x",
         [](MatrixStack& m) { m.rotate(-90, 1, 0, 0); },
         {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
        {"rotate 90 about y",
         [](MatrixStack& m) { m.rotate(90, 0, 1, 0); },
         {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        // 120 degrees about (1, 1, 1) cycles the axes x -> y -> z -> x.
        {"rotate 120 about the diagonal",
         [](MatrixStack& m) { m.rotate(120, 1, 1, 1); },
         {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {"rotate about a zero axis", [](MatrixStack& m) { m.rotate(90, 0, 0, 0); }, kIdentityMatrix},
        {"translate then load identity",
         [](MatrixStack& m) {
             // Moves away from the identity first; on a fresh stack a loadIdentity that did
             // nothing would pass unnoticed.
             m.translate(5, 5, 5);
             m.loadIdentity();
         },
         kIdentityMatrix},
    };
    for (const Case& c : cases) {
        MatrixStack m;
        c.apply(m);
        expectMatrix(m.top(), c.expected, c.what);
    }
}

// Quarter turns are looked up, not computed: the values must be exactly the ones the sine and
// cosine in double give (cos 90 degrees is not 0), or every exported face would move by an ulp.
TEST(MatrixStack, QuarterTurnsAreExactlyTheComputedRotation) {
    const auto computed = [](float angleDeg) {
        const double radians = static_cast<double>(angleDeg) * 3.14159265358979323846 / 180.0;
        // Sine and cosine are taken in double and narrowed only afterwards; doing the sum in float
        // could round differently and break the exact comparison below.
        const float s = static_cast<float>(std::sin(radians)), c = static_cast<float>(std::cos(radians));
        // About z: the only entries that differ from the identity.
        return std::array<float, 4>{c, s, -s, c};
    };
    // Covers negative turns, negative zero and more than a full turn. The last angle is the next
    // float above 90: its cosine is about -1.3e-7, so treating it as a quarter turn would fail.
    const float angles[] = {-360.0f, -270.0f, -180.0f, -90.0f, -0.0f, 0.0f,     90.0f,
                            180.0f,  270.0f,  360.0f,  450.0f, 45.0f, 90.00001f};
    for (const float angle : angles) {
        MatrixStack m;
        m.rotate(angle, 0, 0, 1);
        const std::array<float, 4> expected = computed(angle);
        const float got[4] = {m.top()[0], m.top()[1], m.top()[4], m.top()[5]};
        // Exact equality on purpose, with no tolerance; it still takes 0 and -0 as equal.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(got[k], expected[k]) << "angle " << angle << " entry " << k;
    }
}

TEST(MatrixStack, OperationsMultiplyOnTheRight) {
    // The last operation acts first on a point, as in OpenGL.
    MatrixStack m;
    m.translate(1, 0, 0);
    m.rotate(90, 0, 0, 1);
    m.scale(2, 1, 1);
    expectMatrix(m.top(), {0, 2, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}, "T R S");
    // Scaling takes (1, 0, 0) to (2, 0, 0), the rotation takes that to (0, 2, 0), and the
    // translation to (1, 2, 0).
    const Vector3d p = transformPoint(m.top(), {1, 0, 0});
    EXPECT_NEAR(p.x, 1, 1e-6f);
    EXPECT_NEAR(p.y, 2, 1e-6f);
    EXPECT_NEAR(p.z, 0, 1e-6f);

    MatrixStack other;  // the same three in the opposite order give another matrix
    other.scale(2, 1, 1);
    other.rotate(90, 0, 0, 1);
    other.translate(1, 0, 0);
    expectMatrix(other.top(), {0, 1, 0, 0, -2, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1}, "S R T");
}

TEST(MatrixStack, PushAndPopRestoreAndAreBounded) {
    MatrixStack m;
    m.translate(1, 2, 3);
    const Matrix outer = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    ASSERT_TRUE(m.push());
    expectMatrix(m.top(), outer, "push copies the current matrix");
    // Changes only the pushed copy; if push shared the outer matrix, the check after pop would
    // show it.
    m.scale(5, 5, 5);
    m.rotate(30, 1, 0, 0);
    EXPECT_EQ(m.depth(), 2);
    ASSERT_TRUE(m.pop());
    expectMatrix(m.top(), outer, "pop restores");

    EXPECT_FALSE(m.pop());  // the last matrix is never popped
    EXPECT_EQ(m.depth(), 1);
    expectMatrix(m.top(), outer, "ignored pop");

    // The depth is 1 here, so kMaxDepth - 1 pushes fill the stack and the next one must be refused
    // without changing the depth.
    for (int k = 1; k < MatrixStack::kMaxDepth; ++k) ASSERT_TRUE(m.push());
    EXPECT_FALSE(m.push());
    EXPECT_EQ(m.depth(), MatrixStack::kMaxDepth);
}

TEST(GeometrySink, HooksSeeOnlyTheOperationsTheStackAccepted) {
    CountingSink sink;
    // If the hook ran for this refused call too, pops would end at 2 instead of 1.
    sink.pop();  // refused: nothing to pop
    sink.push();
    sink.translate(1, 0, 0);
    sink.pop();
    EXPECT_EQ(sink.pushes, 1);
    EXPECT_EQ(sink.pops, 1);
    expectMatrix(sink.matrix().top(), kIdentityMatrix, "balanced");
}

TEST(IsDegenerateQuad, ZeroExtentBeforeOrAfterTheTransform) {
    const Vector3d a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0}, d{0, 1, 0};
    MatrixStack m;
    EXPECT_FALSE(isDegenerateQuad(a, b, c, d, m.top()));
    // The three distinct corners left still span an area of 0.5, yet the quad must count as
    // degenerate.
    EXPECT_TRUE(isDegenerateQuad(a, a, c, d, m.top())) << "c0 == c1";
    EXPECT_TRUE(isDegenerateQuad(a, b, c, a, m.top())) << "c0 == c3";
    EXPECT_TRUE(isDegenerateQuad(a, b, {2, 0, 0}, {3, 0, 0}, m.top())) << "corners on one line";
    MatrixStack flat;  // a door jamb of a neighbour with height 0: squashed flat by the frame
    flat.scale(1, 1, 0);
    // The four corners are distinct until the matrix drops z; then they fall in pairs on (0, 0, 0)
    // and (0, 1, 0).
    EXPECT_TRUE(isDegenerateQuad({0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, flat.top()));
    EXPECT_FALSE(isDegenerateQuad(a, b, c, d, flat.top())) << "a floor stays a floor";
    MatrixStack broken;
    // Comparisons with NaN are false, so a bare "smaller than a limit" test would let this quad
    // through.
    broken.scale(NAN, 1, 1);
    EXPECT_TRUE(isDegenerateQuad(a, b, c, d, broken.top())) << "no NaN normal either";
}

TEST(ShapeRecorder, RecordsQuadsInWorldSpaceUnderItsOwnMatrix) {
    ShapeStore store;
    ShapeRecorder rec(&store);
    rec.translate(0, 0, 2);
    rec.push();
    rec.rotate(90, 0, 0, 1);
    rec.quadGrid({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 4, 4);
    rec.pop();
    rec.quadGrid({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 1, 1);
    rec.solidCube(1);
    rec.solidCylinder(1, 2, 8, 2);
    rec.solidCone(1, 2, 8, 2);
    rec.triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});

    ASSERT_EQ(store.count, 2) << "one shape per quad whatever its subdivision; solids never block";
    const CollisionShape& turned = store.shapes[0];
    // Corner (1, 0, 0) turns to (0, 1, 0) and is lifted by the outer translation to (0, 1, 2).
    EXPECT_NEAR(turned.corners[1].x, 0, 1e-6f);
    EXPECT_NEAR(turned.corners[1].y, 1, 1e-6f);
    EXPECT_NEAR(turned.corners[1].z, 2, 1e-6f);
    EXPECT_NEAR(turned.boundsCentre.x, -0.5f, 1e-6f);
    // The normal is +z and the plane lies at z = 2, so planeD is minus the dot product of the
    // normal and a point on the plane. The pop removed the rotation but kept the translation.
    EXPECT_EQ(store.shapes[1].planeD, -2.0f);
    EXPECT_EQ(store.shapes[1].boundsCentre, (Vector3d{0.5f, 0.5f, 2}));
}

TEST(ShapeRecorder, ZeroExtentQuadsAndMissingTargetsRecordNothing) {
    ShapeStore store;
    ShapeRecorder rec;
    rec.quadGrid({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 1, 1);  // no target yet

    rec.setTarget(&store);
    // Corners 0 and 1 coincide, as do 2 and 3, leaving only a line segment.
    rec.quadGrid({0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}, 2, 2);
    rec.scale(1, 1, 0);
    // This quad has area 1 in its own space, so it is left out only if the check uses the corners
    // after the scale.
    rec.quadGrid({0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, 2, 2);
    EXPECT_EQ(store.count, 0);
}

}  // namespace
}  // namespace towerloom
