#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "layers/InputLayers.h"
#include "layers/LayerFactory.h"
#include "layers/LayerFixtures.h"
#include "layers/SimplexNoise.h"

namespace towerloom {
namespace {

std::unique_ptr<SubGenerator> noiseWithCutoff(float cutoff) {
    auto layer = createInputLayer(kTypeNoise);
    layer->variables[0].value = cutoff;
    return layer;
}

TEST(NoiseSlice, CutoffStretchesTheNoiseAboveIt) {
    auto plain = noiseWithCutoff(0.0f);
    auto half = noiseWithCutoff(0.5f);
    auto lowest = noiseWithCutoff(-1.0f);
    int aboveHalf = 0, belowHalf = 0;
    for (int a = -30; a <= 30; ++a) {
        for (int b = -30; b <= 30; ++b) {
            const float x = a * 0.137f, y = b * 0.171f;
            const float m = (noise4(x, y, 0.0f, 0.0f) + 1.0f) * 0.5f;
            EXPECT_NEAR(plain->sample(x, y, 0.0f), std::clamp(m, 0.0f, 1.0f), 1e-6f);
            EXPECT_NEAR(lowest->sample(x, y, 0.0f), std::clamp((m + 1.0f) / 2.0f, 0.0f, 1.0f), 1e-6f);
            const float h = half->sample(x, y, 0.0f);
            if (m <= 0.5f) {
                EXPECT_EQ(h, 0.0f);
                ++belowHalf;
            } else {
                EXPECT_NEAR(h, std::min((m - 0.5f) * 2.0f, 1.0f), 1e-6f);
                ++aboveHalf;
            }
        }
    }
    EXPECT_GT(aboveHalf, 100);
    EXPECT_GT(belowHalf, 100);
}

TEST(NoiseSlice, StaysWithinUnitRangeAndInverseSwapsTheEnds) {
    auto layer = noiseWithCutoff(0.3f);
    auto inverted = noiseWithCutoff(0.3f);
    inverted->inverse = true;
    for (int a = -50; a <= 50; ++a) {
        const float x = a * 0.31f, y = a * -0.07f, z = static_cast<float>(a % 3);
        const float v = layer->sampleInput(x, y, z);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
        EXPECT_EQ(inverted->sampleInput(x, y, z), 1.0f - v);
    }
}

TEST(NoiseSlice, TheStoreyIsTheThirdNoiseCoordinateAndReachesTheCutoff) {
    auto plain = noiseWithCutoff(0.0f);
    int differs = 0;
    for (int a = 0; a < 20; ++a) {
        const float x = a * 0.37f - 3.0f, y = a * -0.23f + 1.0f;
        for (float z : {1.0f, 4.0f, -3.0f}) {
            const float m = (noise4(x, y, z, 0.0f) + 1.0f) * 0.5f;
            EXPECT_NEAR(plain->sample(x, y, z), std::clamp(m, 0.0f, 1.0f), 1e-6f) << x << ", " << y << ", " << z;
            differs += noise4(x, y, z, 0.0f) != noise4(x, y, 0.0f, z);
        }
    }
    EXPECT_GT(differs, 30);  // the points tell the third coordinate from the fourth

    // A cutoff input at its maximum on storey 3 only (cutoff 1: nothing passes), at its
    // threshold elsewhere (cutoff -1: everything passes).
    auto fed = noiseWithCutoff(0.0f);
    fed->variables[0].attachInput(
        testing::functionInput([](float, float, float z) { return z == 3.0f ? 1.0f : 0.0f; }));
    EXPECT_EQ(fed->sample(0.3f, 0.7f, 3.0f), 0.0f);
    EXPECT_GT(fed->sample(0.3f, 0.7f, 2.0f), 0.0f);
}

TEST(NoiseSlice, CutoffFedByAnotherLayerIsEvaluatedInThisLayersPlane) {
    auto layer = noiseWithCutoff(0.0f);
    layer->transform.scale_x = 2.0f;
    // The cutoff input reports the x it is asked at; a cutoff of 1 switches the noise off.
    layer->variables[0].attachInput(
        testing::functionInput([](float x, float, float) { return x >= 5.0f ? 1.0f : 0.0f; }));
    // Caller x 8 is plane x 4 (below 5): cutoff at min (-1), noise visible.
    EXPECT_GT(layer->sampleInput(8.0f, 0.3f, 0.0f), 0.0f);
    // Caller x 12 is plane x 6: cutoff 1, nothing passes.
    EXPECT_EQ(layer->sampleInput(12.0f, 0.3f, 0.0f), 0.0f);
}

TEST(InputLayers, NonFinitePointsSampleToZeroWhateverTheSize) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Low cutoffs and large sizes would light a finite point almost anywhere.
    const struct {
        int type;
        float size;
    } layers[] = {
        {kTypeNoise, -1.0f}, {kTypeNoise, 0.0f}, {kTypeNoise, 0.5f}, {kTypeSquares, 0.99f}, {kTypeCircles, 0.49f}};
    for (const auto& l : layers) {
        auto layer = createInputLayer(l.type);
        layer->variables[0].value = l.size;
        SCOPED_TRACE(::testing::Message() << kLayerTypes[l.type].name << " " << l.size);
        EXPECT_EQ(layer->sampleInput(nan, 1.0f, 0.0f), 0.0f);
        EXPECT_EQ(layer->sampleInput(0.5f, -inf, 0.0f), 0.0f);
        EXPECT_EQ(layer->sample(0.5f, 0.5f, inf), l.type == kTypeNoise ? 0.0f : layer->sample(0.5f, 0.5f, 0.0f));
        layer->transform.scale_x = 0.0f;  // as a file may hold it: x / 0 is infinite
        EXPECT_EQ(layer->sampleInput(1.0f, 1.0f, 0.0f), 0.0f);
    }
}

struct PatternCase {
    int type;
    float x, y;
    float expected;
};

const PatternCase kPatternCases[] = {
    {kTypeSquares, 3.5f, -1.5f, 1.0f},   {kTypeSquares, 3.61f, -1.5f, 0.0f}, {kTypeSquares, 3.0f, -1.5f, 0.0f},
    {kTypeSquares, 3.59f, -1.41f, 1.0f}, {kTypeSquares, 3.5f, -1.39f, 0.0f}, {kTypeCircles, 0.5f, 0.5f, 1.0f},
    {kTypeCircles, 0.65f, 0.5f, 1.0f},   {kTypeCircles, 0.75f, 0.5f, 0.0f},  {kTypeCircles, 0.5f, -0.2f, 0.0f},
    {kTypeCircles, -2.4f, 7.6f, 1.0f},   {kTypeCircles, 0.64f, 0.64f, 1.0f}, {kTypeCircles, 0.65f, 0.65f, 0.0f},
};

TEST(PatternLayers, DefaultShapesInsideAndOutside) {
    for (const PatternCase& c : kPatternCases) {
        auto layer = createInputLayer(c.type);
        EXPECT_EQ(layer->sampleInput(c.x, c.y, 0.0f), c.expected)
            << kLayerTypes[c.type].name << " at (" << c.x << ", " << c.y << ")";
    }
}

// A point exactly on a shape's edge lies outside: all comparisons are strict.
TEST(PatternLayers, PointsOnTheEdgeAreOutside) {
    const struct {
        int type;
        float size, x, y, expected;
    } cases[] = {
        {kTypeSquares, 0.5f, 3.25f, -1.5f, 0.0f},
        {kTypeSquares, 0.5f, 3.75f, -1.5f, 0.0f},
        {kTypeSquares, 0.5f, 3.5f, -1.75f, 0.0f},
        {kTypeSquares, 0.5f, 3.5f, -1.25f, 0.0f},
        {kTypeSquares, 0.5f, 3.2578125f, -1.2578125f, 1.0f},
        {kTypeCircles, 0.25f, 0.25f, 0.5f, 0.0f},
        {kTypeCircles, 0.25f, 0.5f, 0.75f, 0.0f},
        {kTypeCircles, 0.25f, 0.2578125f, 0.5f, 1.0f},
    };
    for (const auto& c : cases) {
        auto layer = createInputLayer(c.type);
        layer->variables[0].value = c.size;
        EXPECT_EQ(layer->sampleInput(c.x, c.y, 0.0f), c.expected)
            << kLayerTypes[c.type].name << " " << c.size << " at (" << c.x << ", " << c.y << ")";
    }
}

TEST(PatternLayers, TranslationOfHalfMovesSquaresOntoWholeCallerX) {
    auto layer = createInputLayer(kTypeSquares);
    layer->transform.translate_x = 0.5f;
    EXPECT_EQ(layer->sampleInput(4.0f, 0.5f, 0.0f), 1.0f);
    EXPECT_EQ(layer->sampleInput(-2.0f, 0.5f, 0.0f), 1.0f);
    EXPECT_EQ(layer->sampleInput(4.5f, 0.5f, 0.0f), 0.0f);
}

TEST(PatternLayers, FedSizeIsEvaluatedOncePerCellAtItsScaledCorner) {
    for (int type : {kTypeSquares, kTypeCircles}) {
        auto layer = createInputLayer(type);
        layer->transform.scale_x = 2.0f;
        layer->transform.scale_y = 2.0f;
        // The size input is off below x 4, at its maximum from 4, and barely on (0.05, above
        // the threshold 0) from 6.
        layer->variables[0].attachInput(testing::functionInput([](float x, float, float z) {
            EXPECT_EQ(z, 0.2f);
            return x >= 6.0f ? 0.05f : (x >= 4.0f ? 1.0f : -1.0f);
        }));
        SCOPED_TRACE(kLayerTypes[type].name);
        // Plane cell x 2 has its corner at caller x 4: shape present over the whole cell.
        EXPECT_EQ(layer->sample(2.5f, 0.5f, 0.0f), 1.0f);
        EXPECT_EQ(layer->sample(2.9f, 0.9f, 0.0f), type == kTypeSquares ? 1.0f : 0.0f);  // corner of the cell
        // Plane cell x 1 (corner at caller x 2): size off, nothing drawn even at the centre.
        EXPECT_EQ(layer->sample(1.5f, 0.5f, 0.0f), 0.0f);
        // Plane cell x 3 (corner at caller x 6): a small shape, present at the centre only.
        EXPECT_EQ(layer->sample(3.5f, 0.5f, 0.0f), 1.0f);
        EXPECT_EQ(layer->sample(3.6f, 0.5f, 0.0f), 0.0f);
    }
}

ViewRect viewOf(int w, int h) {
    ViewRect v;
    v.setSize(w, h);
    return v;
}

TEST(Preview, FillsOneBytePerPixelRowsOfWidth) {
    auto layer = createInputLayer(kTypeSquares);
    layer->variables[0].value = 0.5f;
    // 10 x 5 pixels over -2.5..2.5: pixel (i, j) samples (-2.5 + i / 2, -2.5 + j).
    layer->fillPreview(viewOf(10, 5));
    ASSERT_EQ(layer->preview.size(), 50u);
    EXPECT_EQ(layer->previewWidth, 10);
    EXPECT_EQ(layer->previewHeight, 5);
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 10; ++i) {
            const float px = -2.5f + i * 0.5f, py = -2.5f + j * 1.0f;
            const unsigned char expected = layer->sampleInput(px, py, 0.0f) > 0.5f ? 255 : 0;
            EXPECT_EQ(layer->preview[j * 10 + i], expected) << i << ", " << j;
        }
    }
    // Half-cell points lie on square centres: not an all-zero picture.
    EXPECT_EQ(layer->preview[0], 255);
}

TEST(Preview, GreyLevelsTruncateAndFollowTheViewRectangle) {
    auto layer = std::make_unique<testing::ConstantInput>(0.5f);
    layer->prepare();
    layer->fillPreview(viewOf(3, 2));
    for (unsigned char byte : layer->preview) EXPECT_EQ(byte, 127);  // (int)(0.5 * 255)

    // Lights only the point (1, 3), to show where each byte was sampled.
    auto spot = testing::functionInput([](float x, float y, float) { return x == 1.0f && y == 3.0f ? 1.0f : 0.0f; });
    ViewRect view;
    view.width = 4;
    view.height = 3;
    view.samplesX = 2;  // columns at x 0, 0.5, 1, 1.5
    view.samplesY = 3;  // rows at y 1.5, 2, 2.5
    view.originX = 0.0f;
    view.originY = 1.5f;
    view.extentX = 1.0f;
    view.extentY = 1.5f;
    spot->fillPreview(view);
    ASSERT_EQ(spot->preview.size(), 12u);
    for (unsigned char byte : spot->preview) EXPECT_EQ(byte, 0);
    view.originY = 2.0f;  // rows at y 2, 2.5, 3: only column 2 of row 2 is lit
    spot->fillPreview(view);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(spot->preview[k], k == 2 * 4 + 2 ? 255 : 0) << k;
}

TEST(Preview, ResizesWithTheViewAndEmptiesForAnEmptyView) {
    auto layer = createInputLayer(kTypeCircles);
    EXPECT_FALSE(layer->hasPreview());
    layer->fillPreview(viewOf(8, 6));
    EXPECT_EQ(layer->preview.size(), 48u);
    layer->fillPreview(viewOf(20, 11));
    EXPECT_EQ(layer->preview.size(), 220u);
    EXPECT_EQ(layer->previewWidth, 20);
    layer->fillPreview(viewOf(0, 11));
    EXPECT_FALSE(layer->hasPreview());
    EXPECT_EQ(layer->previewWidth, 0);
}

}  // namespace
}  // namespace towerloom
