// The 3D view drawn for real (llvmpipe under Xvfb) and read back: the default scene's part
// colours lit by the lights, the background, wireframe, the marker, lights and projection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "gl/world_offscreen.h"
#include "layers/LayerManager.h"
#include "layers/LevelGrid.h"
#include "viewer2d/Viewer2d.h"
#include "world/GlResources.h"
#include "world/World.h"
#include "world/level_cache_scene.h"

namespace towerloom {
namespace {

using testing::Offscreen;
using testing::Rgb;

constexpr int kViewW = 320;
constexpr int kViewH = 240;

// True when p is the texel t scaled by one factor k (lighting modulates a grey), k in (0.03, 1].
bool isShadeOf(const Rgb& p, const std::array<int, 3>& t) {
    const float tt = static_cast<float>(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    const float k = static_cast<float>(p[0] * t[0] + p[1] * t[1] + p[2] * t[2]) / tt;
    if (k < 0.03f || k > 1.01f) return false;
    for (int c = 0; c < 3; ++c)
        if (std::fabs(static_cast<float>(p[c]) - k * static_cast<float>(t[c])) > 4.0f) return false;
    return true;
}

std::array<int, 3> asInts(const Texel& t) { return {t[0], t[1], t[2]}; }
constexpr Texel kMarkerTexelInts{kMarkerTexel[0], kMarkerTexel[1], kMarkerTexel[2]};

bool isBackground(const Rgb& p) {
    return std::abs(p[0] - 89) <= 1 && std::abs(p[1] - 89) <= 1 && std::abs(p[2] - 128) <= 1;
}

// The program's GL state at start-up (textures on, depth test, normalised normals).
void programState() {
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_NORMALIZE);
}

class WorldRender : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(target.complete());
        programState();
        testing::buildDefaultScene(layers);
        world = std::make_unique<World>();
        world->setLayers(&layers);
        world->windowSizeX = world->windowSizeY = 14;
        world->setSize(kViewW, kViewH);
        world->refresh(true);
    }

    // Draws one frame as the display callback does; with TOWERLOOM_TEST_IMAGES set, also saves it.
    std::vector<Rgb> frame(const std::string& tag = "") {
        target.clear();
        world->beginFrame();
        world->render();
        glFinish();
        if (const char* dir = std::getenv("TOWERLOOM_TEST_IMAGES")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            target.save(std::string(dir) + "/" + info->name() + tag + ".ppm");
        }
        return target.read();
    }

    int countShades(const std::vector<Rgb>& px, const std::array<int, 3>& t) {
        int n = 0;
        for (const Rgb& p : px) n += isShadeOf(p, t) && !isBackground(p);
        return n;
    }

    Offscreen target{kViewW, kViewH};
    LayerManager layers;
    std::unique_ptr<World> world;
};

TEST_F(WorldRender, TopDownViewShowsWallsCeilingsFloorsAndBackground) {
    const auto& texels = materialTexels();
    const auto isKnown = [&](const Rgb& p) {
        return isBackground(p) || isShadeOf(p, asInts(texels[0])) || isShadeOf(p, asInts(texels[1])) ||
               isShadeOf(p, asInts(texels[2])) || isShadeOf(p, asInts(kMarkerTexelInts));
    };
    // From the start placement the overview sees the roofs (ceilings) and the sky around them.
    const auto above = frame("above");
    int background = 0;
    int other = 0;
    for (const Rgb& p : above) {
        background += isBackground(p);
        other += !isKnown(p);
    }
    EXPECT_GT(background, kViewW * kViewH / 50) << "the sky around the storey";
    EXPECT_GT(countShades(above, asInts(texels[1])), kViewW * kViewH / 10) << "orange ceilings";
    EXPECT_GT(countShades(above, asInts(texels[0])), 50) << "blue-grey walls";
    EXPECT_LT(other, kViewW * kViewH / 100) << "nothing unlit or untextured";

    // Lowered into a junction, between its floor and ceiling, the same camera sees floors too.
    const LevelGrid& grid = world->levelCache.lowerGrid();
    const GridCell* room = nullptr;
    int dir = 0;
    for (int i = 1; i < kGridSide - 1 && !room; ++i)
        for (int j = 1; j < kGridSide - 1 && !room; ++j)
            for (int d = 0; d < 4 && !room; ++d)
                if (grid.cell(i, j).kind == kNode && hasLink(grid.cell(i, j).links, d)) {
                    room = &grid.cell(i, j);
                    dir = d;
                }
    ASSERT_NE(room, nullptr);
    const float dx = static_cast<float>(kDirections[dir].di);
    const float dy = static_cast<float>(kDirections[dir].dj);
    world->topDownCamera.Position = {room->centerX - 0.3f * dx, room->centerY - 0.3f * dy, 0.15f};
    world->topDownCamera.Lookat = {room->centerX + dx, room->centerY + dy, 0.1f};
    const auto inside = frame("inside");
    other = 0;
    for (const Rgb& p : inside) other += !isKnown(p);
    EXPECT_GT(countShades(inside, asInts(texels[2])), 50) << "brown floors";
    EXPECT_GT(countShades(inside, asInts(texels[1])), 50) << "orange ceilings";
    EXPECT_GT(countShades(inside, asInts(texels[0])), 50) << "blue-grey walls";
    EXPECT_LT(other, kViewW * kViewH / 100);
}

TEST_F(WorldRender, BoxesFloorsAreLitByTheLightsWhateverTheCameraDirection) {
    // A Boxes tile is a node of height 0: a floor and nothing else. Its floor faces up like every
    // floor, so in the overview it is lit by light 1 alone (light 0 shines from below): ambient
    // 0.2 x 0.2 plus diffuse 0.8 x n.L. Seen from four sides, the floor under the look-at point
    // keeps that one shade; a floor drawn under a zero height scale took its normal as an
    // eye-space vector and turned brown or near-black with the camera.
    layers.removeAllBaseLayers();
    layers.addBaseLayer(kTypeBoxes);  // both variables constant: a tile in every cell
    world->refresh(true);
    const std::array<int, 3> floor = asInts(materialTexels()[2]);
    const float lit = 0.04f + 0.8f * 3.0f / std::sqrt(134.0f);  // n = +z, light 1 towards (10, 5, 3)
    // Around a point away from the character, whose marker stands at the origin.
    const Vector3d target{4.0f, 3.0f, 0.0f};
    const Vector3d sides[] = {{2.0f, 5.0f, 6.0f}, {-2.0f, -5.0f, 6.0f}, {5.0f, -2.0f, 3.0f}, {-5.0f, 2.0f, 3.0f}};
    for (const Vector3d& side : sides) {
        const Vector3d position = add(target, side);
        SCOPED_TRACE(::testing::Message() << "camera at " << position.x << ", " << position.y << ", " << position.z);
        world->topDownCamera.Position = position;
        world->topDownCamera.Lookat = target;
        world->refresh(false);
        const auto px = frame();
        const Rgb centre = px[static_cast<std::size_t>(kViewH / 2) * kViewW + kViewW / 2];
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(centre[c], lit * static_cast<float>(floor[c]), 2.0f) << "channel " << c;
    }
}

TEST_F(WorldRender, WireframeDrawsLinesOverTheBackground) {
    const auto solid = frame();
    world->renderMode = kWireRender;
    const auto wire = frame();
    int solidDrawn = 0;
    int wireDrawn = 0;
    for (const Rgb& p : solid) solidDrawn += !isBackground(p);
    for (const Rgb& p : wire) wireDrawn += !isBackground(p);
    EXPECT_GT(wireDrawn, 200) << "the lines themselves";
    EXPECT_LT(wireDrawn * 2, solidDrawn) << "most of the storey's area shows the background through the lines";
    GLint mode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE);

    world->renderMode = kSolidRender;
    const auto again = frame();
    int againDrawn = 0;
    for (const Rgb& p : again) againDrawn += !isBackground(p);
    EXPECT_EQ(againDrawn, solidDrawn) << "switching back fills the polygons on the next frame";
}

TEST_F(WorldRender, MarkerShowsWhereTheCharacterIsOnlyInTheOverview) {
    // Look straight at the character from close by so the marker is large.
    world->topDownCamera.Position = {0.0f, -1.0f, 3.0f};
    world->topDownCamera.Lookat = {0.0f, 0.0f, 0.0f};
    auto markerPixels = [&] {
        const auto px = frame();
        int n = 0;
        for (const Rgb& p : px) n += isShadeOf(p, asInts(kMarkerTexelInts)) && !isShadeOf(p, {140, 151, 155});
        return n;
    };
    EXPECT_GT(markerPixels(), 20);
    EXPECT_NE(world->levelCache.resources().markerTexture, 0u);
    world->viewMode = kCharacterView;
    EXPECT_EQ(markerPixels(), 0);
}

TEST_F(WorldRender, FirstPersonCarriesALampAboveTheEye) {
    world->character.Position = {3.0f, 4.0f, 2.1f};
    world->character.look(0.0f, 0.0f);  // re-aim from the new position
    world->viewMode = kCharacterView;
    world->beginFrame();
    float mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    const Vector3d expected = transformPoint(mv, Vector3d{3.0f, 4.0f, 2.1f + 0.1f});
    float lamp[4];
    glGetLightfv(GL_LIGHT2, GL_POSITION, lamp);  // stored in eye coordinates
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    EXPECT_NEAR(lamp[0], expected.x, 1e-4f);
    EXPECT_NEAR(lamp[1], expected.y, 1e-4f);
    EXPECT_NEAR(lamp[2], expected.z, 1e-4f);
    EXPECT_EQ(lamp[3], 1.0f);
    float attenuation = 0.0f;
    glGetLightfv(GL_LIGHT2, GL_QUADRATIC_ATTENUATION, &attenuation);
    EXPECT_FLOAT_EQ(attenuation, 0.4f);
    float diffuse[4];
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 0.5f);

    world->viewMode = kTopDownView;
    world->beginFrame();
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 1.0f);
    GLint matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
}

TEST_F(WorldRender, AFrameOfThe2dViewerInBetweenChangesNothing) {
    // Editing an input layer and going back to its base layer shows the 3D view exactly as
    // before: whatever the 2D viewer sets up (orthographic projection, no lighting, its own
    // texture, white colour), the 3D view sets all it relies on again. Both view modes, solid
    // and wireframe, marker and carried lamp included.
    Viewer2d viewer(layers);
    viewer.setPreviewRect(world.get());
    viewer.setSize(kViewW, kViewH);
    GeneratorBase* base = layers.current;
    world->character.Position = {0.3f, 0.2f, 0.6f};
    world->character.look(0.0f, 0.3f);
    world->refresh(true);
    for (int view : {kTopDownView, kCharacterView}) {
        for (int render : {kSolidRender, kWireRender}) {
            SCOPED_TRACE(::testing::Message() << "view " << view << ", render " << render);
            world->viewMode = view;
            world->renderMode = render;
            const auto before = frame();

            layers.editInput(0);
            ASSERT_NE(viewer.currentLayer(), nullptr);
            viewer.refresh(true);
            target.clear();
            viewer.beginFrame();
            viewer.render();
            layers.current = base;

            const auto after = frame();
            int differing = 0;
            for (std::size_t k = 0; k < before.size(); ++k) differing += before[k] != after[k];
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST_F(WorldRender, ViewOfHeightZeroKeepsThePreviousAspect) {
    float before[16];
    float after[16];
    world->setSize(200, 100);
    world->beginFrame();
    glMatrixMode(GL_PROJECTION);
    glGetFloatv(GL_PROJECTION_MATRIX, before);
    world->setSize(200, 0);
    world->beginFrame();
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    glMatrixMode(GL_MODELVIEW);
    for (int k = 0; k < 16; ++k) {
        EXPECT_TRUE(std::isfinite(after[k]));
        EXPECT_EQ(after[k], before[k]) << "element " << k;
    }
    // 60 degrees vertical: m[5] = 1 / tan(30 deg), m[0] = m[5] / aspect.
    EXPECT_NEAR(before[5], 1.7320508f, 1e-5f);
    EXPECT_NEAR(before[0], 1.7320508f / 2.0f, 1e-5f);
}

}  // namespace
}  // namespace towerloom
