// The F4 overlay drawn for real over an example scene (llvmpipe under Xvfb): the overlay's own
// build (scene copy, mesh, reach) run here on this thread, its tints drawn over the view's frame
// and read back. Where a floor polygon is the nearest thing at a pixel, that pixel takes the tint
// of the polygon's reach (reached and sealed-off floor both show); where the frame shows
// anything else in front of it (a wall, a pole), and over the background, nothing changes.
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/NavOverlayBuild.h"
#include "app/NavOverlayDrawing.h"
#include "gl/world_offscreen.h"
#include "layers/LayerManager.h"
#include "persistence/SceneDocument.h"
#include "world/World.h"

namespace towerloom {
namespace {

using testing::Offscreen;
using testing::Rgb;

constexpr int kW = 400;
constexpr int kH = 400;

std::filesystem::path examplesFolder() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "scenes";
}

// Centroid of a convex polygon's corners.
Vector3d centreOf(const NavFloorPolygon& polygon) {
    Vector3d sum{0.0f, 0.0f, 0.0f};
    for (const Vector3d& c : polygon.corners) sum = {sum.x + c.x, sum.y + c.y, sum.z + c.z};
    const float n = static_cast<float>(polygon.corners.size());
    return {sum.x / n, sum.y / n, sum.z / n};
}

// What a tint of alpha a over colour `under` gives.
Rgb tinted(const Rgb& under, const std::array<float, 4>& tint) {
    Rgb out;
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<int>(std::lround(under[c] * (1.0f - tint[3]) + 255.0f * tint[c] * tint[3]));
    return out;
}

bool near(const Rgb& a, const Rgb& b, int tolerance = 3) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > tolerance) return false;
    return true;
}

class NavOverlayRender : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(target.complete());
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_NORMALIZE);
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(parseSceneFile((examplesFolder() / "junction_maze.xml").string(), doc), ParseOutcome::Parsed);
        const SceneParts parts = findSceneParts(doc);
        ASSERT_TRUE(parts.world && parts.layers);
        world.readXml(*parts.world);
        layers.readXml(*parts.layers);
        layers.current = layers.base_layers[0].get();
        layers.rebuildParts();
        world.setLayers(&layers);
        world.setSize(kW, kH);
        world.refresh(true);
    }

    // The overlay's build of the World as shown, reach measured from `start`.
    NavOverlayResult buildFrom(const Vector3d& start) {
        NavOverlayJob job;
        job.sequence = ++sequence;
        job.structure = world.levelCache.rebuilds();
        job.scene = scene ? scene : (scene = navOverlayScene(world, layers));
        job.start = start;
        return build(job);
    }

    void frame() {
        target.clear();
        world.beginFrame();
        world.render();
    }

    void save(const std::string& tag) const {
        if (const char* dir = std::getenv("TOWERLOOM_TEST_IMAGES")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            target.save(std::string(dir) + "/" + info->name() + tag + ".ppm");
        }
    }

    Offscreen target{kW, kH};
    LayerManager layers;
    World world;
    NavOverlayBuild build = makeNavOverlayBuild();
    std::shared_ptr<const NavOverlayScene> scene;
    std::uint64_t sequence = 0;
};

TEST_F(NavOverlayRender, TintsLieOnTheFloorsTheirReachSays) {
    // Start on the largest floor polygon of the storey shown, so some floor is reached.
    const NavOverlayResult first = buildFrom(navOverlayStart(world));
    ASSERT_TRUE(first.error.empty() || first.error.find("floor") != std::string::npos) << first.error;
    ASSERT_FALSE(first.polygons.empty());
    const NavFloorPolygon* biggest = nullptr;
    for (const NavFloorPolygon& p : first.polygons)
        if (p.storey == 0 && (biggest == nullptr || p.corners.size() > biggest->corners.size())) biggest = &p;
    ASSERT_NE(biggest, nullptr);
    const Vector3d centre = centreOf(*biggest);
    const NavOverlayResult result = buildFrom({centre.x, centre.y, centre.z + kNavEyeHeight});
    ASSERT_TRUE(result.startFound) << result.error;
    ASSERT_GT(result.islands, 0) << "the scene should hold floor sealed off from the start";

    frame();
    save("-plain");
    const std::vector<Rgb> plain = target.read();
    std::vector<float> depth(static_cast<std::size_t>(kW) * kH);
    glReadPixels(0, 0, kW, kH, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);

    drawNavTints(result.polygons, world.levelCache.mapping().storey);
    glFinish();
    save("-tinted");
    const std::vector<Rgb> tintedFrame = target.read();

    int reachedSeen = 0, sealedSeen = 0, hiddenSeen = 0;
    for (const NavFloorPolygon& polygon : result.polygons) {
        const Vector3d c = centreOf(polygon);
        GLdouble x = 0, y = 0, z = 0;
        ASSERT_EQ(gluProject(c.x, c.y, c.z, model, projection, viewport, &x, &y, &z), GL_TRUE);
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        if (px < 1 || py < 1 || px >= kW - 1 || py >= kH - 1) continue;
        const std::size_t at = static_cast<std::size_t>(py) * kW + px;
        const double frontDepth = depth[at];
        if (frontDepth < z - 2e-4) {  // something of the structure stands in front of this floor
            ++hiddenSeen;
            EXPECT_EQ(tintedFrame[at], plain[at]) << "a tint shows through what hides its floor at " << px << "," << py;
            continue;
        }
        // The floor itself is what the frame shows here: the tint of its reach lies over it.
        const Rgb want = tinted(plain[at], polygon.reached ? kReachedTint : kSealedTint);
        EXPECT_TRUE(near(tintedFrame[at], want))
            << (polygon.reached ? "reached" : "sealed") << " floor at pixel " << px << "," << py << " shows "
            << tintedFrame[at][0] << " " << tintedFrame[at][1] << " " << tintedFrame[at][2] << ", want " << want[0]
            << " " << want[1] << " " << want[2];
        ++(polygon.reached ? reachedSeen : sealedSeen);
    }
    EXPECT_GT(reachedSeen, 5);
    EXPECT_GT(sealedSeen, 2);

    // The background between the storey's features keeps its colour.
    int background = 0;
    for (std::size_t k = 0; k < plain.size(); ++k) {
        if (depth[k] < 1.0f) continue;
        ++background;
        ASSERT_EQ(tintedFrame[k], plain[k]) << "background pixel " << k << " was tinted";
    }
    EXPECT_GT(background, 100);
    std::printf("checked %d reached, %d sealed and %d hidden floor polygons\n", reachedSeen, sealedSeen, hiddenSeen);
}

}  // namespace
}  // namespace towerloom
