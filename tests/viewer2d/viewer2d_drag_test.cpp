// Panning and zooming in the 2D viewer edit the current input layer's own transform.
#include <gtest/gtest.h>

#include <cmath>

#include "layers/LayerFactory.h"
#include "layers/LayerManager.h"
#include "layers/LayerTypes.h"
#include "viewer2d/Viewer2d.h"

namespace towerloom {
namespace {

// Gives each test a Noise input layer under a JunctionBoxes base and a viewer working on the same
// LayerManager. The tests drag through the viewer and then read the layer's transform directly, so
// no result is copied back by hand.
class Viewer2dDrag : public ::testing::Test {
protected:
    void SetUp() override {
        layers.addBaseLayer(kTypeJunctionBoxes);
        ASSERT_TRUE(layers.assignInput(0, kTypeNoise));
        // Taken right after assignInput, while the new input layer is still the current one. The
        // pointer is borrowed from the manager and stays usable after current moves elsewhere.
        noise = dynamic_cast<SubGenerator*>(layers.current);
        ASSERT_NE(noise, nullptr);
        viewer.setSize(640, 480);  // extents 5 x 5 whatever the aspect
    }

    // Must stay declared before viewer, which is initialised from it: members are built in this
    // order and destroyed in reverse.
    LayerManager layers;
    Viewer2d viewer{layers};
    SubGenerator* noise = nullptr;
};

TEST_F(Viewer2dDrag, PanMovesThePatternByTheViewExtentOverTheScale) {
    struct Case {
        float scale;
        float dx;
        float dy;
        float translateX;
        float translateY;
    };
    // The shift is drag * 5 / scale, with y negated: at scale 4 a drag of -0.2 gives -0.25 in x
    // and +0.25 in y.
    const Case cases[] = {
        {1.0f, 0.1f, 0.0f, 0.5f, 0.0f},
        {2.0f, 0.1f, 0.0f, 0.25f, 0.0f},
        {1.0f, 0.0f, 0.1f, 0.0f, -0.5f},
        {4.0f, -0.2f, -0.2f, -0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " drag (" << c.dx << ", " << c.dy << ")");
        // Pans add to the existing translation, so each case starts from a fresh transform.
        noise->transform = Transform{};
        noise->transform.scale_x = noise->transform.scale_y = c.scale;
        viewer.panLayer(c.dx, c.dy);
        EXPECT_FLOAT_EQ(noise->transform.translate_x, c.translateX);
        EXPECT_FLOAT_EQ(noise->transform.translate_y, c.translateY);
        EXPECT_EQ(noise->transform.scale_x, c.scale) << "a pan never zooms";
    }
}

TEST_F(Viewer2dDrag, ZoomMultipliesBothScalesAndNeverMakesThemZeroOrNegative) {
    struct Case {
        float dy;
        float factor;  // 0: the step is refused
    };
    // The factor is 1 - dy. A dy of 1 would give 0 and 1.5 would give -0.5, so those steps and NaN
    // leave the scales alone.
    const Case cases[] = {{0.1f, 0.9f}, {-0.1f, 1.1f}, {0.5f, 0.5f}, {1.0f, 0.0f}, {1.5f, 0.0f}, {NAN, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "dy " << c.dy);
        noise->transform.scale_x = 2.0f;
        noise->transform.scale_y = 3.0f;
        viewer.zoomLayer(c.dy);
        // A refused step is checked as a factor of 1, meaning the scales must still be 2 and 3.
        const float f = c.factor == 0.0f ? 1.0f : c.factor;
        EXPECT_FLOAT_EQ(noise->transform.scale_x, 2.0f * f);
        EXPECT_FLOAT_EQ(noise->transform.scale_y, 3.0f * f);
    }
}

TEST_F(Viewer2dDrag, ZoomHasNoBoundsOfItsOwn) {
    // From a scale of 1, 1.1 to the power 200 is about 1.9e8, and 0.9 to the power 200 is about
    // 7e-10, so both limits below are passed with room to spare.
    for (int k = 0; k < 200; ++k) viewer.zoomLayer(-0.1f);
    EXPECT_GT(noise->transform.scale_x, 1.0e8f);
    noise->transform.scale_x = noise->transform.scale_y = 1.0f;
    for (int k = 0; k < 200; ++k) viewer.zoomLayer(0.1f);
    EXPECT_GT(noise->transform.scale_x, 0.0f);
    EXPECT_LT(noise->transform.scale_x, 1.0e-8f);
}

TEST_F(Viewer2dDrag, WithoutACurrentInputLayerDragsChangeNothing) {
    const Transform before = noise->transform;
    layers.goToParent();  // the JunctionBoxes base layer is current
    ASSERT_EQ(viewer.currentLayer(), nullptr);
    viewer.dragPrimary(0.3f, 0.3f);
    viewer.dragSecondary(0.0f, 0.5f);
    // The second way to have no input layer: no current layer at all, rather than a base layer.
    layers.current = nullptr;
    viewer.dragPrimary(0.3f, 0.3f);
    viewer.dragSecondary(0.0f, 0.5f);
    viewer.refresh(true);
    EXPECT_EQ(noise->transform.translate_x, before.translate_x);
    EXPECT_EQ(noise->transform.translate_y, before.translate_y);
    EXPECT_EQ(noise->transform.scale_x, before.scale_x);
    EXPECT_FALSE(noise->hasPreview()) << "no preview is rendered for a layer that is not shown";
}

}  // namespace
}  // namespace towerloom
