// Leaving out of a frame the runs and solids the view can't show: a step may be left out only
// when all of it lies outside the view volume (a wrong face or sign would drop visible geometry,
// which the picture tests would only catch for the views they happen to use), the replayed
// matrix operations must place each box where GL draws it, and boxes near an edge, straddling a
// corner, behind the eye or not finite are kept.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "building/PartCulling.h"
#include "building/PartRecording.h"

namespace towerloom {
namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

PartBox box(float x0, float y0, float z0, float x1, float y1, float z1) {
    PartBox b;
    b.lo[0] = x0;
    b.lo[1] = y0;
    b.lo[2] = z0;
    b.hi[0] = x1;
    b.hi[1] = y1;
    b.hi[2] = z1;
    b.empty = false;
    return b;
}

// gluPerspective(fovy 60, aspect 1, near 0.1, far 100), column-major.
void perspective(float m[16]) {
    const float f = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    const float n = 0.1f, far = 100.0f;
    for (int k = 0; k < 16; ++k) m[k] = 0.0f;
    m[0] = f;
    m[5] = f;
    m[10] = (far + n) / (n - far);
    m[11] = -1.0f;
    m[14] = 2.0f * far * n / (n - far);
}

TEST(PartBoxes, RunsSpanTheirVerticesSolidsTheirShapeMatrixStepsNothing) {
    PartRecording rec;
    RecordingSink sink(rec);
    sink.quadGrid({0, 0, 1}, {4, 0, 1}, {4, 3, 2}, {0, 3, 2}, 1, 1);
    sink.translate(5, 0, 0);
    sink.solidCylinder(0.5f, 2.0f, 8, 2);
    sink.solidCube(-0.9f);  // a negative size is drawn mirrored, at the same extent
    sink.solidCone(0.25f, -1.0f, 8, 2);
    const std::vector<PartBox> boxes = partBoxes(rec);
    ASSERT_EQ(boxes.size(), rec.ops.size());
    const PartBox expected[] = {box(0, 0, 1, 4, 3, 2), PartBox{}, box(-0.5f, -0.5f, 0, 0.5f, 0.5f, 2),
                                box(-0.45f, -0.45f, -0.45f, 0.45f, 0.45f, 0.45f),
                                box(-0.25f, -0.25f, -1, 0.25f, 0.25f, 0)};
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(boxes[k].empty, expected[k].empty);
        for (int a = 0; a < 3 && !expected[k].empty; ++a) {
            EXPECT_FLOAT_EQ(boxes[k].lo[a], expected[k].lo[a]);
            EXPECT_FLOAT_EQ(boxes[k].hi[a], expected[k].hi[a]);
        }
    }
}

TEST(OutsideView, OnlyBoxesWhollyBeyondOneFaceOfTheWidenedVolume) {
    double identity[16];
    for (int k = 0; k < 16; ++k) identity[k] = kIdentity[k];
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        PartBox b;
        bool outside;
    } cases[] = {
        {"inside", box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), false},
        {"around the whole volume", box(-9, -9, -9, 9, 9, 9), false},
        {"beyond +x", box(2, -0.5f, 0, 3, 0.5f, 0), true},
        {"beyond -x", box(-3, -0.5f, 0, -2, 0.5f, 0), true},
        {"beyond +y", box(0, 1.2f, 0, 0, 4, 0), true},
        {"beyond -y", box(0, -4, 0, 0, -1.2f, 0), true},
        {"beyond the far face", box(0, 0, 1.5f, 0, 0, 2), true},
        {"beyond the near face", box(0, 0, -2, 0, 0, -1.5f), true},
        {"straddling +x", box(0.9f, 0, 0, 3, 0, 0), false},
        {"within the margin beyond +x", box(1.01f, 0, 0, 1.04f, 0, 0), false},
        {"not finite", box(2, 0, 0, inf, 0, 0), false},
        {"NaN", box(nan, 0, 0, 3, 0, 0), false},
        {"empty", PartBox{}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(outsideView(identity, c.b), c.outside) << c.what;
}

// Whatever the matrix, a box is left out only when every point of it is outside the true view
// volume: sampled points of culled boxes under random perspective views never land inside.
TEST(OutsideView, CulledBoxesHaveNoPointInsideTheView) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-20.0f, 20.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    float projection[16];
    perspective(projection);
    int culled = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        MatrixStack view;
        view.rotate(360.0f * unit(rng), unit(rng) - 0.5f, unit(rng) - 0.5f, unit(rng) - 0.5f);
        view.translate(coord(rng), coord(rng), coord(rng));
        PartCuller culler(view.top(), projection);
        const float x = coord(rng), y = coord(rng), z = coord(rng);
        const PartBox b = box(x, y, z, x + 4.0f * unit(rng), y + 4.0f * unit(rng), z + 4.0f * unit(rng));
        if (!culler.culled(b)) continue;
        ++culled;
        MatrixStack clip;
        clip.multiply(projection);
        clip.multiply(view.top());
        const float* m = clip.top();
        for (int s = 0; s < 64; ++s) {
            const float p[3] = {b.lo[0] + (b.hi[0] - b.lo[0]) * unit(rng), b.lo[1] + (b.hi[1] - b.lo[1]) * unit(rng),
                                b.lo[2] + (b.hi[2] - b.lo[2]) * unit(rng)};
            float c[4];
            for (int r = 0; r < 4; ++r) c[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
            const bool inside = std::fabs(c[0]) <= c[3] && std::fabs(c[1]) <= c[3] && std::fabs(c[2]) <= c[3];
            ASSERT_FALSE(inside) << "trial " << trial << " sample " << s;
        }
    }
    EXPECT_GT(culled, 1000) << "most random boxes lie outside a 60-degree view";
}

TEST(PartCuller, FollowsThePartsMatrixOperationsLikeGl) {
    float camera[16];
    std::copy(kIdentity, kIdentity + 16, camera);
    camera[12] = -10.0f;  // the view looks at x = 10 .. 11 as if it were the volume
    const PartBox unitBox = box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
    PartCuller culler(camera, kIdentity);
    EXPECT_TRUE(culler.culled(unitBox)) << "the camera's matrix applies";
    PartOp op;
    op.kind = PartOp::kPush;
    culler.apply(op);
    op.kind = PartOp::kTranslate;
    op.a[0] = 10.0f;
    culler.apply(op);
    EXPECT_FALSE(culler.culled(unitBox)) << "translated into the view";
    op.kind = PartOp::kScale;
    op.a[0] = 0.01f;
    op.a[1] = op.a[2] = 1.0f;
    culler.apply(op);
    EXPECT_FALSE(culler.culled(box(-50, 0, 0, 50, 0, 0))) << "scaled into the view";
    const PartBox tall = box(2, -50, 0, 3, 50, 0);
    EXPECT_FALSE(culler.culled(tall)) << "x 0.02 .. 0.03 and y across the view";
    op.kind = PartOp::kRotate;
    op.a[0] = 90.0f;
    op.a[1] = 0.0f;
    op.a[2] = 0.0f;
    op.a[3] = 1.0f;
    culler.apply(op);
    EXPECT_TRUE(culler.culled(tall)) << "rotated a quarter turn about z, its x of 2 .. 3 lies beyond +y";
    op.kind = PartOp::kPop;
    culler.apply(op);
    EXPECT_TRUE(culler.culled(unitBox)) << "the pop restores the camera's matrix";
    op.kind = PartOp::kLoadIdentity;
    culler.apply(op);
    EXPECT_FALSE(culler.culled(unitBox)) << "a part's own identity drops the camera, as glLoadIdentity does";
    EXPECT_FALSE(culler.culled(PartBox{})) << "matrix steps are never left out";
}

// Turned 45 degrees about z, a box can lie beyond the volume's corner with its corners beyond
// two different faces: not wholly beyond one face, so it is kept (the test is conservative).
TEST(PartCuller, KeepsABoxBeyondTheCornerButNoSingleFace) {
    PartCuller culler(kIdentity, kIdentity);
    PartOp turn;
    turn.kind = PartOp::kRotate;
    turn.a[0] = 45.0f;
    turn.a[3] = 1.0f;
    culler.apply(turn);
    EXPECT_FALSE(culler.culled(box(1.62f, -0.354f, 0, 1.64f, 0.354f, 0)));
    EXPECT_TRUE(culler.culled(box(1.62f, 0.5f, 0, 1.64f, 0.6f, 0))) << "beyond +y alone";
}

TEST(PartCuller, BoxesBehindTheEyeAreLeftOutAndBoxesAroundItKept) {
    float projection[16];
    perspective(projection);
    PartCuller culler(kIdentity, projection);  // the eye at the origin looking down -z
    EXPECT_TRUE(culler.culled(box(-1, -1, 1, 1, 1, 5))) << "behind the eye";
    EXPECT_TRUE(culler.culled(box(-1, -1, -0.05f, 1, 1, -0.01f))) << "before the near plane";
    EXPECT_TRUE(culler.culled(box(-1, -1, -300, 1, 1, -120))) << "beyond the far plane";
    EXPECT_FALSE(culler.culled(box(-1, -1, -1, 1, 1, 1))) << "around the eye, reaching into the view";
    EXPECT_FALSE(culler.culled(box(-1, -1, -5, 1, 1, -4))) << "ahead";
    EXPECT_TRUE(culler.culled(box(30, -1, -5, 31, 1, -4))) << "far off to the side";
}

}  // namespace
}  // namespace towerloom
