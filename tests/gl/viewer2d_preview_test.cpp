// The 2D viewer drawn for real and read back: a Noise layer appears as a greyscale image whose
// pixels are the layer's samples at their sample points, a drag pans it, and a layer without a
// preview buffer shows one grey texel.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gl/world_offscreen.h"
#include "layers/LayerFactory.h"
#include "layers/LayerManager.h"
#include "layers/LayerTypes.h"
#include "viewer2d/PreviewTexture.h"
#include "viewer2d/Viewer2d.h"

namespace towerloom {
namespace {

using testing::Offscreen;
using testing::Rgb;

constexpr int kPreviewW = 100;
constexpr int kPreviewH = 60;

class Viewer2dPreview : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(target.complete());
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        layers.addBaseLayer(kTypeJunctionBoxes);
        ASSERT_TRUE(layers.assignInput(0, kTypeNoise));
        noise = dynamic_cast<SubGenerator*>(layers.current);
        ASSERT_NE(noise, nullptr);
        noise->variables[0].value = 0.0f;  // cutoff 0: the whole noise range shows as grey levels
        viewer.setSize(kPreviewW, kPreviewH);
    }

    std::vector<Rgb> frame() {
        target.clear();
        viewer.beginFrame();
        viewer.render();
        glFinish();
        if (const char* dir = std::getenv("TOWERLOOM_TEST_IMAGES")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            target.save(std::string(dir) + "/" + info->name() + ".ppm");
        }
        return target.read();
    }

    // The byte the preview holds for pixel (i, j): the layer sampled at its sample point.
    int expectedGrey(int i, int j) const {
        const float px = (static_cast<float>(i) / static_cast<float>(kPreviewW)) * 5.0f + -2.5f;
        const float py = (static_cast<float>(j) / static_cast<float>(kPreviewH)) * 5.0f + -2.5f;
        return static_cast<int>(noise->sampleInput(px, py, 0.0f) * 255.0f) & 0xff;
    }

    Offscreen target{kPreviewW, kPreviewH};
    LayerManager layers;
    Viewer2d viewer{layers};
    SubGenerator* noise = nullptr;
};

TEST_F(Viewer2dPreview, NoiseLayerIsAGreyscaleImageOfItsSamples) {
    // Leave the state a 3D frame would leave: the viewer must set up all it relies on.
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    viewer.refresh(true);
    const auto px = frame();
    int distinct[256] = {};
    int mismatches = 0;
    for (int j = 0; j < kPreviewH; ++j)
        for (int i = 0; i < kPreviewW; ++i) {
            const Rgb& p = px[static_cast<std::size_t>(j) * kPreviewW + i];
            const int want = expectedGrey(i, j);
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << "grey at (" << i << ", " << j << ")";
            if (std::abs(p[0] - want) > 1 && ++mismatches < 5)
                ADD_FAILURE() << "pixel (" << i << ", " << j << ") is " << p[0] << ", sample gives " << want;
            distinct[p[0]] = 1;
        }
    EXPECT_EQ(mismatches, 0);
    int levels = 0;
    for (int v : distinct) levels += v;
    EXPECT_GT(levels, 40) << "a pattern, not a flat image";
}

TEST_F(Viewer2dPreview, DraggingPansThePatternWithThePointer) {
    viewer.refresh(true);
    const auto before = frame();
    // Pointer moved left by a tenth of the view: the pattern moves left by 10 pixels.
    viewer.dragPrimary(0.1f, 0.0f);
    const auto after = frame();
    int compared = 0;
    for (int j = 0; j < kPreviewH; ++j)
        for (int i = 0; i + 10 < kPreviewW; ++i) {
            const int now = after[static_cast<std::size_t>(j) * kPreviewW + i][0];
            const int was = before[static_cast<std::size_t>(j) * kPreviewW + i + 10][0];
            EXPECT_LE(std::abs(now - was), 1) << "(" << i << ", " << j << ")";
            ++compared;
        }
    EXPECT_EQ(compared, (kPreviewW - 10) * kPreviewH);
}

TEST_F(Viewer2dPreview, LayerWithoutPreviewBufferShowsOneGreyTexel) {
    auto bare = createInputLayer(kTypeCircles);
    ASSERT_FALSE(bare->hasPreview());
    unsigned texture = 0;
    uploadPreview(*bare, texture);
    EXPECT_NE(texture, 0u);
    target.clear();
    viewer.beginFrame();
    drawPreview(texture);
    for (const Rgb& p : target.read()) {
        ASSERT_EQ(p[0], 51);
        ASSERT_EQ(p[2], 51);
    }
}

TEST_F(Viewer2dPreview, BaseLayerOrNoLayerShowsOnlyTheBackground) {
    viewer.refresh(true);
    layers.goToParent();
    const auto withBase = frame();
    layers.current = nullptr;
    const auto withNone = frame();
    for (std::size_t k = 0; k < withBase.size(); ++k) {
        ASSERT_EQ(withBase[k], (Rgb{0, 0, 0}));
        ASSERT_EQ(withNone[k], (Rgb{0, 0, 0}));
    }
}

TEST_F(Viewer2dPreview, GrownViewFillsABufferOfTheNewSize) {
    viewer.refresh(true);
    EXPECT_EQ(noise->previewWidth, kPreviewW);
    viewer.setSize(kPreviewW * 2, kPreviewH + 1);
    viewer.refresh(false);
    EXPECT_EQ(noise->previewWidth, kPreviewW * 2);
    EXPECT_EQ(noise->previewHeight, kPreviewH + 1);
    EXPECT_EQ(noise->preview.size(), static_cast<std::size_t>(kPreviewW * 2 * (kPreviewH + 1)));
}

}  // namespace
}  // namespace towerloom
