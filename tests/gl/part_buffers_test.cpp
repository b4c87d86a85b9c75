// Storeys drawn from the program's vertex buffers against the same storeys compiled into display
// lists (support/GlDisplayLists.h): the same scene (every base layer type, so quads, triangles,
// blocks' cubes and shafts' cars and poles all appear) built by both compilers and drawn under
// the same camera must give the same pixels, exactly, in both views and both render modes. (The
// buffers leave out what lies wholly outside the view; the lists draw everything, so they are
// the reference for that too.)
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gl/world_offscreen.h"
#include "layers/LayerFactory.h"
#include "layers/LayerManager.h"
#include "layers/LayerTypes.h"
#include "persistence/ViewModes.h"
#include "support/GlDisplayLists.h"
#include "world/LevelCache.h"
#include "world/World.h"

namespace towerloom {
namespace {

using testing::Offscreen;
using testing::Rgb;

constexpr int kBuffersW = 300;
constexpr int kBuffersH = 400;

void allLayerTypes(LayerManager& layers) {
    layers.removeAllBaseLayers();
    for (int type : {kTypeElevatorShaft, kTypeJunctionTester, kTypeJunctionBoxes, kTypeBoxes}) {
        auto layer = createBaseLayer(type);
        if (type == kTypeJunctionBoxes) {
            auto noise = createInputLayer(kTypeNoise);
            noise->transform.scale_x *= 6.0f;
            noise->transform.scale_y *= 6.0f;
            layer->variables[0].attachInput(std::move(noise));
        }
        layers.appendBaseLayer(std::move(layer));
    }
    layers.current = layers.baseLayers[0].get();
    layers.rebuildParts();
}

// An offscreen target with the window's GL state and a World (camera, projection, lights) over
// every base layer type.
struct Picture {
    Offscreen target{kBuffersW, kBuffersH};
    LayerManager layers;
    World world;

    Picture() {
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glShadeModel(GL_SMOOTH);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_NORMALIZE);
        allLayerTypes(layers);
        world.setLayers(&layers);
        world.setSize(kBuffersW, kBuffersH);
    }
    // A cache of its own over the same layers; the world's focus asks for a 14 x 14 window.
    void attach(LevelCache& cache) {
        cache.setLayers(&layers);
        world.windowSizeX = world.windowSizeY = 14;
    }
    // The cache's storeys under the world's camera.
    std::vector<Rgb> draw(LevelCache& cache) {
        target.clear();
        world.beginFrame();
        glPushMatrix();
        cache.draw();
        glPopMatrix();
        glFinish();
        return target.read();
    }
    // The whole frame as the window draws it.
    std::vector<Rgb> drawWorld() {
        target.clear();
        world.beginFrame();
        world.render();
        glFinish();
        return target.read();
    }
};

int differingPixels(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
    int differing = 0;
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) differing += a[k] != b[k];
    return differing;
}

struct Case {
    const char* name;
    int viewMode;
    int renderMode;
    float eyeZ;         // 1.1: between storeys 0 and 1, both drawn
    float turn = 0.0f;  // the character's look, turned this far (a horizontal drag)
};

class PartBuffersDraw : public ::testing::TestWithParam<Case> {};

TEST_P(PartBuffersDraw, SamePixelsAsDisplayLists) {
    const Case c = GetParam();
    Picture picture;
    ASSERT_TRUE(picture.target.complete());
    World& world = picture.world;
    world.viewMode = c.viewMode;
    world.renderMode = c.renderMode;
    world.character.Position.z = c.eyeZ;
    world.character.look(c.turn, 0.0f);

    LevelCache lists(std::make_unique<GlListStoreyCompiler>());
    LevelCache buffers(std::make_unique<GlStoreyCompiler>());
    for (LevelCache* cache : {&lists, &buffers}) {
        picture.attach(*cache);
        cache->update(true, world.cacheFocus());
    }
    const auto expected = picture.draw(lists);
    const auto actual = picture.draw(buffers);
    ASSERT_EQ(expected.size(), actual.size());
    int drawn = 0;
    for (const Rgb& pixel : expected) drawn += pixel != Rgb{0, 0, 0};
    EXPECT_GT(drawn, kBuffersW * kBuffersH / 20) << "the storeys cover part of the picture";
    EXPECT_EQ(differingPixels(expected, actual), 0) << "pixels that differ from the display lists' picture";
}

INSTANTIATE_TEST_SUITE_P(ViewsAndModes, PartBuffersDraw,
                         ::testing::Values(Case{"overviewSolid", kTopDownView, kSolidRender, 0.1f},
                                           Case{"overviewWire", kTopDownView, kWireRender, 0.1f},
                                           Case{"firstPersonSolid", kCharacterView, kSolidRender, 1.1f},
                                           Case{"firstPersonWire", kCharacterView, kWireRender, 1.1f},
                                           // Turned, the view's edges cut through walls and poles
                                           // that are left out of the frame where wholly outside.
                                           Case{"firstPersonTurnedSolid", kCharacterView, kSolidRender, 1.1f, 37.0f},
                                           Case{"firstPersonTurnedWire", kCharacterView, kWireRender, 0.4f, -113.0f}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The storeys' textures are single texels sampled nearest; linear filtering of the same texel
// would give the very same picture in every view and render mode.
TEST(SingleTexelTextures, NearestSamplingDrawsWhatLinearFilteringDraws) {
    Picture picture;
    ASSERT_TRUE(picture.target.complete());
    World& world = picture.world;
    world.windowSizeX = world.windowSizeY = 14;
    world.character.Position.z = 1.1f;
    world.runningTime = 4000;  // cars on their way
    const auto setFilter = [&](GLint filter) {
        const GlResources& res = world.levelCache.resources();
        std::vector<unsigned> names(res.materialTextures.begin(), res.materialTextures.end());
        names.insert(names.end(), res.entityTextures.begin(), res.entityTextures.end());
        names.push_back(res.markerTexture);
        for (unsigned name : names) {
            glBindTexture(GL_TEXTURE_2D, name);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        }
    };
    for (int view : {kTopDownView, kCharacterView}) {
        for (int mode : {kSolidRender, kWireRender}) {
            SCOPED_TRACE(::testing::Message() << "view " << view << ", render " << mode);
            world.viewMode = view;
            world.renderMode = mode;
            world.refresh(true);
            world.advanceEntities(world.runningTime);
            picture.drawWorld();  // makes the marker texture
            setFilter(GL_NEAREST);
            const auto nearest = picture.drawWorld();
            setFilter(GL_LINEAR);
            const auto linear = picture.drawWorld();
            int drawn = 0;
            for (const Rgb& pixel : nearest) drawn += pixel != nearest[0];
            EXPECT_GT(drawn, kBuffersW * kBuffersH / 20) << "the storeys cover part of the picture";
            EXPECT_EQ(differingPixels(nearest, linear), 0);
        }
    }
}

// Rising across a floor swaps the storey above into the lower slot with the buffers recorded for
// it; the picture equals that of storeys built afresh at the new height.
TEST(PartBuffersAcrossFloors, ASwappedStoreyDrawsAsAFreshlyBuiltOne) {
    Picture picture;
    ASSERT_TRUE(picture.target.complete());
    World& world = picture.world;
    world.viewMode = kCharacterView;
    world.character.look(20.0f, 0.0f);

    LevelCache walked(std::make_unique<GlStoreyCompiler>());
    LevelCache fresh(std::make_unique<GlListStoreyCompiler>());
    picture.attach(walked);
    picture.attach(fresh);
    for (float eyeZ : {1.1f, 3.1f, 2.1f}) {  // up across a floor, then down across it
        world.character.Position.z = eyeZ;
        walked.update(false, world.cacheFocus());
    }
    fresh.update(true, world.cacheFocus());
    EXPECT_EQ(differingPixels(picture.draw(fresh), picture.draw(walked)), 0);
}

}  // namespace
}  // namespace towerloom
