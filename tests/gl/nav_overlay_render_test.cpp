// The F4 overlay drawn for real over an example scene (llvmpipe under Xvfb): the overlay's own
// build (scene copy, mesh, reach) run here on this thread, its tints drawn over the view's frame
// and read back. Where a floor polygon is the nearest thing at a pixel, that pixel takes the tint
// of the polygon's reach (reached and sealed-off floor both show); where the frame shows
// anything else in front of it (a wall, a pole), and over the background, nothing changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/NavOverlayBuild.h"
#include "app/NavOverlayDrawing.h"
#include "gl/world_offscreen.h"

#include <GL/glu.h>

#include "layers/LayerManager.h"
#include "persistence/SceneDocument.h"
#include "persistence/ViewModes.h"
#include "persistence/example_scenes.h"
#include "world/World.h"

namespace towerloom {
namespace {

using testing::examplesFolder;
using testing::Offscreen;
using testing::Rgb;

constexpr int kOverlayW = 400;
constexpr int kOverlayH = 400;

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

// True when the square of half-size `margin` around (x, y) lies inside the convex `outline`.
bool covers(const std::vector<std::array<double, 2>>& outline, double x, double y, double margin) {
    for (const double dx : {-margin, margin}) {
        for (const double dy : {-margin, margin}) {
            int sign = 0;
            for (std::size_t k = 0; k < outline.size(); ++k) {
                const auto& a = outline[k];
                const auto& b = outline[(k + 1) % outline.size()];
                const double cross = (b[0] - a[0]) * (y + dy - a[1]) - (b[1] - a[1]) * (x + dx - a[0]);
                const int side = cross > 0.0 ? 1 : (cross < 0.0 ? -1 : 0);
                if (side == 0 || (sign != 0 && side != sign)) return false;
                sign = side;
            }
        }
    }
    return true;
}

bool isClearColour(const Rgb& p) { return p == Rgb{89, 89, 128}; }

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
        layers.current = layers.baseLayers[0].get();
        layers.rebuildParts();
        world.setLayers(&layers);
        world.setSize(kOverlayW, kOverlayH);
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

    struct Seen;
    Seen checkTints(const NavOverlayResult& result, bool throughStructure, const std::string& tag);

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

    Offscreen target{kOverlayW, kOverlayH};
    LayerManager layers;
    World world;
    NavOverlayBuild build = makeNavOverlayBuild();
    std::shared_ptr<const NavOverlayScene> scene;
    std::uint64_t sequence = 0;
};

// Counts of the points of floor polygons whose pixels were checked.
struct NavOverlayRender::Seen {
    int reached = 0;
    int sealed = 0;
    int hidden = 0;  // something of the structure in front of the floor
};

// Draws the frame, then the tints of `result`; checks each polygon's middle pixel and the
// background. `throughStructure`: the overview's way (every floor tinted, roofs or not).
NavOverlayRender::Seen NavOverlayRender::checkTints(const NavOverlayResult& result, bool throughStructure,
                                                    const std::string& tag) {
    frame();
    save(tag + "-plain");
    const std::vector<Rgb> plain = target.read();
    std::vector<float> depth(static_cast<std::size_t>(kOverlayW) * kOverlayH);
    glReadPixels(0, 0, kOverlayW, kOverlayH, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);

    drawNavTints(result.polygons, world.levelCache.mapping().storey, throughStructure);
    glFinish();
    save(tag + "-tinted");
    const std::vector<Rgb> tintedFrame = target.read();

    // Distance from the eye of a window depth (the view's near and far planes).
    const auto distance = [](double windowZ) {
        return kNearPlane * kFarPlane / (kFarPlane - windowZ * (kFarPlane - kNearPlane));
    };
    Seen seen;
    for (const NavFloorPolygon& polygon : result.polygons) {
        if (!navStoreyShown(polygon.storey, world.levelCache.mapping().storey)) continue;
        // The middle and points a quarter and halfway from it to each corner and to the middle of
        // each edge: all inside the convex polygon, and some far enough from thin polygons' edges.
        const Vector3d c = centreOf(polygon);
        std::vector<Vector3d> points{c};
        const std::size_t n = polygon.corners.size();
        for (std::size_t k = 0; k < n; ++k) {
            const Vector3d& corner = polygon.corners[k];
            const Vector3d& next = polygon.corners[(k + 1) % n];
            const Vector3d edge{0.5f * (corner.x + next.x), 0.5f * (corner.y + next.y), 0.5f * (corner.z + next.z)};
            for (const Vector3d& towards : {corner, edge})
                for (float t : {0.25f, 0.5f})
                    points.push_back(
                        {c.x + t * (towards.x - c.x), c.y + t * (towards.y - c.y), c.z + t * (towards.z - c.z)});
        }
        std::vector<std::array<double, 2>> outline;  // the polygon on the screen
        bool inFront = true;
        for (const Vector3d& corner : polygon.corners) {
            GLdouble x = 0, y = 0, z = 0;
            gluProject(corner.x, corner.y, corner.z, model, projection, viewport, &x, &y, &z);
            inFront = inFront && z > 0.0 && z < 1.0;
            outline.push_back({x, y});
        }
        for (const Vector3d& p : points) {
            GLdouble x = 0, y = 0, z = 0;
            EXPECT_EQ(gluProject(p.x, p.y, p.z, model, projection, viewport, &x, &y, &z), GL_TRUE);
            const int px = static_cast<int>(x), py = static_cast<int>(y);
            if (z <= 0.0 || z >= 1.0 || px < 1 || py < 1 || px >= kOverlayW - 1 || py >= kOverlayH - 1) continue;
            const std::size_t at = static_cast<std::size_t>(py) * kOverlayW + px;
            const double seenAt = distance(depth[at]);
            const double pointAt = distance(z);
            if (!throughStructure && seenAt < 0.9 * pointAt - 0.02) {  // the structure stands in front of this floor
                ++seen.hidden;
                EXPECT_EQ(tintedFrame[at], plain[at])
                    << tag << ": a tint shows through what hides its floor at " << px << "," << py;
                continue;
            }
            if (!throughStructure && seenAt < pointAt - 0.01) continue;  // at the foot of a wall: either may show
            // Only pixels the polygon covers whole and then some: its edges are rasterised by GL's rules.
            if (!inFront || !covers(outline, px + 0.5, py + 0.5, 1.5)) continue;
            const Rgb want = tinted(plain[at], polygon.reached ? kReachedTint : kSealedTint);
            EXPECT_TRUE(near(tintedFrame[at], want))
                << tag << ": " << (polygon.reached ? "reached" : "sealed") << " floor at pixel " << px << "," << py
                << " shows " << tintedFrame[at][0] << " " << tintedFrame[at][1] << " " << tintedFrame[at][2]
                << ", want " << want[0] << " " << want[1] << " " << want[2];
            ++(polygon.reached ? seen.reached : seen.sealed);
        }
    }
    // The background between the storey's features keeps its colour.
    int background = 0;
    for (std::size_t k = 0; k < plain.size(); ++k) {
        if (!isClearColour(plain[k])) continue;
        ++background;
        if (tintedFrame[k] != plain[k]) {
            ADD_FAILURE() << tag << ": background pixel " << k % kOverlayW << "," << k / kOverlayW << " was tinted";
            break;
        }
    }
    if (throughStructure) EXPECT_GT(background, 100) << tag;  // in first person walls may fill the view
    std::printf("%s: checked %d reached, %d sealed and %d hidden points of floor\n", tag.c_str(), seen.reached,
                seen.sealed, seen.hidden);
    return seen;
}

TEST_F(NavOverlayRender, TintsLieOnTheFloorsTheirReachSays) {
    // Start on the storey's floor where the most polygons are reached and some are not.
    const NavOverlayResult first = buildFrom(navOverlayStart(world));
    ASSERT_FALSE(first.polygons.empty()) << first.error;
    NavOverlayResult result;
    Vector3d start;
    int most = 0;
    for (std::size_t k = 0; k < first.polygons.size(); k += 1 + first.polygons.size() / 40) {
        const NavFloorPolygon& polygon = first.polygons[k];
        if (polygon.storey != 0) continue;
        const Vector3d centre = centreOf(polygon);
        const Vector3d eye{centre.x, centre.y, centre.z + kNavEyeHeight};
        NavOverlayResult tried = buildFrom(eye);
        int reached = 0;
        for (const NavFloorPolygon& p : tried.polygons) reached += p.reached ? 1 : 0;
        if (tried.startFound && tried.islands > 0 && reached > most) {
            most = reached;
            start = eye;
            result = std::move(tried);
        }
    }
    ASSERT_GT(most, 10) << "the scene should hold a large floor with floor sealed off from it";

    // The overview looks at the roofs: every floor's tint shows through them.
    ASSERT_EQ(world.viewMode, kTopDownView);
    const Seen overview = checkTints(result, true, "overview");
    EXPECT_GT(overview.reached, 5);
    EXPECT_GT(overview.sealed, 2);

    // In first person at the start the walls hide the floors behind them: those stay untinted.
    world.viewMode = kCharacterView;
    world.character.Position = start;
    world.character.look(0.0f, 0.0f);  // aims from the new place
    world.refresh(true);
    const NavOverlayResult walking = buildFrom(start);
    const Seen firstPerson = checkTints(walking, false, "first-person");
    EXPECT_GT(firstPerson.reached, 0);
    EXPECT_GT(firstPerson.hidden, 0);
}

}  // namespace
}  // namespace towerloom
